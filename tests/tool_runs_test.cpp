// Runs of the built tool, in one table: the arguments, what stands at
// tavu.html before the run, the exit status or signal, standard output byte
// for byte, and what tavu.html holds afterwards. Standard error must stay
// empty in every row: every message goes to standard output. What a run
// shows is tested here, but for the failing writes and closes that
// preload_fault_test.cpp injects, and the page in a browser, under wine and
// as installed, which scripts check; the rules behind the pages are tested
// in-process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "page_fixtures.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// An older page, larger than any the table writes in full.
const std::string kOlderPage(100000, '#');

// What stands at tavu.html before the run.
enum class Before {
    nothing,
    older_page,
    folder,
    link_to_missing_folder,
    link_to_dev_full,
    read_only_older_page,             // the run is made as nobody when the tests run as root
    folder_without_write_permission,  // the run's folder itself; as nobody, too
};

// What tavu.html holds after the run.
struct Page {
    enum Kind { fixture, untouched, none, beginning } kind;
    const std::string* bytes = nullptr;  // for fixture
    // For beginning: the first `size` bytes of the page for First 0 and this
    // Last, or, when `at_least`, its first `size` bytes or more.
    std::uint64_t last = 0;
    std::size_t size = 0;
    bool at_least = false;
};

Page written(const std::string& bytes) { return {Page::fixture, &bytes}; }
Page first_bytes_of_page_to(std::uint64_t last, std::size_t size) {
    return {Page::beginning, nullptr, last, size, false};
}
Page at_least_first_bytes_of_page_to(std::uint64_t last, std::size_t size) {
    return {Page::beginning, nullptr, last, size, true};
}
const Page kUntouched{Page::untouched};
const Page kNone{Page::none};

// How the run ends.
struct Ending {
    bool by_signal;
    int number;  // exit status or signal
};

constexpr std::size_t kInterruptAfter = std::size_t{1} << 20;

// One run and what it must leave. A row names its arguments, how the run
// ends, its standard output and the page; the rest it names only where it
// differs from the usual: nothing at tavu.html before the run, standard
// output to a file, the tests' file size cap, no interrupt, an argument
// vector led by the tool's name.
struct Row {
    Row(const char* row_name, std::vector<std::string> row_args)
        : name(row_name), args(std::move(row_args)) {}

    Row& exits(int status) {
        ending = Ending{false, status};
        return *this;
    }
    Row& killed_by(int signal) {
        ending = Ending{true, signal};
        return *this;
    }
    Row& out(std::string text) {
        standard_output = std::move(text);
        return *this;
    }
    Row& leaves(Page kept) {
        page = kept;
        return *this;
    }

    Row& over(Before what_stands) {
        before = what_stands;
        return *this;
    }
    Row& standard_output_to(Output where) {
        output = where;
        return *this;
    }
    Row& limit(std::uint64_t bytes) {
        max_file_bytes = bytes;
        return *this;
    }
    Row& interrupted_once_written(std::size_t bytes) {
        interrupt_after = bytes;
        return *this;
    }
    Row& without_argument_vector() {
        empty_argv = true;
        return *this;
    }

    const char* name;
    std::vector<std::string> args;
    std::optional<Ending> ending;
    std::optional<std::string> standard_output;  // given when it goes to a file
    std::optional<Page> page;

