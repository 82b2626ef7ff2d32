// The page writer against a stand-in page file: at every room the
// buffer-end sweep leaves a buffer with, no write is larger than the page
// buffer and the bytes are the reference's; and whichever write fails, the
// writer stops there, always closes the file once, keeps a prefix of the
// page, and reports the failure; a failed close is reported too.
#include "page_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "page_fixtures.h"
#include "page_layout.h"
#include "page_text.h"
#include "table_rows.h"
#include "test_support.h"

// Names the outcome in a failure message rather than its bytes.
void PrintTo(PageOutcome outcome, std::ostream* os) {
    switch (outcome) {
        case PageOutcome::written:
            *os << "written";
            return;
        case PageOutcome::not_created:
            *os << "not_created";
            return;
        case PageOutcome::not_completely_written:
            *os << "not_completely_written";
            return;
    }
}

namespace {

// What every stand-in asks of a write's size: no write is larger than the
// page buffer, whose end its bytes would then have passed, and none is
// empty, which a writer whose rows stop coming would make for ever. Fails
// the test and returns false otherwise.
bool sound_write_size(std::size_t size, std::size_t write_number) {
    if (size == 0) {
        ADD_FAILURE() << "write " << write_number << " of nothing";
        return false;
    }
    if (size > kPageBufferBytes) {
        ADD_FAILURE() << "write " << write_number << " of " << size << " bytes, more than the "
                      << kPageBufferBytes << " of the page buffer";
        return false;
    }
    return true;
}

// Keeps what reaches it, and fails the write numbered `failing_write`
// (counted from 1; 0 means none fails) or the close when asked. A write of
// an unsound size fails the test. It also fails, and stops keeping, once it
// holds more than `max_bytes`: a writer that never stops then ends instead
// of taking all the memory.
class FailingPageFile final : public PageFile {
  public:
    FailingPageFile(int failing_write, bool failing_close, std::size_t max_bytes)
        : failing_write_(failing_write), failing_close_(failing_close), max_bytes_(max_bytes) {}

    bool write(const char* bytes, std::size_t size) override {
        ++writes;
        write_sizes.push_back(size);
        if (!sound_write_size(size, write_sizes.size())) return false;
        if (writes == failing_write_ || kept.size() > max_bytes_) return false;
        // After a failure nothing more should come; keeping it would only
        // hide how much did.
        if (failing_write_ == 0 || writes < failing_write_) kept.append(bytes, size);
        return true;
    }

    bool close() override {
        ++closes;
        return !failing_close_;
    }

    int writes = 0;
    int closes = 0;
    std::vector<std::size_t> write_sizes;
    std::string kept;

