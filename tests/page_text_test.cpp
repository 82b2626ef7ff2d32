// format_row against rows written out by hand, and the reference page that
// the other tests compare large pages with against the written-out pages.
#include "page_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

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
                    WrittenRow{10, &fixture::row_10}, WrittenRow{20, &fixture::row_20},
                    WrittenRow{25, &fixture::row_25}, WrittenRow{999990, &fixture::row_999990},
                    WrittenRow{2147483640, &fixture::row_2147483640},
                    WrittenRow{4294967290, &fixture::row_4294967290}));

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
