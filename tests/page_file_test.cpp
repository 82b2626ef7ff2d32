// The page writer against a stand-in page file: at every room a buffer can
// have left when it is written out, no write is larger than the page buffer
// and the bytes are the reference's; and whichever write fails, the writer
// stops there, always closes the file once, keeps a prefix of the page, and
// reports the failure; a failed close is reported too.
#include "page_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
// an unsound size fails the test. It also fails, and stops keeping, once it holds more than
// `max_bytes`: a writer that never stops then ends instead of taking all
// the memory.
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

// The page buffer's ends: every room a buffer can have left when it is
// written out. A buffer is written out when the next piece asks for more
// room than is left: a five-row block for kLargestPiece bytes, a single row
// for kMaxRowBytes, the epilogue for its 39. The next piece is a block when
// five rows or more are to come and their hundred numbers have one count of
// digits; otherwise it is a single row: one of the last rows of a range, or
// a row near a power of ten. So a buffer can end with 0 to kLargestPiece - 1
// bytes left before a block, 0 to kMaxRowBytes - 1 before a single row, and
// 0 to 38 before the epilogue alone; in the first buffer, which holds the
// prologue too, and in later ones. The sweep reaches every one of these, and
// checks that it did. The single rows it ends before are always a range's
// last rows: no buffer of it ends before one of the rows around 10^9 (the
// fill sweep in table_rows_test gives those rows every room instead). A
// writer that tells the rows or the epilogue of even one byte more room than
// a buffer has then puts a piece past its end at one of them (at the
// leftover one byte short of a ten-digit block, row or of the epilogue): the
// write that follows is larger than the buffer, and AddressSanitizer stops
// the sanitizer build at the first byte past it.
//
// The second buffer stands for every later one. The writer keeps nothing
// from one buffer to the next: each later buffer starts empty, with the
// whole page buffer as its room, whether it is the second or the
// thousandth. What it is left with at its end therefore depends only on the
// pieces that come, and those the sweep varies.
//
// Rows of d digits take 280 + 21d bytes, so a page of one digit count leaves
// few of these (ten-digit blocks always leave 2444 in a later buffer). The
// sweep mixes the three row sizes around 10^9: 469 bytes below it, 490 from
// it on, and 469 + m for the row across it with m ten-digit values. With c
// rows starting below 10^9, First = 10^9 - 20c + k, the rows up to a buffer
// end among the ten-digit blocks take 490n - 21c + k bytes, where n, the
// rows so far, is c plus a multiple of five; so the leftover is a constant
// - 469c - k modulo 2450, five times 490. As c runs over 350 values in a
// row, 469c modulo 2450 takes every multiple of 7 once (469 = 7 * 67, 2450
// = 7 * 350, and 67 and 350 have no common factor), and k from 0 to 6 fills
// in between: 2,450 Firsts, each leftover once. For the first buffer c runs
// from 1; for the second, 555 nine-digit rows (111 blocks) fill the first
// and c runs from 561, so that the second starts at least 100 values below
// 10^9, with a block. Then, for each leftover below kMaxRowBytes, a second
// page ends four rows after that buffer's end, and the rows come one by one
// from there; for each below 39, a third ends right there, before the
// epilogue.
constexpr std::uint64_t kTenDigits = 1000000000;
constexpr std::uint64_t kFirstsPerRun = 350;  // values of c
constexpr std::uint64_t kOffsets = 7;         // values of k

struct EndsSought {
    std::size_t buffer;      // 0 for the first
    std::uint64_t lowest_c;  // rows starting below 10^9, at the least
    std::uint64_t rows;      // more than reach that buffer's end
};
constexpr EndsSought kFirstBufferEnds{0, 1, 570};
constexpr EndsSought kLaterBufferEnds{1, 561, 1120};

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
            layout::is_block(first + rows_before * kCellsPerRow, first + rows * kCellsPerRow);
        found.before_rows[later][!next_is_block].insert(left);
        ends.push_back({left, rows_before});
    }
    return ends;
}

void expect_every_leftover(const std::set<std::size_t>& found, std::size_t below,
                           const std::string& where) {
    std::string missing;
    for (std::size_t left = 0; left < below; ++left)
        if (found.count(left) == 0) missing += " " + std::to_string(left);
    EXPECT_TRUE(missing.empty()) << where << ": never left" << missing;
}

TEST(PageBufferEnds, EveryLeftoverInTheFirstAndLaterBuffersAndBeforeTheEpilogue) {
    const std::uint64_t lowest =
        kTenDigits - kCellsPerRow * (kLaterBufferEnds.lowest_c + kFirstsPerRun - 1);
    std::uint64_t highest_last = 0;
    for (const EndsSought& sought : {kFirstBufferEnds, kLaterBufferEnds})
        highest_last = std::max(highest_last, kTenDigits - kCellsPerRow * sought.lowest_c +
                                                  kOffsets + kCellsPerRow * sought.rows);
    // The rows for every page of the sweep whose First leaves the same
    // remainder modulo 20, formatted once.
    std::vector<RowsText> references;
    for (std::uint64_t k = 0; k < kOffsets; ++k)
        references.emplace_back(lowest + k, (highest_last - lowest) / kCellsPerRow + 1);

    Leftovers found;
    for (const EndsSought& sought : {kFirstBufferEnds, kLaterBufferEnds}) {
        for (std::uint64_t c = sought.lowest_c; c < sought.lowest_c + kFirstsPerRun; ++c) {
            for (std::uint64_t k = 0; k < kOffsets; ++k) {
                const std::uint64_t first = kTenDigits - kCellsPerRow * c + k;
                const RowsText& reference = references[k];
                const std::vector<BufferEnd> ends =
                    sweep_page(reference, first, sought.rows, found);
                if (HasFailure()) return;
                if (ends.size() <= sought.buffer) continue;
                const BufferEnd& end = ends[sought.buffer];
                if (end.left < kMaxRowBytes)
                    sweep_page(reference, first, end.rows_before + TableRows::kBlockRows - 1,
                               found);
                if (end.left < kPageEpilogue.size())
                    sweep_page(reference, first, end.rows_before, found);
                if (HasFailure()) return;
            }
        }
    }

    for (const bool later : {false, true}) {
        const std::string buffer = later ? "a later buffer" : "the first buffer";
        expect_every_leftover(found.before_rows[later][0], TableRows::kLargestPiece,
                              buffer + ", before a block");
        expect_every_leftover(found.before_rows[later][1], kMaxRowBytes,
                              buffer + ", before a single row");
        expect_every_leftover(found.before_epilogue[later], kPageEpilogue.size(),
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
};

void PrintTo(const Page& page, std::ostream* os) { *os << page.name; }

class PageFileFailures : public testing::TestWithParam<Page> {};

TEST_P(PageFileFailures, EveryWriteAndTheCloseFailingInTurn) {
    const Page page = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Pages, PageFileFailures,
                         testing::Values(Page{"SeveralBuffers", 0, 200000, false},
                                         // Found by trying pages that cross into ten digits: the
                                         // rows' last piece leaves less room than the epilogue's
                                         // 39 bytes.
                                         Page{"EpilogueAlone", 999988969, 1000000120, true}),
                         [](const testing::TestParamInfo<Page>& info) { return info.param.name; });

}  // namespace