  private:
    int failing_write_;
    bool failing_close_;
    std::size_t max_bytes_;
};

// The pages the buffer-end sweep writes cross 10^9, where rows of nine and
// ten digits meet.
constexpr std::uint64_t kTenDigits = 1000000000;
// One digit fewer than kMaxRowBytes's in its label and in each cell.
constexpr std::size_t kNineDigitRow = kMaxRowBytes - (1 + kCellsPerRow);
// As c counts up, kNineDigitRow * c modulo a ten-digit block (kLargestPiece)
// takes every multiple of kOffsets once in kPeriod values.
constexpr std::size_t kOffsets = std::gcd(kNineDigitRow, TableRows::kLargestPiece);
constexpr std::uint64_t kPeriod = TableRows::kLargestPiece / kOffsets;

// A buffer the sweep is for: its room for rows, and the rows of the buffers
// before it, all nine-digit blocks.
struct EndsSought {
    std::size_t buffer;  // 0 for the first
    std::size_t room;    // bytes
    std::uint64_t rows_before;
    std::uint64_t lowest_c;  // see leftover()
};
constexpr std::size_t kFirstRoom = kPageBufferBytes - kPagePrologue.size();
static_assert(kFirstRoom >= TableRows::kLargestPiece,
              "the buffer-end sweep needs a first buffer with room for a block");
constexpr EndsSought kFirstBuffer{0, kFirstRoom, 0, 1};
// Pages for the second fill the first with nine-digit blocks, and start it
// with the block the first had no room for (fill() asks for kLargestPiece
// of room for any block): c from six keeps the row across 10^9 out of it.
constexpr std::uint64_t kNineDigitBlock = layout::kBlockRows * kNineDigitRow;
constexpr std::uint64_t kFirstBufferRows =
    layout::kBlockRows * ((kFirstRoom - TableRows::kLargestPiece) / kNineDigitBlock + 1);
constexpr EndsSought kSecondBuffer{1, kPageBufferBytes, kFirstBufferRows, layout::kBlockRows + 1};

// With c rows in the buffer below 10^9, the last of them across it with k
// ten-digit values, its rows take kNineDigitRow * c + k bytes up to 10^9
// and then ten-digit blocks while they fit: so they stop this many bytes
// short of its end, before a block. SIZE_MAX if the rows below 10^9 do not
// all go in: their last piece asks for room of its own, a block's when k is
// 0 and c whole blocks (the buffer starts at a block), else a row's.
constexpr std::size_t leftover(const EndsSought& sought, std::uint64_t c, std::uint64_t k) {
    const bool block_last = k == 0 && c % layout::kBlockRows == 0;
    const std::uint64_t last_rows = block_last ? layout::kBlockRows : 1;
    const std::size_t last_room = block_last ? TableRows::kLargestPiece : kMaxRowBytes;
    if (kNineDigitRow * (c - last_rows) + last_room > sought.room) return SIZE_MAX;
    return static_cast<std::size_t>((sought.room - kNineDigitRow * c - k) %
                                    TableRows::kLargestPiece);
}

// Whether the buffer holds the rows below 10^9 for c and some k: for k = 1
// they end in a row, which asks for the least room.
constexpr bool holds(const EndsSought& sought, std::uint64_t c) {
    return leftover(sought, c, 1) != SIZE_MAX;
}

// Every leftover that c and k, from 0 to 19, can give in the buffer.
std::set<std::size_t> claimed(const EndsSought& sought) {
    std::set<std::size_t> leftovers;
    for (std::uint64_t c = sought.lowest_c; holds(sought, c); ++c)
        for (std::uint64_t k = 0; k < kCellsPerRow; ++k)
            if (leftover(sought, c, k) != SIZE_MAX) leftovers.insert(leftover(sought, c, k));
    return leftovers;
}

// The values of c and k the sweep takes: a whole period of c and k below
// kOffsets, which give every leftover, where the buffer holds them all;
// otherwise every c it holds, with every k it holds the c for.
struct Sweep {
    bool whole_period;
    std::uint64_t end_c;
    std::uint64_t end_k;
};

Sweep sweep_for(const EndsSought& sought) {
    const std::uint64_t period_end = sought.lowest_c + kPeriod;
    bool whole_period = true;
    for (std::uint64_t c = sought.lowest_c; c < period_end; ++c)
        whole_period = whole_period && leftover(sought, c, 0) != SIZE_MAX && holds(sought, c);
    if (whole_period) return {true, period_end, kOffsets};
    std::uint64_t end_c = sought.lowest_c;
    while (holds(sought, end_c)) ++end_c;
    return {false, end_c, kCellsPerRow};
}

// The First of the page for c and k, and how many rows it needs for the
// buffer to end before a block.
constexpr std::uint64_t first_for(const EndsSought& sought, std::uint64_t c, std::uint64_t k) {
    return kTenDigits - kCellsPerRow * (sought.rows_before + c) + k;
}
std::uint64_t rows_for(const EndsSought& sought, std::uint64_t c) {
    return sought.rows_before + c + sought.room / kMaxRowBytes + layout::kBlockRows;
}

// Compares each write with the page as it comes, keeping nothing: a write
// larger than the page buffer, or one that departs from the page or goes on
// past its end, fails the test and the write.
class CheckingPageFile final : public PageFile {
  public:
    explicit CheckingPageFile(std::vector<std::string_view> page) : page_(std::move(page)) {}

