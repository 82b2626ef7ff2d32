// format_row against rows written out by hand and against rows made here by
// the rules, at every width and remainder; and the reference page that the
// other tests compare large pages with against the written-out pages.
#include "page_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "page_fixtures.h"
#include "test_support.h"

namespace {

struct WrittenRow {
    std::uint64_t start;
    const std::string* row;
};

void PrintTo(const WrittenRow& row, std::ostream* os) { *os << "row " << row.start; }

class FormatRow : public testing::TestWithParam<WrittenRow> {};

TEST_P(FormatRow, MakesTheWrittenOutRow) {
    char made[kMaxRowBytes];
    const char* end = format_row(made, GetParam().start);
    EXPECT_EQ(std::string(made, static_cast<std::size_t>(end - made)), *GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FormatRow,
    testing::Values(WrittenRow{0, &fixture::row_0}, WrittenRow{5, &fixture::row_5},
                    WrittenRow{9, &fixture::row_9}, WrittenRow{10, &fixture::row_10},
                    WrittenRow{20, &fixture::row_20}, WrittenRow{25, &fixture::row_25},
                    WrittenRow{999990, &fixture::row_999990},
                    WrittenRow{2147483640, &fixture::row_2147483640},
                    WrittenRow{4294967290, &fixture::row_4294967290}));

std::string decimal(std::uint64_t value) {
    char digits[24];
    const int length =
        std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    return std::string(digits, static_cast<std::size_t>(length));
}

// A row as the rules give it, made here with snprintf and the texts written
// out again, apart from everything in src/: the label, twenty cells, and
// the break after the cell whose value leaves the remainder 9.
std::string row_by_the_rules(std::uint64_t start) {
    std::string row = "<TR ALIGN=\"right\"><TD>" + decimal(start) + "</TD>";
    for (std::uint64_t value = start; value < start + 20; ++value) {
        row += "<TD>&#" + decimal(value) + ";</TD>";
        if (value % 20 == 9) row += "\r\n    ";
    }
    return row + "</TR>\r\n";
}

// What stands beside the break differs only where it follows the first cell
// (the label before it), the last (the row's end after it) or one between;
// the written-out rows have each of these, and numbers of one, two, six,
// seven and ten digits.
TEST_P(FormatRow, RowByTheRulesIsTheWrittenOutRow) {
    EXPECT_EQ(row_by_the_rules(GetParam().start), *GetParam().row);
}

// Where a row's break falls depends on its start's remainder modulo 20, and
// how its numbers are written on their count of digits: for each count from
// 1 to 10 and each remainder, the lowest and the highest start that have
// them are compared with the rules' row (one digit has remainders 0 to 9
// only). The test notes each count and remainder it compared and checks at
// its end that it compared them all.
TEST(FormatRowAtEveryWidth, MakesTheRowsOfTheRules) {
    std::set<std::pair<std::size_t, std::uint64_t>> compared;  // digits, remainder
    for (std::size_t digits = 1; digits <= 10; ++digits) {
        const std::uint64_t lowest = digits == 1 ? 0 : power_of_ten(digits - 1);
        const std::uint64_t highest =
            std::min<std::uint64_t>(power_of_ten(digits) - 1, 4294967295U);
        for (std::uint64_t remainder = 0; remainder < 20; ++remainder) {
            const std::uint64_t low = lowest + (remainder + 20 - lowest % 20) % 20;
            if (low > highest) continue;
            const std::uint64_t high = highest - (highest + 20 - remainder) % 20;
            for (const std::uint64_t start : {low, high}) {
                char made[kMaxRowBytes];
                const char* end = format_row(made, start);
                EXPECT_EQ(std::string(made, static_cast<std::size_t>(end - made)),
                          row_by_the_rules(start))
                    << "row " << start;
                compared.insert({decimal(start).size(), start % 20});
            }
        }
    }
    std::string missing;
    for (std::size_t digits = 1; digits <= 10; ++digits)
        for (std::uint64_t remainder = 0; remainder < (digits == 1 ? 10 : 20); ++remainder)
            if (compared.count({digits, remainder}) == 0)
                missing += " (" + std::to_string(digits) + " digits, remainder " +
                           std::to_string(remainder) + ")";
    EXPECT_TRUE(missing.empty()) << "never compared:" << missing;
}

struct WrittenPage {
    std::uint64_t first;
    std::uint64_t last;
    const std::string* page;
    std::size_t bytes;  // as the rules give the size
};

void PrintTo(const WrittenPage& page, std::ostream* os) {
    *os << page.first << " to " << page.last;
}

class ReferencePage : public testing::TestWithParam<WrittenPage> {};

TEST_P(ReferencePage, IsTheWrittenOutPage) {
    const WrittenPage& page = GetParam();
    EXPECT_EQ(page.page->size(), page.bytes) << "the written-out page itself is wrong";
    EXPECT_EQ(reference_page(page.first, page.last), *page.page);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, ReferencePage,
                         testing::Values(WrittenPage{0, 0, &fixture::page_no_rows, 341},
                                         WrittenPage{7, 3, &fixture::page_no_rows, 341},
                                         WrittenPage{0, 20, &fixture::page_0_20, 652},
                                         WrittenPage{0, 1, &fixture::page_0_20, 652},
                                         WrittenPage{0, 21, &fixture::page_0_21, 974},
                                         WrittenPage{5, 30, &fixture::page_5_30, 979},
                                         WrittenPage{10, 11, &fixture::page_10_11, 663}));

}  // namespace
