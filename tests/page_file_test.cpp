// The page writer against a stand-in page file: no write is larger than
// the page buffer, for pages of every digit count; and whichever write
// fails, the writer stops there, always closes the file once, keeps a
// prefix of the page, and reports the failure; a failed close is reported
// too.
#include "page_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "page_fixtures.h"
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

// Keeps what reaches it, and fails the write numbered `failing_write`
// (counted from 1; 0 means none fails) or the close when asked. A write
// larger than the page buffer fails the test: its bytes were put past the
// buffer's end. It also fails, and stops keeping, once it holds more than
// `max_bytes`: a writer that never stops then ends instead of taking all
// the memory.
class FailingPageFile final : public PageFile {
  public:
    FailingPageFile(int failing_write, bool failing_close, std::size_t max_bytes)
        : failing_write_(failing_write), failing_close_(failing_close), max_bytes_(max_bytes) {}

    bool write(const char* bytes, std::size_t size) override {
        ++writes;
        write_sizes.push_back(size);
        if (size > kPageBufferBytes) {
            ADD_FAILURE() << "write " << writes << " of " << size << " bytes, more than the "
                          << kPageBufferBytes << " of the page buffer";
            return false;
        }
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

// The rows are told how much room the page buffer has left. Told of more,
// they may put a block or row that does not fit, past the buffer's end: the
// write that follows is then larger than the buffer, and in the sanitizer
// build AddressSanitizer stops the test at the bytes past it. Where the
// buffers end among the rows decides how much overstated room shows, so
// the pages start at every digit count from three to ten, and one ends a
// buffer where a single byte shows.
struct BufferedPage {
    std::string name;
    std::uint32_t first;
    std::uint32_t last;
    // A buffer is written out with exactly this much of it unused (0: no
    // such buffer is wanted).
    std::size_t left_unused;
};

void PrintTo(const BufferedPage& page, std::ostream* os) { *os << page.name; }

// A block of five ten-digit rows is the largest piece the rows take.
constexpr std::size_t kOneByteShortOfABlock = TableRows::kLargestPiece - 1;

std::vector<BufferedPage> buffered_pages() {
    std::vector<BufferedPage> pages;
    // From the first value of three to ten digits, 3,000 rows: 1.1 to 1.5 MB,
    // five or six buffers. The values of three and four digits all fit in the
    // first buffer, whose end those pages reach with five-digit values.
    std::uint32_t first = 100;
    for (int digits = 3; digits <= 10; ++digits, first *= 10)
        pages.push_back({"From" + std::to_string(first), first, first + 60000, 0});
    // Found by trying First just below 10^9: nine-digit rows fill the first
    // buffer up to one byte short of the ten-digit block that comes next, so
    // a single byte of overstated room lets that block in.
    pages.push_back({"OneByteShortOfABlock", 999999708, 1000011708, kOneByteShortOfABlock});
    return pages;
}

class PageBufferBounds : public testing::TestWithParam<BufferedPage> {};

TEST_P(PageBufferBounds, NoWriteIsLargerThanTheBuffer) {
    const BufferedPage& page = GetParam();
    const std::string expected = reference_page(page.first, page.last);

    FailingPageFile file(0, false, expected.size());
    EXPECT_EQ(write_page_to(file, page.first, page.last), PageOutcome::written);
    expect_same_page(file.kept, expected);
    EXPECT_GE(file.writes, 2) << "a page in one buffer never reaches the buffer's end";
    if (page.left_unused != 0) {
        const std::size_t wanted_size = kPageBufferBytes - page.left_unused;
        EXPECT_NE(std::find(file.write_sizes.begin(), file.write_sizes.end(), wanted_size),
                  file.write_sizes.end())
            << "no write of " << wanted_size << " bytes: the page no longer has the shape the case "
            << "is named for";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageBufferBounds, testing::ValuesIn(buffered_pages()),
                         [](const testing::TestParamInfo<BufferedPage>& info) {
                             return info.param.name;
                         });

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
