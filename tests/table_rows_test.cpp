// The rows come from text blocks whose stems are stepped in place; these
// cases compare them with rows made one by one by format_row where that is
// most likely to go wrong: where numbers gain a digit, where stems carry, at
// the top of the range, and for row starts of every remainder modulo 20.
#include "table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "page_fixtures.h"
#include "page_text.h"
#include "test_support.h"

namespace {

// The whole page as TableRows makes it, taken `capacity` bytes at a time. It
// stops once it passes `max_bytes`, so rows that never end fail the
// comparison instead of taking all the memory.
std::string page_from_rows(std::uint32_t first, std::uint32_t last, std::size_t capacity,
                           std::size_t max_bytes) {
    TableRows rows(first, last);
    std::string page = fixture::prologue;
    std::vector<char> buffer(capacity);
    while (!rows.done() && page.size() <= max_bytes) {
        const std::size_t written = rows.fill(buffer.data(), buffer.size());
        if (written == 0) {
            ADD_FAILURE() << "no progress with capacity " << capacity;
            break;
        }
        page.append(buffer.data(), written);
    }
    return page + fixture::epilogue;
}

void expect_same_as_plain(std::uint64_t first, std::uint64_t last) {
    SCOPED_TRACE("First " + std::to_string(first) + ", Last " + std::to_string(last));
    const std::string expected = reference_page(first, last);
    const auto f = static_cast<std::uint32_t>(first);
    const auto l = static_cast<std::uint32_t>(last);
    // The smallest capacity takes one block or row at a time.
    for (const std::size_t capacity : {TableRows::kLargestPiece, std::size_t{1} << 16})
        expect_same_page(page_from_rows(f, l, capacity, expected.size()), expected);
}

TEST(TableRows, DigitCountBoundariesForEveryRemainder) {
    const std::vector<std::uint64_t> boundaries = {10,      100,      1000,      10000,     100000,
                                                   1000000, 10000000, 100000000, 1000000000};
    for (const std::uint64_t boundary : boundaries) {
        for (std::uint64_t remainder = 0; remainder < 20; ++remainder) {
            const std::uint64_t below = boundary < 400 ? 0 : boundary - 400;
            const std::uint64_t first = below - below % 20 + remainder;
            expect_same_as_plain(first, first + 700);
        }
    }
}

// Stems that carry over one, two and three places (1099 to 1100 ...).
TEST(TableRows, CarriesInTheUpperDigits) {
    for (const std::uint64_t first : {10900ULL, 109900ULL, 1099900ULL, 3999999000ULL})
        for (const std::uint64_t shift : {0ULL, 7ULL, 50ULL, 93ULL})
            expect_same_as_plain(first + shift, first + 5000);
}

// Blocks whose numbers all share one stem: 800 to 899 steps to 900 to 999,
// whose stems would need another digit if stepped once more.
TEST(TableRows, BlocksAtMultiplesOfAHundred) {
    for (const std::uint64_t first : {100ULL, 800ULL, 9800ULL, 999999800ULL})
        expect_same_as_plain(first, first + 400);
}

// Row starts near 4294967295 run on past it without wrapping, and every run
// ends: Last 4294967295 with First at every remainder, and the largest First.
TEST(TableRows, TheTopOfTheRange) {
    for (std::uint64_t first = 4294967295U - 450; first < 4294967296U; first += 37)
        expect_same_as_plain(first, 4294967295U);
    expect_same_as_plain(4294967295U, 4294967295U);
    expect_same_as_plain(4294967294U, 4294967295U);
    expect_same_as_plain(4294967295U, 0);
}

TEST(TableRows, RowsCountedFromTheLast) {
    // Ranges whose last rows end just before, at and after a five-row block.
    for (std::uint64_t last = 1000; last < 1250; ++last) expect_same_as_plain(1000, last);
}

TEST(TableRows, ALongRun) { expect_same_as_plain(0, 250000); }

}  // namespace