    bool write(const char* bytes, std::size_t size) override {
        write_sizes.push_back(size);
        if (!sound_write_size(size, write_sizes.size())) return false;
        for (std::size_t done = 0; done < size;) {
            while (part_ < page_.size() && at_ == page_[part_].size()) ++part_, at_ = 0;
            if (part_ == page_.size()) {
                ADD_FAILURE() << "bytes past the end of the page";
                return false;
            }
            const std::size_t compared = std::min(size - done, page_[part_].size() - at_);
            if (page_[part_].compare(at_, compared, std::string_view(bytes + done, compared)) !=
                0) {
                ADD_FAILURE() << "the page departs from the reference in write "
                              << write_sizes.size();
                return false;
            }
            done += compared;
            at_ += compared;
        }
        checked_ += size;
        return true;
    }

    bool close() override { return true; }

    bool whole() const {
        std::size_t size = 0;
        for (const std::string_view part : page_) size += part.size();
        return checked_ == size;
    }

    std::vector<std::size_t> write_sizes;

  private:
    std::vector<std::string_view> page_;
    std::size_t part_ = 0;
    std::size_t at_ = 0;
    std::size_t checked_ = 0;  // bytes found the page's so far
};

// What a buffer had left when it was written out, and where.
struct BufferEnd {
    std::size_t left;         // bytes of the buffer unused
    std::size_t rows_before;  // rows written so far
};

// Every leftover found, by buffer (the first, or a later one) and by what
// came next.
struct Leftovers {
    std::set<std::size_t> before_rows[2][2];  // [later][a single row next]
    std::set<std::size_t> before_epilogue[2];
};

// Whether the row engine's next piece from row start `row` is a block. Its
// choice of block or row depends on the row start and Last alone, so an
// engine started there chooses as the page writer's did. The sweep sorts
// what it found by this, the engine's own choice, not by the tests' model
// of it (page_layout.h), which the row tests hold the engine to.
bool engine_puts_a_block(std::uint64_t row, std::uint64_t last) {
    TableRows rows(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(last));
    std::vector<char> room(TableRows::kLargestPiece);
    rows.fill(room.data(), room.size());
    return rows.tally().blocks_formatted != 0;
}

// Writes the page of `rows` rows from `first`, checks its bytes, notes its
// leftovers in `found` and returns the ends of its buffers among the rows.
std::vector<BufferEnd> sweep_page(const RowsText& reference, std::uint64_t first, std::size_t rows,
                                  Leftovers& found) {
    SCOPED_TRACE("First " + std::to_string(first) + ", " + std::to_string(rows) + " rows");
    const std::size_t from = reference.index_of(first);
    const std::string_view page_rows =
        std::string_view(reference.text())
            .substr(reference.offset(from), reference.offset(from + rows) - reference.offset(from));
    CheckingPageFile file({kPagePrologue, page_rows, kPageEpilogue});
    EXPECT_EQ(write_page_to(file, static_cast<std::uint32_t>(first),
                            static_cast<std::uint32_t>(first + rows * kCellsPerRow)),
              PageOutcome::written);
    EXPECT_TRUE(file.whole()) << "the page stops short";

    std::vector<BufferEnd> ends;
    std::size_t written = 0;  // of the page
    const std::size_t rows_end = kPagePrologue.size() + page_rows.size();
    for (std::size_t i = 0; i + 1 < file.write_sizes.size(); ++i) {
        written += file.write_sizes[i];
        const std::size_t left = kPageBufferBytes - file.write_sizes[i];
        const bool later = i > 0;
        if (written == rows_end) {
            found.before_epilogue[later].insert(left);
            continue;
        }
        const std::size_t row_after =
            written < kPagePrologue.size()
                ? SIZE_MAX
                : reference.row_at(reference.offset(from) + written - kPagePrologue.size());
        if (row_after == SIZE_MAX) {
            ADD_FAILURE() << "write " << i + 1 << " ends inside the prologue or a row";
            continue;
        }
        const std::size_t rows_before = row_after - from;
        const bool next_is_block =
            engine_puts_a_block(first + rows_before * kCellsPerRow, first + rows * kCellsPerRow);
        found.before_rows[later][!next_is_block].insert(left);
        ends.push_back({left, rows_before});
    }
    return ends;
}

// Fails unless `found` holds every leftover of `claimed` below `below`.
void expect_every_leftover(const std::set<std::size_t>& found, const std::set<std::size_t>& claimed,
                           std::size_t below, const std::string& where) {
    std::string missing;
    for (const std::size_t left : claimed)
        if (left < below && found.count(left) == 0) missing += " " + std::to_string(left);
    EXPECT_TRUE(missing.empty()) << where << ": never left" << missing;
}

// The page buffer's ends. The sweep writes pages that cross 10^9 and reads
// from the sizes of their writes how much room each buffer had left and
// what came next: a block, a single row or the epilogue. Its pages leave
// every leftover that leftover() can give (claimed(): all of them where a
// buffer holds a whole period of c), in the first buffer, which holds the
// prologue, and in the second (every later one starts empty like it); those
// that leave less than a row, or than the epilogue, are cut four rows
// later, or there. The end of the test checks that each leftover claimed
// was left. A writer that gives a piece more room than is left puts it past
// the buffer's end: the write is larger than the buffer, which fails the
// stand-in, and the sanitizer build stops at the first byte past.
TEST(PageBufferEnds, EveryLeftoverInTheFirstAndLaterBuffersAndBeforeTheEpilogue) {
    // leftover() counts in blocks of nine and of ten digits, laid from First.
    ASSERT_TRUE(layout::has_blocks(9) && layout::has_blocks(10))
        << "the sweep's pages are worked out for blocks of nine and of ten digits, which the "
           "tests' model of the engine's layout (tests/page_layout.h) no longer lays";
    const EndsSought buffers[] = {kFirstBuffer, kSecondBuffer};
    std::uint64_t lowest = kTenDigits;
    std::uint64_t highest_last = 0;
    std::uint64_t offsets = 0;
    for (const EndsSought& sought : buffers) {
        const Sweep sweep = sweep_for(sought);
        lowest = std::min(lowest, first_for(sought, sweep.end_c - 1, 0));
        // Every page ends below the one for c = 0 and k = 20.
        highest_last = std::max(
            highest_last, first_for(sought, 0, kCellsPerRow) + kCellsPerRow * rows_for(sought, 0));
        offsets = std::max(offsets, sweep.end_k);
    }
    // The rows for every page of the sweep whose First leaves the same
    // remainder modulo 20, formatted once.
    std::vector<RowsText> references;
    for (std::uint64_t k = 0; k < offsets; ++k)
        references.emplace_back(lowest + k, (highest_last - lowest) / kCellsPerRow + 1);

    Leftovers found;
    for (const EndsSought& sought : buffers) {
        const Sweep sweep = sweep_for(sought);
        for (std::uint64_t c = sought.lowest_c; c < sweep.end_c; ++c) {
            for (std::uint64_t k = 0; k < sweep.end_k; ++k) {
                const std::size_t expected = leftover(sought, c, k);
                if (expected == SIZE_MAX) continue;  // the buffer cannot hold its rows
                const std::uint64_t first = first_for(sought, c, k);
                const RowsText& reference = references[k];
                const std::vector<BufferEnd> ends =
                    sweep_page(reference, first, rows_for(sought, c), found);
                if (HasFailure()) return;
                const bool as_sought = ends.size() > sought.buffer &&
                                       ends[sought.buffer].left == expected &&
                                       (sought.buffer == 0 ||
                                        ends[sought.buffer - 1].rows_before == sought.rows_before);
                if (!as_sought) {
                    ADD_FAILURE() << "First " << first << ": buffer " << sought.buffer + 1
                                  << " does not start after " << sought.rows_before
                                  << " rows and end " << expected << " bytes short";
                    return;
                }
                const BufferEnd& end = ends[sought.buffer];
                if (end.left < kMaxRowBytes)
                    sweep_page(reference, first, end.rows_before + layout::kBlockRows - 1, found);
                if (end.left < kPageEpilogue.size())
                    sweep_page(reference, first, end.rows_before, found);
                if (HasFailure()) return;
            }
        }
    }

    for (const EndsSought& sought : buffers) {
        const bool later = sought.buffer > 0;
        const std::string buffer = later ? "a later buffer" : "the first buffer";
        const std::set<std::size_t> leftovers = claimed(sought);
        if (sweep_for(sought).whole_period) {
            EXPECT_EQ(leftovers.size(), TableRows::kLargestPiece)
                << buffer << ": a whole period of c leaves out a leftover";
        }
        expect_every_leftover(found.before_rows[later][0], leftovers, TableRows::kLargestPiece,
                              buffer + ", before a block");
        expect_every_leftover(found.before_rows[later][1], leftovers, kMaxRowBytes,
                              buffer + ", before a single row");
        expect_every_leftover(found.before_epilogue[later], leftovers, kPageEpilogue.size(),
                              buffer + ", the epilogue to come alone");
    }
}

struct Page {
    const char* name;
    std::uint32_t first;
    std::uint32_t last;
    // The rows end so near the end of a buffer that the epilogue does not
    // fit beside them and goes out in a write of its own.
    bool epilogue_alone;
    // Why there is no such page at this buffer size; null if there is.
    const char* missing = nullptr;
};

void PrintTo(const Page& page, std::ostream* os) {
    *os << page.name << ", First " << page.first << ", Last " << page.last;
}

class PageFileFailures : public testing::TestWithParam<Page> {};

// Each write fails in turn, then each with the close as well, and the close
// alone: the writer must stop at the failed write, close the file once,
// report the failure and leave a prefix of the page. The clean run first
// checks the page, and that it has the shape the case is named for.
TEST_P(PageFileFailures, EveryWriteAndTheCloseFailingInTurn) {
    const Page page = GetParam();
    if (page.missing != nullptr) GTEST_SKIP() << page.missing;
    const std::string expected = reference_page(page.first, page.last);

    FailingPageFile clean(0, false, expected.size());
    ASSERT_EQ(write_page_to(clean, page.first, page.last), PageOutcome::written);
    expect_same_page(clean.kept, expected);
    EXPECT_EQ(clean.closes, 1);
    ASSERT_GE(clean.writes, 2) << "a page of one write shows little";
    EXPECT_EQ(clean.write_sizes.back() == fixture::epilogue.size(), page.epilogue_alone)
        << "the page no longer has the shape the case is named for";

    for (const bool failing_close : {false, true}) {
        for (int failing_write = 0; failing_write <= clean.writes; ++failing_write) {
            if (failing_write == 0 && !failing_close) continue;  // the clean run above
            SCOPED_TRACE("write " + std::to_string(failing_write) + " of " +
                         std::to_string(clean.writes) + " failing" +
                         (failing_close ? ", and the close" : ""));
            FailingPageFile file(failing_write, failing_close, expected.size());
            EXPECT_EQ(write_page_to(file, page.first, page.last),
                      PageOutcome::not_completely_written);
            EXPECT_EQ(file.closes, 1);
            // A writer that goes on after a failed write makes more attempts.
            EXPECT_EQ(file.writes, failing_write == 0 ? clean.writes : failing_write);
            expect_prefix_of(file.kept, expected);
        }
    }
}

// A page whose rows end so near the end of the first buffer that the
// epilogue does not fit beside them: the first c and k whose rows stop
// short of that buffer's end by less than the epilogue, with the page cut
// there. Some buffer sizes the tool would work with leave no such page
// among these: the case is then skipped, saying so.
Page epilogue_alone() {
    for (std::uint64_t c = kFirstBuffer.lowest_c; holds(kFirstBuffer, c); ++c) {
        for (std::uint64_t k = 0; k < kCellsPerRow; ++k) {
            const std::size_t left = leftover(kFirstBuffer, c, k);
            if (left >= kPageEpilogue.size()) continue;
            const std::uint64_t ten_digit_rows =
                (kFirstRoom - kNineDigitRow * c - k - left) / kMaxRowBytes;
            const std::uint64_t first = first_for(kFirstBuffer, c, k);
            return {"EpilogueAlone", static_cast<std::uint32_t>(first),
                    static_cast<std::uint32_t>(first + kCellsPerRow * (c + ten_digit_rows)), true};
        }
    }
    return {"EpilogueAlone", 0, 0, true,
            "no page of the buffer-end sweep's leaves less room than the epilogue after its "
            "rows in a buffer of this size: the case of an epilogue written alone is left out"};
}

INSTANTIATE_TEST_SUITE_P(Pages, PageFileFailures,
                         testing::Values(Page{"SeveralBuffers", 0, 200000, false},
                                         epilogue_alone()),
                         [](const testing::TestParamInfo<Page>& info) { return info.param.name; });

}  // namespace
