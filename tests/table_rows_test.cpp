// The rows come from text blocks whose stems are stepped in place; these
// cases compare them with rows made one by one by format_row where that is
// most likely to go wrong: where numbers gain a digit, where stems carry
// (from every start of a block modulo 100, over every number of places),
// at the top of the range, and for row starts of every remainder modulo 20.
// And fill() keeps within the room it is given, for every room size.
#include "table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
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

// How many digits of `stem` change when one is added to it.
std::size_t places_changed(std::uint64_t stem) {
    std::size_t places = 1;
    for (; stem % 10 == 9; stem /= 10) ++places;
    return places;
}

void expect_same_as_plain(std::uint64_t first, std::uint64_t last) {
    SCOPED_TRACE("First " + std::to_string(first) + ", Last " + std::to_string(last));
    const std::string expected = reference_page(first, last);
    const auto f = static_cast<std::uint32_t>(first);
    const auto l = static_cast<std::uint32_t>(last);
    // kLargestPiece is the least room that always takes the next piece: a
    // block, or as many single rows as fit.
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

// Every step of a block, from every start modulo 100, with every carry its
// stem can make at every width. A block from a start s that is not a
// multiple of 100 holds two stems, s / 100 and the one above; stepping it
// adds one to each, and either may carry. A stem of d - 2 digits can carry
// over one place up to d - 2: it ends in 9s below a digit that is not 9, and
// no carry reaches the first digit (that would need a digit more, and such a
// block is formatted instead). Around N = 10^(d-1) + 2 * 10^(c+1) the stem
// N / 100 - 1 ends in c - 1 nines (2 and d - 3 of them when c = d - 2) and
// turns into N / 100 over c places. So for each width d from 3 to 10, each
// c from 1 to d - 2 and each start a from 0 to 99 the range from N - 200 + a
// to N + 200 + a holds four blocks of d digits, the first formatted and the
// rest stepped: the second's higher stem and the third's lower stem carry
// over c places (for a = 0 there is one stem, and the third's carries). The
// test notes every step it makes and checks that it made them all.
TEST(TableRows, StepsFromEveryStartWithEveryCarry) {
    std::set<std::tuple<std::size_t, std::uint64_t, std::size_t>> steps;  // width, start, places
    for (std::size_t width = 3; width <= kMaxDigits; ++width) {
        for (std::size_t places = 1; places + 2 <= width; ++places) {
            const std::uint64_t around = power_of_ten(width - 1) + 2 * power_of_ten(places + 1);
            for (std::uint64_t start = 0; start < TableRows::kBlockValues; ++start) {
                const std::uint64_t first = around - 2 * TableRows::kBlockValues + start;
                const std::uint64_t last = around + 2 * TableRows::kBlockValues + start;
                expect_same_as_plain(first, last);
                if (HasFailure()) return;
                for (std::uint64_t block = first + TableRows::kBlockValues; block < last;
                     block += TableRows::kBlockValues) {
                    ASSERT_EQ(std::to_string(block - TableRows::kBlockValues).size(), width);
                    ASSERT_EQ(std::to_string(block + TableRows::kBlockValues - 1).size(), width);
                    // The stems before the step: the block's first number's and,
                    // unless the block starts at a multiple of 100, the next.
                    const std::uint64_t stem = block / TableRows::kBlockValues - 1;
                    steps.insert({width, start, places_changed(stem)});
                    if (start != 0) steps.insert({width, start, places_changed(stem + 1)});
                }
            }
        }
    }
    std::string missing;
    for (std::size_t width = 3; width <= kMaxDigits; ++width)
        for (std::size_t places = 1; places + 2 <= width; ++places)
            for (std::uint64_t start = 0; start < TableRows::kBlockValues; ++start)
                if (steps.count({width, start, places}) == 0)
                    missing += " (" + std::to_string(width) + " digits from " +
                               std::to_string(start) + ", " + std::to_string(places) + ")";
    EXPECT_TRUE(missing.empty()) << "never stepped:" << missing;
}

// Blocks whose numbers all share one stem: 800 to 899 steps to 900 to 999,
// whose stems would need another digit if stepped once more.
TEST(TableRows, BlocksAtMultiplesOfAHundred) {
    for (const std::uint64_t first : {100ULL, 800ULL, 9800ULL, 999999800ULL})
        expect_same_as_plain(first, first + 400);
}

// Row starts near 4294967295 run on past it without wrapping, and every run
// ends: Last 4294967295 with twenty Firsts in a row, one of each remainder
// modulo 20, and the largest First.
TEST(TableRows, TheTopOfTheRange) {
    for (std::uint64_t first = 4294967295U - 450; first < 4294967295U - 430; ++first)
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

// fill() is told how much room it has and must put no byte past it. The room
// is followed by guard bytes that every build checks: the sanitizers would
// not see bytes put there, inside the allocation.
struct FillRange {
    std::uint64_t first;
    std::uint64_t last;
};

void PrintTo(const FillRange& range, std::ostream* os) {
    *os << "First " << range.first << ", Last " << range.last;
}

// In every digit zone, four rows, which fill() puts one by one (a block is
// five rows), and from three digits on (a block's numbers need a stem) two
// blocks, the second stepped from the first, then a row; and across every
// power of ten, where fill() puts rows one by one around the change and
// blocks after it. The ten-digit ranges hold the largest row and block,
// kMaxRowBytes and kLargestPiece bytes, whose room a one-byte overclaim
// exceeds; the last range runs past 4294967295.
std::vector<FillRange> fill_ranges() {
    std::vector<FillRange> ranges;
    for (std::uint64_t power = 1; power <= 1000000000; power *= 10) {
        const std::uint64_t in_zone = 2 * power + 7;
        ranges.push_back({in_zone, in_zone + 4 * kCellsPerRow});
        if (power >= 100) ranges.push_back({in_zone, in_zone + 11 * kCellsPerRow});
        const std::uint64_t across = power == 10 ? 0 : power - 45;
        if (power >= 10) ranges.push_back({across, across + 11 * kCellsPerRow});
    }
    ranges.push_back({4294967295U - 11 * kCellsPerRow, 4294967295U});
    return ranges;
}

class FillBound : public testing::TestWithParam<FillRange> {};

// Every room size from 0 to a block and a row: at one of them, a piece told
// of one byte more room than it has puts that byte past the room's end.
// Each call after the first starts with the same room again, so stepped
// blocks and the rows after blocks meet every size too.
TEST_P(FillBound, NoByteBeyondTheRoomAtAnySize) {
    const FillRange range = GetParam();
    const std::string expected = reference_page(range.first, range.last);
    const std::string expected_rows =
        expected.substr(fixture::prologue.size(),
                        expected.size() - fixture::prologue.size() - fixture::epilogue.size());
    constexpr char kGuard = '\x5a';
    constexpr std::size_t kLargestRoom = TableRows::kLargestPiece + kMaxRowBytes;
    // A fill() that has once put a piece past the room's end may go on and
    // put every row that remains: the guard has room for them all.
    std::vector<char> buffer(kLargestRoom + expected_rows.size());

    for (std::size_t size = 0; size <= kLargestRoom; ++size) {
        TableRows rows(static_cast<std::uint32_t>(range.first),
                       static_cast<std::uint32_t>(range.last));
        std::string made;
        while (!rows.done()) {
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(size), buffer.end(), kGuard);
            const std::size_t written = rows.fill(buffer.data(), size);
            ASSERT_LE(written, size) << "room of " << size << " bytes";
            ASSERT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(size),
                                    buffer.end(), [](char c) { return c == kGuard; }))
                << "bytes put past room of " << size << " bytes";
            if (written == 0) break;
            made.append(buffer.data(), written);
            // Rows that never end fail the comparison below instead of
            // taking all the memory.
            if (made.size() > expected_rows.size()) break;
        }
        SCOPED_TRACE("room of " + std::to_string(size) + " bytes");
        if (rows.done()) {
            expect_same_page(made, expected_rows);
        } else {
            EXPECT_LT(size, TableRows::kLargestPiece) << "no progress with room to spare";
            expect_prefix_of(made, expected_rows);
            EXPECT_EQ(expected_rows.compare(made.size(), kRowLabelOpen.size(), kRowLabelOpen), 0)
                << "stopped inside a row";
        }
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, FillBound, testing::ValuesIn(fill_ranges()),
                         [](const testing::TestParamInfo<FillRange>& info) {
                             return "From" + std::to_string(info.param.first) + "To" +
                                    std::to_string(info.param.last);
                         });

}  // namespace