    Before before = Before::nothing;
    Output output = Output::captured;
    std::uint64_t max_file_bytes = kMaxTestFileBytes;
    std::size_t interrupt_after = 0;  // SIGINT once the page holds this much
    bool empty_argv = false;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// A row a run: its arguments and settings, then, indented, how it ends, its
// standard output and what it leaves at tavu.html.
// clang-format off
const std::vector<Row> kRows = {
    Row("no arguments", {}).over(Before::older_page)
        .exits(1).out(kUsage).leaves(kUntouched),
    Row("First alone", {"0"})
        .exits(1).out(kUsage).leaves(kNone),
    // execve with no argument vector: argc is 0 (or 1, where the kernel
    // supplies an empty argv[0]).
    Row("empty argument vector", {}).without_argument_vector()
        .exits(1).out(kUsage).leaves(kNone),
    Row("worked example", {"0", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    Row("arguments after the second are ignored", {"5", "30", "7", "--help"})
        .exits(0).out("").leaves(written(fixture::page_5_30)),
    // 5 and 30 only if the blanks are skipped, the sign is taken and the
    // "-" counts back from 2^32: 4294967296 - 4294967266 is 30.
    Row("blanks, signs and wrap-around", {" \t+5x", "-4294967266"})
        .exits(0).out("").leaves(written(fixture::page_5_30)),
    // -5 is 4294967291, not below 100: no rows.
    Row("First not below Last", {"-5", "100"})
        .exits(0).out("").leaves(written(fixture::page_no_rows)),
    Row("an older, larger page is replaced", {"10", "11"}).over(Before::older_page)
        .exits(0).out("").leaves(written(fixture::page_10_11)),

    Row("a folder in the way", {"0", "20"}).over(Before::folder)
        .exits(50).out(kNotCreated).leaves(kUntouched),
    Row("a link into a missing folder", {"0", "20"}).over(Before::link_to_missing_folder)
        .exits(50).out(kNotCreated).leaves(kNone),
    Row("a read-only older page", {"0", "20"}).over(Before::read_only_older_page)
        .exits(50).out(kNotCreated).leaves(kUntouched),
    Row("a folder without write permission", {"0", "20"})
        .over(Before::folder_without_write_permission)
        .exits(50).out(kNotCreated).leaves(kNone),
    Row("a full disk", {"0", "20"}).over(Before::link_to_dev_full)
        .exits(51).out(kNotWritten).leaves(kUntouched),
    // SIGXFSZ is ignored: the write past the limit fails instead.
    Row("a file size limit cuts the page", {"0", "4294967295"}).limit(100000)
        .exits(51).out(kNotWritten).leaves(first_bytes_of_page_to(4294967295, 100000)),
    // Nothing catches an interrupt: the run ends by it, and the page keeps
    // what had reached it.
    Row("an interrupt", {"0", "4294967295"}).interrupted_once_written(kInterruptAfter)
        .killed_by(SIGINT).out("")
        .leaves(at_least_first_bytes_of_page_to(4294967295, kInterruptAfter)),

    // A message that cannot be shown changes neither the status nor the page.
    Row("standard output closed, usage", {"0"}).standard_output_to(Output::closed)
        .exits(1).leaves(kNone),
    // The page file may then get descriptor 1; nothing else may write there.
    Row("standard output closed, a page", {"0", "20"}).standard_output_to(Output::closed)
        .exits(0).leaves(written(fixture::page_0_20)),
    Row("standard output full", {"0", "20"}).over(Before::folder)
        .standard_output_to(Output::full)
        .exits(50).leaves(kUntouched),
    // SIGPIPE is ignored: the write to the pipe fails instead.
    Row("standard output a pipe nobody reads", {"0", "20"}).over(Before::link_to_dev_full)
        .standard_output_to(Output::broken_pipe)
        .exits(51).leaves(kUntouched),
};
// clang-format on

class ToolRuns : public testing::TestWithParam<Row> {
  protected:
    void SetUp() override {
        // Open to all, so that nobody can reach the run's folder.
        fs::permissions(scratch_.path(), fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
        fs::create_directory(run_dir());
        fs::create_directory(capture_dir());
    }

    std::string run_dir() const { return scratch_.path() + "/run"; }
    std::string capture_dir() const { return scratch_.path() + "/captured"; }
    std::string page_path() const { return run_dir() + "/tavu.html"; }

    // Returns whether the run must be made as nobody.
    bool prepare(Before before) const {
        const auto read_only = fs::perms::owner_read | fs::perms::owner_exec |
                               fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
        switch (before) {
            case Before::nothing:
                return false;
            case Before::older_page:
                write_file(page_path(), kOlderPage);
                return false;
            case Before::folder:
                fs::create_directory(page_path());
                return false;
            case Before::link_to_missing_folder:
                fs::create_symlink(run_dir() + "/missing/tavu.html", page_path());
                return false;
            case Before::link_to_dev_full:
                fs::create_symlink("/dev/full", page_path());
                return false;
            case Before::read_only_older_page:
                write_file(page_path(), kOlderPage);
                fs::permissions(page_path(), fs::perms::owner_read | fs::perms::group_read |
                                                 fs::perms::others_read);
                return true;
            case Before::folder_without_write_permission:
                fs::permissions(run_dir(), read_only);
                return true;
        }
        return false;
    }

    // Waits until the page holds `bytes` bytes (20 s at most), then sends
    // SIGINT.
    void interrupt_once_written(int pid, std::uint64_t bytes) const {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            std::error_code missing;
            const auto size = fs::file_size(page_path(), missing);
            if ((!missing && size >= bytes) || std::chrono::steady_clock::now() > give_up) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(kill(pid, SIGINT), 0);
    }

    void expect_page(Before before, const Page& page) const {
        const fs::file_status status = fs::symlink_status(page_path());
        switch (page.kind) {
            case Page::fixture:
                expect_same_page(read_file(page_path()), *page.bytes);
                return;
            case Page::none:
                EXPECT_FALSE(fs::exists(page_path())) << "a page was made";
                return;
            case Page::untouched:
                if (before == Before::folder) {
                    EXPECT_TRUE(fs::is_directory(status) && fs::is_empty(page_path()));
                } else if (before == Before::link_to_dev_full) {
                    EXPECT_EQ(fs::read_symlink(page_path()), "/dev/full");
                } else {
                    EXPECT_EQ(read_file(page_path()), kOlderPage);
                }
                return;
            case Page::beginning: {
                const std::string kept = read_file(page_path());
                if (page.at_least) {
                    EXPECT_GE(kept.size(), page.size);
                    expect_prefix_of(kept, reference_page(0, page.last, kept.size()));
                } else {
                    expect_same_page(kept,
                                     reference_page(0, page.last, page.size).substr(0, page.size));
                }
                return;
            }
        }
    }

    ScratchDir scratch_;
};

TEST_P(ToolRuns, EndAsTheRowSays) {
    const Row& row = GetParam();
    ASSERT_TRUE(row.ending && row.page) << "the row must say how the run ends and what it leaves";
    ASSERT_EQ(row.standard_output.has_value(), row.output == Output::captured)
        << "the row must give standard output exactly when it goes to a file";
    Launch launch;
    launch.dir = run_dir();
    launch.args = row.args;
    launch.empty_argv = row.empty_argv;
    launch.output = row.output;
    launch.max_file_bytes = row.max_file_bytes;
    launch.without_privileges = prepare(row.before);
    launch.copy_dir = scratch_.path();

    const int pid = start_tool(launch, capture_dir());
    if (row.interrupt_after != 0) interrupt_once_written(pid, row.interrupt_after);
    const ToolRun result = finish_tool(pid, capture_dir());

    EXPECT_EQ(!result.exited, row.ending->by_signal) << "status or signal " << result.status;
    EXPECT_EQ(result.status, row.ending->number);
    if (row.standard_output) {
        EXPECT_EQ(result.out, *row.standard_output);
    }
    EXPECT_EQ(result.err, "");
    expect_page(row.before, *row.page);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolRuns, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
                             }
                             return name;
                         });

}  // namespace
