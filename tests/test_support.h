#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "page_text.h"

// No file a test writes, or a tool it starts writes, may grow past this: a
// build whose row loop never ends then fails its tests instead of filling
// the disk. No test's page comes near it.
inline constexpr std::uint64_t kMaxTestFileBytes = std::uint64_t{256} << 20;

// What the tool writes to standard output, written out byte for byte.
inline const std::string kUsage =
    "usage: html_tavu First Last\r\n"
    "  Generate Entity list of HTML, from First to Last\r\n"
    "  Output File is \"tavu.html\"\r\n"
    "    First = unsigned long\r\n"
    "    Last = unsigned long\r\n";  // 164 bytes
// "The file cannot be opened", Shift_JIS, no line end: 28 bytes.
inline const std::string kNotCreated =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1";
// "The file cannot be written", Shift_JIS, no line end: 24 bytes.
inline const std::string kNotWritten =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9"
    "\x82\xF1";

// A fresh empty folder that becomes the current working directory for the
// lifetime of the object; the previous one is restored and the folder
// removed afterwards.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

std::string read_file(const std::string& name);
void write_file(const std::string& name, const std::string& bytes);

// The page for `first` and `last` as the rules give it: the written-out
// prologue and epilogue around rows made one by one by format_row. Checked
// against the written-out pages, it stands in for pages too large to write
// out. It stops growing once it passes `max_bytes`.
std::string reference_page(std::uint64_t first, std::uint64_t last,
                           std::size_t max_bytes = static_cast<std::size_t>(kMaxTestFileBytes));

inline std::uint64_t power_of_ten(std::size_t exponent) {
    std::uint64_t power = 1;
    while (exponent-- > 0) power *= 10;
    return power;
}

// The rows from `first`, `rows` of them, made one by one by format_row and
// set one after another, with the offset where each starts.
class RowsText {
  public:
    RowsText(std::uint64_t first, std::uint64_t rows);

    const std::string& text() const { return text_; }
    // Where row `index` starts; the offset after the last row is the end of
    // the text.
    std::size_t offset(std::size_t index) const { return starts_.at(index); }
    // The index of the row that starts at `row_start`.
    std::size_t index_of(std::uint64_t row_start) const {
        return static_cast<std::size_t>((row_start - first_) / kCellsPerRow);
    }
    // The index of the row that starts at `offset` (the number of rows at
    // the end of the text); SIZE_MAX where no row starts.
    std::size_t row_at(std::size_t offset) const;

  private:
    std::uint64_t first_;
    std::string text_;
    std::vector<std::size_t> starts_;
};

// Compares two pages and, when they differ, reports their sizes and the
// first difference rather than printing pages of many megabytes.
void expect_same_page(const std::string& actual, const std::string& expected);
// Passes when `kept` is the beginning of `page`, reported the same way.
void expect_prefix_of(const std::string& kept, const std::string& page);

// Where the tool's standard output goes.
enum class Output {
    captured,     // a file, read back into ToolRun::out
    closed,       // no standard output at all
    full,         // /dev/full: every write fails
    broken_pipe,  // a pipe with no reader
};

// The user that root becomes for a run without privileges.
inline constexpr unsigned kNobody = 65534;

// One run of the built tool.
struct Launch {
    std::string dir;  // the folder it runs in
    std::vector<std::string> args;
    bool empty_argv = false;  // no argument vector at all, not even argv[0]
    Output output = Output::captured;
    std::uint64_t max_file_bytes = kMaxTestFileBytes;  // RLIMIT_FSIZE
    unsigned umask = 022;
    // When the tests run as root, who may write anywhere, run as the user
    // nobody. The child enters `dir` and opens the tool before it gives up
    // root, so neither needs to be reachable by nobody through the folders
    // above them (a private TMPDIR); `dir` itself must be open to nobody.
    bool without_privileges = false;
    std::vector<std::string> environment;  // "NAME=value" entries to add
};

// Why runs without privileges cannot be made here, or an empty text when
// they can, or when the tests do not run as root and so need not give it
// up. Root may lack the power to give a file to nobody or to become nobody,
// as in a user namespace that does not map its uid.
std::string why_nobody_cannot_run();

// What a finished run left: how it ended and what it wrote to standard
// output (when captured) and standard error (always captured).
struct ToolRun {
    bool exited = false;  // false when it ended by a signal
    int status = -1;      // exit status, or the signal number
    std::string out;
    std::string err;
};

// Starts the tool; its standard output and error are kept in `capture_dir`,
// apart from the folder it runs in. Returns its process id once the tool is
// running. Throws, saying which step failed, when the child could not set
// up the run or start the tool: that is never taken for an exit status of
// the tool's.
int start_tool(const Launch& launch, const std::string& capture_dir);
// Waits for a tool started with `capture_dir` and collects what it left.
ToolRun finish_tool(int pid, const std::string& capture_dir);
ToolRun run_tool(const Launch& launch, const std::string& capture_dir);

// How many writes the page writer makes of the page for `first` and
// `last`, counted in a stand-in page file that keeps nothing.
int page_writes(std::uint32_t first, std::uint32_t last);
