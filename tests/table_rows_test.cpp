// The rows come from text blocks whose stems are stepped in place; these
// cases compare them with rows made one by one by format_row where that is
// most likely to go wrong: where numbers gain a digit, where stems carry
// (from every start of a block modulo 100, over every number of places),
// at the top of the range, and for row starts of every remainder modulo
// 20. The engine lays rows out in pieces as the tests' model says
// (page_layout.h), and fill() keeps within the room it is given: the
// pieces it puts meet every room, as the first piece of a fill and after
// another piece, within one count of digits and where the count changes.
#include "table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "page_fixtures.h"
#include "page_layout.h"
#include "page_text.h"
#include "test_support.h"

namespace {

// The whole page as TableRows makes it, taken `capacity` bytes at a time. It
// stops once it passes `max_bytes`, so rows that never end fail the
// comparison instead of taking all the memory.
// `tally`, if given, receives what the engine did.
std::string page_from_rows(std::uint32_t first, std::uint32_t last, std::size_t capacity,
                           std::size_t max_bytes, TableRows::Tally* tally = nullptr) {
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
    if (tally != nullptr) *tally = rows.tally();
    return page + fixture::epilogue;
}

// Returns what the engine did, which is the same whatever the room.
TableRows::Tally expect_same_as_plain(std::uint64_t first, std::uint64_t last) {
    SCOPED_TRACE("First " + std::to_string(first) + ", Last " + std::to_string(last));
    const std::string expected = reference_page(first, last);
    const auto f = static_cast<std::uint32_t>(first);
    const auto l = static_cast<std::uint32_t>(last);
    TableRows::Tally tally;
    // kLargestPiece is the least room that always takes the next piece: a
    // block, or as many single rows as fit.
    for (const std::size_t capacity : {TableRows::kLargestPiece, std::size_t{1} << 16})
        expect_same_page(page_from_rows(f, l, capacity, expected.size(), &tally), expected);
    return tally;
}

std::uint64_t blocks_put(const TableRows::Tally& tally) {
    return tally.blocks_formatted + tally.blocks_stepped;
}

// Empty when the fill that took the engine from row start `from` to `to`,
// in a range whose rows start below `last`, put what the tests' model lays
// there: model pieces that end at `to`, as many blocks and single rows as
// the engine's tally grew by. Otherwise says where the two disagree.
std::string layout_disagreement(std::uint64_t from, std::uint64_t to, std::uint64_t last,
                                const TableRows::Tally& before, const TableRows::Tally& after) {
    std::uint64_t blocks = 0;
    std::uint64_t rows = 0;
    std::uint64_t row = from;
    std::uint64_t piece = from;  // the start of the model's piece that holds `to`
    for (; row < to; row = layout::piece_end(row, last)) {
        piece = row;
        if (layout::is_block(row, last))
            ++blocks;
        else
            ++rows;
    }
    const std::uint64_t engine_blocks = blocks_put(after) - blocks_put(before);
    const std::uint64_t engine_rows = after.rows_formatted - before.rows_formatted;
    if (row == to && blocks == engine_blocks && rows == engine_rows) return "";
    std::ostringstream what;
    what << "the engine and the tests' model of its layout (tests/page_layout.h) disagree, "
         << "Last " << last << ": from row start " << from << " to " << to << " the engine put "
         << engine_blocks << " block(s) and " << engine_rows << " single row(s), where the model ";
    if (row != to)
        what << "lays a block from " << piece << " to " << row << ", across row start " << to;
    else
        what << "lays " << blocks << " block(s) and " << rows << " single row(s)";
    return what.str();
}

// Fills the range kLargestPiece bytes at a time and holds each fill to the
// model. Such a fill puts one block, or some single rows, or a block and
// the rows after it, so the fills end near every piece.
void expect_laid_out_as_the_model(std::uint64_t first, std::uint64_t last) {
    TableRows engine(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
    std::vector<char> buffer(TableRows::kLargestPiece);
    std::uint64_t row = first;
    while (!engine.done()) {
        const TableRows::Tally before = engine.tally();
        engine.fill(buffer.data(), buffer.size());
        const TableRows::Tally& after = engine.tally();
        const std::uint64_t to =
            row + kCellsPerRow * (blocks_put(after) - blocks_put(before)) * layout::kBlockRows +
            kCellsPerRow * (after.rows_formatted - before.rows_formatted);
        const std::string disagreement = layout_disagreement(row, to, last, before, after);
        if (!disagreement.empty() || to == row) {
            ADD_FAILURE() << "First " << first << ": "
                          << (to == row ? "no progress" : disagreement);
            return;
        }
        row = to;
    }
}

// The engine's choice of block or row is the model's (page_layout.h):
// across every power of ten from 10 to 10^9, from every start modulo 100
// and with every end modulo 100, and at the top of the range.
TEST(TableRows, LaysRowsOutAsTheModel) {
    for (std::uint64_t power = 10; power <= 1000000000; power *= 10) {
        for (std::uint64_t start = 0; start < layout::kBlockValues; ++start) {
            const std::uint64_t first =
                power < 1000 ? start : power - 3 * layout::kBlockValues + start;
            for (std::uint64_t end = 0; end < layout::kBlockValues; ++end) {
                expect_laid_out_as_the_model(first, power + 3 * layout::kBlockValues + end);
                if (HasFailure()) return;
            }
        }
    }
    for (std::uint64_t first = 4294967295U - 450; first < 4294967295U - 430; ++first)
        expect_laid_out_as_the_model(first, 4294967295U);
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
// stems can make, at every width where the model lays blocks: a block from
// a start that is not a multiple of 100 holds two stems, and a step adds
// one to each. For each width, count of places and start, the range holds
// four blocks around a number whose stem turns over that many places. The
// test notes, from the engine's tally, the carries of the steps the engine
// made, and checks at its end that every case was among them. A carry that
// stops short or runs on gives other bytes than format_row's.
TEST(TableRows, StepsFromEveryStartWithEveryCarry) {
    std::set<std::tuple<std::size_t, std::uint64_t, std::size_t>> steps;  // width, start, places
    std::set<std::tuple<std::size_t, std::uint64_t, std::size_t>> claimed;
    for (std::size_t width = 1; width <= kMaxDigits; ++width) {
        if (!layout::has_blocks(width)) continue;
        // A stem has width - 2 digits; a carry past its first would need a
        // digit more, and such a block is formatted, not stepped.
        for (std::size_t places = 1; places + 2 <= width; ++places) {
            // The stem just below around / 100 ends in places - 1 nines.
            const std::uint64_t around = power_of_ten(width - 1) + 2 * power_of_ten(places + 1);
            for (std::uint64_t start = 0; start < TableRows::kBlockValues; ++start) {
                claimed.insert({width, start, places});
                const std::uint64_t first = around - 2 * TableRows::kBlockValues + start;
                const std::uint64_t last = around + 2 * TableRows::kBlockValues + start;
                ASSERT_EQ(std::to_string(first).size(), width);
                ASSERT_EQ(std::to_string(last).size(), width);
                const TableRows::Tally tally = expect_same_as_plain(first, last);
                if (HasFailure()) return;
                // Every number of the range has `width` digits and its blocks
                // start at `start` modulo 100: each carry the engine made is
                // one of this width and start.
                for (std::size_t changed = 1; changed < tally.stems_by_digits_changed.size();
                     ++changed)
                    if (tally.stems_by_digits_changed[changed] != 0)
                        steps.insert({width, start, changed});
            }
        }
    }
    ASSERT_FALSE(claimed.empty()) << "the model lays no blocks at all";
    std::string missing;
    for (const auto& [width, start, places] : claimed)
        if (steps.count({width, start, places}) == 0)
            missing += " (" + std::to_string(width) + " digits from " + std::to_string(start) +
                       ", " + std::to_string(places) + ")";
    EXPECT_TRUE(missing.empty())
        << "the engine never stepped, where the tests' model of its layout "
           "(tests/page_layout.h) lays blocks:"
        << missing;
}

// Ranges from a multiple of a hundred, where every block's numbers share
// one stem, up to the last hundred below a power of ten, whose stem would
// need another digit if stepped once more.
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

// fill() must put no byte past the room it is given. The room a piece
// meets depends on where the fill began, the pieces put before it in the
// same fill and what the engine kept from earlier fills, so FillSweep gives
// every piece every room up to past its size: after the piece before it,
// and as the first piece of a fill wherever a fill can end before it.
// Guard bytes after the room catch a byte put past it in every build (the
// sanitizers would not: it is inside the allocation); every fill's bytes
// are compared with format_row's. The largest room needed is a block after
// a block, and a row.
constexpr std::size_t kLargestRoom = 2 * TableRows::kLargestPiece + kMaxRowBytes;
constexpr char kGuard = '\x5a';

// Where the fills from one place in the rows ended, by room.
struct FillsFrom {
    std::size_t at;                 // offset in the range's rows
    std::vector<std::size_t> ends;  // ends[room]
};

class FillSweep {
  public:
    FillSweep(std::uint64_t first, std::uint64_t last)
        : first_(first),
          last_(last),
          rows_(first, first < last ? (last - first + kCellsPerRow - 1) / kCellsPerRow : 0),
          // A fill() that has once put a piece past the room's end may go
          // on and put every row that remains: the guard has room for them.
          room_(kLargestRoom + rows_.text().size() + TableRows::kLargestPiece, kGuard),
          guard_(TableRows::kLargestPiece, kGuard),
          pieces_(laid_pieces()) {}

    std::uint64_t row_start(std::size_t row_index) const {
        return first_ + row_index * kCellsPerRow;
    }

    std::size_t offset_of(std::uint64_t row_start) const {
        return rows_.offset(rows_.index_of(row_start));
    }

    // Puts the range a piece at a time, each fill given the least room that
    // takes anything: those fills end at every place any fill can end. From
    // the last such place before `from` (an offset) and from every one after
    // it, fills of every room are made (sweep_from). Fails the test if any
    // fill goes wrong.
    void run(std::size_t from) {
        std::vector<std::pair<std::size_t, TableRows>> places;
        TableRows engine(static_cast<std::uint32_t>(first_), static_cast<std::uint32_t>(last_));
        std::size_t at = 0;
        while (!engine.done()) {
            places.emplace_back(at, engine);
            at = least_fill(engine, at);
            if (at == SIZE_MAX) return;
        }
        auto sweep_start = std::find_if(places.begin(), places.end(),
                                        [from](const auto& place) { return place.first >= from; });
        if (sweep_start != places.begin()) --sweep_start;
        for (auto place = sweep_start; place != places.end(); ++place) {
            if (!sweep_from(place->first, place->second)) return;
        }
    }

    // Whether some fill ended at `offset`.
    bool ends_at(std::size_t offset) const { return ends_.count(offset) != 0; }
    // Whether some fill ended strictly between two offsets.
    bool ends_between(std::size_t after, std::size_t before) const {
        const auto next = ends_.upper_bound(after);
        return next != ends_.end() && *next < before;
    }

    // Where the pieces start (laid_pieces) and, last, where the rows end.
    const std::vector<std::size_t>& pieces() const { return pieces_; }
    // How many rows piece `index` holds: 5 for a block, 1 for a single row.
    std::size_t rows_in_piece(std::size_t index) const {
        return rows_.row_at(pieces_.at(index + 1)) - rows_.row_at(pieces_.at(index));
    }
    // The row start where piece `index` begins.
    std::uint64_t piece_start(std::size_t index) const {
        return row_start(rows_.row_at(pieces_.at(index)));
    }

    // The least room that a fill can leave at `piece` once it has put the
    // piece that starts at `before`: from the last place swept at or before
    // `before`, the least room whose fill gets as far as `piece`, less the
    // bytes up to it. SIZE_MAX if no fill from there got so far.
    std::size_t least_room_left(std::size_t before, std::size_t piece) const {
        const FillsFrom* from = nullptr;
        for (const FillsFrom& fills : swept_)
            if (fills.at <= before && (from == nullptr || fills.at > from->at)) from = &fills;
        if (from == nullptr) return SIZE_MAX;
        for (std::size_t size = 0; size < from->ends.size(); ++size)
            if (from->ends[size] >= piece && size >= piece - from->at)
                return size - (piece - from->at);
        return SIZE_MAX;
    }

    // The rooms that the piece at `piece` met as the first piece of a fill.
    std::set<std::size_t> rooms_as_first_piece(std::size_t piece) const {
        std::set<std::size_t> rooms;
        for (const FillsFrom& fills : swept_)
            for (std::size_t size = 0; size < fills.ends.size(); ++size)
                if (fills.at == piece) rooms.insert(size);
        return rooms;
    }

    // The rooms that the piece at `piece` met after the piece before it in
    // the same fill.
    std::set<std::size_t> rooms_after_a_piece(std::size_t piece) const {
        std::set<std::size_t> rooms;
        for (const FillsFrom& fills : swept_)
            for (std::size_t size = 0; size < fills.ends.size(); ++size)
                if (fills.at < piece && fills.ends[size] >= piece)
                    rooms.insert(fills.at + size - piece);
        return rooms;
    }

  private:
    // The pieces as the tests' model lays them (page_layout.h), and, last,
    // where the range's rows end. Every fill must end at one of these, which
    // fill() checks.
    std::vector<std::size_t> laid_pieces() const {
        std::vector<std::size_t> pieces;
        for (std::uint64_t row = first_; row < last_; row = layout::piece_end(row, last_))
            pieces.push_back(rows_.offset(rows_.index_of(row)));
        pieces.push_back(rows_.text().size());
        return pieces;
    }

    // Lets `engine`, standing at `at`, fill `size` bytes and returns where it
    // then stands; SIZE_MAX, failing the test, if it put a byte past the
    // room, made other bytes than the rows' or stopped inside a row.
    std::size_t fill(TableRows& engine, std::size_t at, std::size_t size) {
        const TableRows::Tally before = engine.tally();
        const std::size_t written = engine.fill(room_.data(), size);
        // Pieces are put end to end from the room's start, so one put past
        // the room's end covers its first guard byte; the guard is checked
        // as far as one piece reaches.
        if (written > size ||
            std::memcmp(room_.data() + size, guard_.data(), TableRows::kLargestPiece) != 0) {
            ADD_FAILURE() << "bytes put past room of " << size << " bytes, at offset " << at;
            return SIZE_MAX;
        }
        const std::string& text = rows_.text();
        if (written > text.size() - at || text.compare(at, written, room_.data(), written) != 0) {
            ADD_FAILURE() << "other bytes than the rows' with room of " << size
                          << " bytes, at offset " << at;
            return SIZE_MAX;
        }
        const std::size_t end_row = rows_.row_at(at + written);
        if (end_row == SIZE_MAX) {
            ADD_FAILURE() << "stopped inside a row with room of " << size << " bytes, at offset "
                          << at;
            return SIZE_MAX;
        }
        const std::string disagreement = layout_disagreement(
            row_start(rows_.row_at(at)), row_start(end_row), last_, before, engine.tally());
        if (!disagreement.empty()) {
            ADD_FAILURE() << disagreement << " (a fill with room of " << size << " bytes)";
            return SIZE_MAX;
        }
        std::memset(room_.data(), kGuard, written);
        ends_.insert(at + written);
        return at + written;
    }

    // Moves `engine` on with the least room that takes anything; returns
    // where it then stands, or SIZE_MAX.
    std::size_t least_fill(TableRows& engine, std::size_t at) {
        for (std::size_t size = 0; size <= TableRows::kLargestPiece; ++size) {
            TableRows trial = engine;
            const std::size_t end = fill(trial, at, size);
            if (end == SIZE_MAX) return SIZE_MAX;
            if (end > at) {
                engine = trial;
                return end;
            }
        }
        ADD_FAILURE() << "no progress with room to spare, at offset " << at;
        return SIZE_MAX;
    }

    // Fills from `at`, with the engine as it stood there, with every room
    // from 0 until the fills have put two pieces and the room has passed
    // their size, or the rest of the range: so the first piece meets every
    // room up to past its size, and the second every room the first can
    // leave it.
    bool sweep_from(std::size_t at, const TableRows& engine) {
        FillsFrom fills{at, {}};
        std::size_t first_end = 0;   // of the first fill that put anything
        std::size_t second_end = 0;  // of the first that put more
        for (std::size_t size = 0; size <= kLargestRoom; ++size) {
            TableRows trial = engine;
            const std::size_t end = fill(trial, at, size);
            if (end == SIZE_MAX) return false;
            fills.ends.push_back(end);
            if (first_end == 0 && end > at) first_end = end;
            if (second_end == 0 && first_end != 0 && end > first_end) second_end = end;
            if (second_end != 0 && at + size > second_end) break;
            if (end == rows_.text().size() && at + size > end) break;
        }
        swept_.push_back(std::move(fills));
        return true;
    }

    std::uint64_t first_;
    std::uint64_t last_;
    RowsText rows_;
    std::vector<char> room_;
    std::vector<char> guard_;
    std::set<std::size_t> ends_;  // every offset where a fill ended
    std::vector<FillsFrom> swept_;
    std::vector<std::size_t> pieces_;
};

// Fails unless `rooms` runs without a gap from `least` to past `size`.
void expect_rooms_from_to_past(const std::set<std::size_t>& rooms, std::size_t least,
                               std::size_t size, const std::string& what) {
    if (rooms.empty()) {
        ADD_FAILURE() << what << ": never met";
        return;
    }
    EXPECT_EQ(*rooms.begin(), least) << what << ": the least room";
    EXPECT_EQ(*rooms.rbegin() - *rooms.begin() + 1, rooms.size()) << what << ": gaps in the rooms";
    EXPECT_GT(*rooms.rbegin(), size) << what << ": never met room past its " << size << " bytes";
}

// Fails unless piece `index` met every room up to past its size after the
// piece before it in one fill, from the least that a fill can leave it
// there (not 0: a fill asks for more room than a piece takes); and, if
// `as_first` is set and some fill ends just before it, as the first piece
// of a fill too, from 0.
void expect_piece_met_every_room(const FillSweep& sweep, std::size_t index, bool as_first) {
    const std::vector<std::size_t>& pieces = sweep.pieces();
    const std::size_t at = pieces.at(index);
    const std::size_t size = pieces.at(index + 1) - at;
    const std::string what = "the piece of " + std::to_string(sweep.rows_in_piece(index)) +
                             " rows from " + std::to_string(sweep.piece_start(index));
    if (as_first && sweep.ends_at(at))
        expect_rooms_from_to_past(sweep.rooms_as_first_piece(at), 0, size, what + " first");
    if (index == 0) return;
    const std::size_t least = sweep.least_room_left(pieces[index - 1], at);
    if (least == SIZE_MAX) {
        ADD_FAILURE() << what << ": no fill got as far as it";
        return;
    }
    expect_rooms_from_to_past(sweep.rooms_after_a_piece(at), least, size, what + " after another");
}

// Within one count of digits: from 2 * 10^k + 7, four rows, which fill()
// puts one by one, and, at each width where the model lays blocks, also
// two blocks and a row, as at a range's end (the rows from 9 and 27 run
// into the next count). The ten-digit ranges hold the largest row and
// block; the last runs on past 4294967295.
struct Range {
    std::uint64_t first;
    std::uint64_t last;
};

void PrintTo(const Range& range, std::ostream* os) {
    *os << "First " << range.first << ", Last " << range.last;
}

std::vector<Range> ranges_within_a_width() {
    std::vector<Range> ranges;
    for (std::size_t width = 1; width <= kMaxDigits; ++width) {
        const std::uint64_t in_zone = 2 * power_of_ten(width - 1) + 7;
        ranges.push_back({in_zone, in_zone + 4 * kCellsPerRow});
        if (layout::has_blocks(width)) ranges.push_back({in_zone, in_zone + 11 * kCellsPerRow});
    }
    ranges.push_back({4294967295U - 10 * kCellsPerRow - 10, 4294967295U});
    return ranges;
}

class FillWithinAWidth : public testing::TestWithParam<Range> {};

// Every piece meets every room after the piece before it (but for the
// range's first) and, wherever a fill can end before it, as the first piece
// of a fill: a fill can end before every piece but a single row after a
// block of five digits or fewer. The test checks that the sweep gave each
// piece both.
TEST_P(FillWithinAWidth, EveryPieceMeetsEveryRoom) {
    FillSweep sweep(GetParam().first, GetParam().last);
    sweep.run(0);
    if (HasFailure()) return;
    ASSERT_GE(sweep.pieces().size(), 2U) << "no pieces";
    for (std::size_t index = 0; index + 1 < sweep.pieces().size(); ++index)
        expect_piece_met_every_room(sweep, index, true);
}

INSTANTIATE_TEST_SUITE_P(Ranges, FillWithinAWidth, testing::ValuesIn(ranges_within_a_width()),
                         [](const testing::TestParamInfo<Range>& info) {
                             return "From" + std::to_string(info.param.first) + "To" +
                                    std::to_string(info.param.last);
                         });

// Across a power of ten P, from 100 to 10^9: the piece at the change, the
// first to hold a number of the new width (the block from P, or the row
// across P), and the piece after it. What stands before the change, a block
// or one to four single rows, depends on where the blocks start modulo
// 100; ranges_across() takes starts that give each before a block from P
// and before a row across P, and ends each range with new blocks or, as a
// page's last rows, four rows from the change. Where the model lays no
// blocks of the old width, or of the new, there are only rows on that side.
// The test reads each range's shape from the pieces its fills made, checks
// that the shapes are all those shapes_claimed() lists, and that both
// pieces met every room after the piece before them.
struct ChangeRange {
    std::uint64_t first;
    std::uint64_t last;
    std::uint64_t change;        // the start of the piece at the change
    std::uint64_t after_change;  // where the piece at the change ends
    std::uint64_t after_next;    // and where the piece after it ends
};

// Whether the model lays blocks of the width below `power`'s, and of its.
bool old_width_has_blocks(std::uint64_t power) {
    return layout::has_blocks(std::to_string(power).size() - 1);
}
bool new_width_has_blocks(std::uint64_t power) {
    return layout::has_blocks(std::to_string(power).size());
}

// The ranges at `power`, by a, where the blocks start modulo 100: a = 0
// puts a block just before the block from P, and 80, 60, 40 and 20 one to
// four rows; any other a puts the row across P, with a % 20 new-width
// numbers, after a block or after one to four rows. Where the old width has
// no blocks, the range starts four rows before the change, and a = 0, 1
// and 19 give every shape. The model says where the pieces end.
std::vector<ChangeRange> ranges_across(std::uint64_t power) {
    constexpr std::uint64_t kBlock = TableRows::kBlockValues;
    const bool old_blocks = old_width_has_blocks(power);
    const std::vector<std::uint64_t> starts =
        old_blocks
            ? std::vector<std::uint64_t>{0, 80, 60, 40, 20, 81, 61, 41, 21, 1, 99, 79, 59, 39, 19}
            : std::vector<std::uint64_t>{0, 1, 19};
    std::vector<ChangeRange> ranges;
    for (const std::uint64_t start : starts) {
        const bool across = start % kCellsPerRow != 0;
        const std::uint64_t change = across ? power - kCellsPerRow + start % kCellsPerRow : power;
        const std::uint64_t last_old_block =
            start == 0 ? power - kBlock : power - 2 * kBlock + start;
        // A block before the last of the old width, so that one is stepped.
        const std::uint64_t first =
            old_blocks ? last_old_block - kBlock : change - 4 * kCellsPerRow;
        const std::uint64_t first_new_block = across ? change + kCellsPerRow : change;
        for (const std::uint64_t last : {first_new_block + 4 * kBlock, change + 4 * kCellsPerRow}) {
            const std::uint64_t after_change = layout::piece_end(change, last);
            ranges.push_back(
                {first, last, change, after_change, layout::piece_end(after_change, last)});
        }
    }
    return ranges;
}

// What stands before the piece at the change, piece `index` (not the
// range's first), and what that piece is, as "after a block: a block" or
// "after 3 rows: a row of 19 new".
std::string shape_at_change(const FillSweep& sweep, std::size_t index, std::uint64_t power) {
    std::size_t rows_before = 0;
    while (rows_before < index && sweep.rows_in_piece(index - rows_before - 1) == 1) ++rows_before;
    std::string shape =
        rows_before == 0 ? "after a block" : "after " + std::to_string(rows_before) + " rows";
    const std::uint64_t start = sweep.piece_start(index);
    if (sweep.rows_in_piece(index) == TableRows::kBlockRows)
        return shape + ": a block" + (start == power ? "" : " not from the power");
    const std::uint64_t new_width = start >= power ? kCellsPerRow : start + kCellsPerRow - power;
    return shape + ": a row of " + std::to_string(new_width) + " new";
}

// Every shape the ranges at `power` are taken for.
std::set<std::string> shapes_claimed(std::uint64_t power) {
    const std::vector<std::string> before =
        old_width_has_blocks(power)
            ? std::vector<std::string>{"after a block", "after 1 rows", "after 2 rows",
                                       "after 3 rows", "after 4 rows"}
            : std::vector<std::string>{"after 4 rows"};
    std::vector<std::string> at_change = {": a row of 20 new", ": a row of 1 new",
                                          ": a row of 19 new"};
    if (new_width_has_blocks(power)) at_change.push_back(": a block");
    std::set<std::string> shapes;
    for (const std::string& what_before : before)
        for (const std::string& what_at_change : at_change)
            shapes.insert(what_before + what_at_change);
    return shapes;
}

// A piece runs from `from` to `to` when some fill ends at `to` and none
// between.
bool is_piece(const FillSweep& sweep, std::size_t from, std::size_t to) {
    return sweep.ends_at(to) && !sweep.ends_between(from, to);
}

class FillAcrossAPowerOfTen : public testing::TestWithParam<std::uint64_t> {};

TEST_P(FillAcrossAPowerOfTen, ThePiecesAtTheChangeMeetEveryRoom) {
    const std::uint64_t power = GetParam();
    std::set<std::string> shapes;
    for (const ChangeRange& range : ranges_across(power)) {
        SCOPED_TRACE("First " + std::to_string(range.first) + ", Last " +
                     std::to_string(range.last));
        FillSweep sweep(range.first, range.last);
        const std::size_t at_change = sweep.offset_of(range.change);
        sweep.run(at_change);
        if (HasFailure()) return;

        const std::vector<std::size_t>& pieces = sweep.pieces();
        const auto index = static_cast<std::size_t>(
            std::find(pieces.begin(), pieces.end(), at_change) - pieces.begin());
        ASSERT_LT(index + 1, pieces.size()) << "no piece starts at the change";
        ASSERT_GT(index, 0U) << "nothing stands before the change";
        shapes.insert(shape_at_change(sweep, index, power));
        const std::size_t at_after_change = sweep.offset_of(range.after_change);
        const std::size_t at_after_next = sweep.offset_of(range.after_next);
        EXPECT_TRUE(is_piece(sweep, at_change, at_after_change))
            << "the piece at the change does not end at " << range.after_change;
        EXPECT_TRUE(is_piece(sweep, at_after_change, at_after_next))
            << "the piece after the change does not end at " << range.after_next;
        if (HasFailure()) return;

        // Not as first pieces: no fill ends before a row that follows a block
        // of five digits or fewer, which leaves room for it.
        expect_piece_met_every_room(sweep, index, false);
        expect_piece_met_every_room(sweep, index + 1, false);
        if (HasFailure()) return;
    }
    EXPECT_EQ(shapes, shapes_claimed(power));
}

INSTANTIATE_TEST_SUITE_P(Powers, FillAcrossAPowerOfTen,
                         testing::Values(100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                         1000000000),
                         [](const testing::TestParamInfo<std::uint64_t>& info) {
                             return std::to_string(info.param);
                         });

}  // namespace
