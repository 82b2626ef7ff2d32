// Structural fuzzing of the page writer: First and Last come from the input
// (kept a few hundred rows apart at most), the page is written to a file in
// a scratch folder and read back, and its structure is checked piece by
// piece against the written-out prologue and epilogue and the rules of a
// row. Any departure aborts. Files are capped at 16 MiB, far above any page
// it asks for, so a writer that never stops fails instead of filling the
// disk. It counts the pages that reach what the row engine does beyond
// formatting rows one by one (reach.h), by what the engine did for the same
// range (its tally): blocks stepped from the block before, blocks of two
// stems among them, steps whose stem carries, and single rows put right
// after a block.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "../page_fixtures.h"
#include "page_writer.h"
#include "reach.h"
#include "table_rows.h"

namespace reach {
Case cases[] = {{"stepped_blocks", 0},
                {"stepped_blocks_of_two_stems", 0},
                {"steps_that_carry", 0},
                {"rows_after_a_block", 0}};
const std::size_t case_count = sizeof cases / sizeof cases[0];
}  // namespace reach

namespace {

// Counts what the page reaches, from what the engine does for its range.
// The choice of block or row, and of stepping, depends on the range alone,
// not on the room a fill is given, so this engine does what the page
// writer's does.
void count_reach(std::uint32_t first, std::uint32_t last) {
    TableRows rows(first, last);
    static char room[TableRows::kLargestPiece];
    while (!rows.done()) rows.fill(room, sizeof room);
    const TableRows::Tally& tally = rows.tally();
    std::uint64_t carried = 0;
    for (std::size_t changed = 2; changed < tally.stems_by_digits_changed.size(); ++changed)
        carried += tally.stems_by_digits_changed[changed];
    if (tally.blocks_stepped != 0) ++reach::cases[0].count;
    if (tally.steps_of_two_stems != 0) ++reach::cases[1].count;
    if (carried != 0) ++reach::cases[2].count;
    if (tally.rows_after_a_block != 0) ++reach::cases[3].count;
}

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "page check failed: %s\n", what);
        std::abort();
    }
}

// Walks through the page, checking each piece in turn.
class Reader {
  public:
    explicit Reader(std::string text) : text_(std::move(text)) {}

    bool at(const char* literal) const {
        return text_.compare(pos_, std::strlen(literal), literal) == 0;
    }

    void expect(const char* literal, const char* what) {
        require(at(literal), what);
        pos_ += std::strlen(literal);
    }

    void expect_number(std::uint64_t value, const char* what) {
        const std::string digits = std::to_string(value);
        require(text_.compare(pos_, digits.size(), digits) == 0, what);
        pos_ += digits.size();
        require(pos_ < text_.size() && (text_[pos_] < '0' || text_[pos_] > '9'), what);
    }

    void expect_text(std::string_view text, const char* what) {
        require(text_.compare(pos_, text.size(), text) == 0, what);
        pos_ += text.size();
    }

    bool at_end() const { return pos_ == text_.size(); }

  private:
    std::string text_;
    std::size_t pos_ = 0;
};

constexpr rlim_t kMaxFileBytes = rlim_t{16} << 20;

std::string read_page() {
    std::ifstream in(kPageFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

char scratch[] = "/tmp/tavu-page-fuzz-XXXXXX";

void remove_scratch() {
    std::remove(kPageFileName);
    rmdir(scratch);
}

}  // namespace

// The page goes to tavu.html in the current folder, so the fuzzer works in a
// scratch folder of its own, removed when the run ends.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A write past the cap raises SIGXFSZ, which libFuzzer reports as "file
    // size exceeded", failing the run.
    const rlimit cap{kMaxFileBytes, kMaxFileBytes};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) std::abort();
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) std::abort();
    std::atexit(remove_scratch);
    reach::print_at_exit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    std::uint32_t first = 0;
    std::int16_t span = 0;
    std::memcpy(&first, data, sizeof first);
    std::memcpy(&span, data + sizeof first, sizeof span);
    // Last lies within about 200 rows of First, either way, and inside the
    // 32-bit range, so every page stays small.
    const std::int64_t near = std::int64_t{first} + span / 8;
    const auto last = static_cast<std::uint32_t>(std::clamp<std::int64_t>(near, 0, 4294967295));

    count_reach(first, last);
    require(write_page(first, last) == PageOutcome::written, "page written");
    Reader page(read_page());
    page.expect_text(fixture::prologue, "prologue");
    // The rows are read for the row starts the rules give: a page with fewer
    // rows fails at a row start, one with more at the epilogue.
    for (std::uint64_t start = first; start < last; start += 20) {
        page.expect("<TR ALIGN=\"right\"><TD>", "row start");
        page.expect_number(start, "row label");
        page.expect("</TD>", "row label end");
        int breaks = 0;
        for (std::uint64_t value = start; value < start + 20; ++value) {
            page.expect("<TD>&#", "cell start");
            page.expect_number(value, "cell value");
            page.expect(";</TD>", "cell end");
            if (page.at("\r\n    ")) {
                require(value % 20 == 9, "break after the value with remainder 9");
                page.expect("\r\n    ", "break");
                ++breaks;
            }
        }
        require(breaks == 1, "one break per row");
        page.expect("</TR>\r\n", "row end");
    }
    page.expect_text(fixture::epilogue, "epilogue");
    require(page.at_end(), "nothing after the epilogue");
    return 0;
}
