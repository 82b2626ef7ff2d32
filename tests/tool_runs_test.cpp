// Every run of the built tool, in one table: what stands at tavu.html
// before the run, the arguments, the exit status or signal, standard output
// and standard error byte for byte, and what tavu.html holds afterwards.
// Standard error must stay empty in every row: every message goes to
// standard output. Everything that needs a real process is here and
// nowhere else; the rules behind the pages are tested in-process.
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
    enum Kind { fixture, untouched, none, prefix } kind;
    const std::string* bytes = nullptr;  // for fixture
    // For prefix: the beginning of the page for First 0 and this Last, of
    // exactly `size` bytes, or of at least `size` bytes and short of the
    // whole page when `at_least`.
    std::uint64_t last = 0;
    std::uint64_t size = 0;
    bool at_least = false;
};

Page written(const std::string& bytes) { return {Page::fixture, &bytes}; }
const Page kUntouched{Page::untouched};
const Page kNone{Page::none};

// How the run ends.
struct Ending {
    bool by_signal;
    int number;  // exit status or signal
};
Ending exit_status(int status) { return {false, status}; }

constexpr std::uint64_t kInterruptAfter = std::uint64_t{1} << 20;

struct Row {
    const char* name;
    std::vector<std::string> args;
    Before before;
    Ending ending;
    std::optional<std::string> out;  // none when standard output is not a file
    std::string err;
    Page page;
    // Rarer settings.
    Output output = Output::captured;
    std::uint64_t max_file_bytes = kMaxTestFileBytes;
    bool interrupt = false;  // SIGINT once the page holds kInterruptAfter bytes
    bool empty_argv = false;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// One row a run, its fields in the order of Row, laid out by hand.
// clang-format off
const std::vector<Row> kRows = {
    // name, arguments, before the run, ending, standard output, standard error, page
    {"no arguments", {}, Before::older_page, exit_status(1), kUsage, "", kUntouched},
    {"First alone", {"0"}, Before::nothing, exit_status(1), kUsage, "", kNone},
    // execve with no argument vector: argc is 0 (or 1, where the kernel
    // supplies an empty argv[0]).
    {"empty argument vector", {}, Before::nothing, exit_status(1), kUsage, "", kNone,
     Output::captured, kMaxTestFileBytes, false, true},
    {"worked example", {"0", "20"}, Before::nothing, exit_status(0), "", "",
     written(fixture::page_0_20)},
    {"arguments after the second are ignored", {"5", "30", "7", "--help"}, Before::nothing,
     exit_status(0), "", "", written(fixture::page_5_30)},
    // -5 is 4294967291, not below 100: no rows.
    {"signs and blanks", {"-5", " \t+100abc"}, Before::nothing, exit_status(0), "", "",
     written(fixture::page_no_rows)},
    {"an older, larger page is replaced", {"10", "11"}, Before::older_page, exit_status(0), "", "",
     written(fixture::page_10_11)},

    {"a folder in the way", {"0", "20"}, Before::folder, exit_status(50), kNotCreated, "",
     kUntouched},
    {"a link into a missing folder", {"0", "20"}, Before::link_to_missing_folder, exit_status(50),
     kNotCreated, "", kNone},
    {"a read-only older page", {"0", "20"}, Before::read_only_older_page, exit_status(50),
     kNotCreated, "", kUntouched},
    {"a folder without write permission", {"0", "20"}, Before::folder_without_write_permission,
     exit_status(50), kNotCreated, "", kNone},
    {"a full disk", {"0", "20"}, Before::link_to_dev_full, exit_status(51), kNotWritten, "",
     kUntouched},
    // SIGXFSZ is ignored: the write past the limit fails instead.
    {"a file size limit cuts the page", {"0", "4294967295"}, Before::nothing, exit_status(51),
     kNotWritten, "", Page{Page::prefix, nullptr, 4294967295, 100000, false},
     Output::captured, 100000},
    // Nothing catches an interrupt: the run ends by it, and the page keeps
    // what had reached it.
    {"an interrupt", {"0", "4294967295"}, Before::nothing, {true, SIGINT}, "", "",
     Page{Page::prefix, nullptr, 4294967295, kInterruptAfter, true},
     Output::captured, kMaxTestFileBytes, true},

    // A message that cannot be shown changes neither the status nor the page.
    {"standard output closed, usage", {"0"}, Before::nothing, exit_status(1), std::nullopt, "",
     kNone, Output::closed},
    // The page file may then get descriptor 1; nothing else may write there.
    {"standard output closed, a page", {"0", "20"}, Before::nothing, exit_status(0), std::nullopt,
     "", written(fixture::page_0_20), Output::closed},
    {"standard output full", {"0", "20"}, Before::folder, exit_status(50), std::nullopt, "",
     kUntouched, Output::full},
    // SIGPIPE is ignored: the write to the pipe fails instead.
    {"standard output a pipe nobody reads", {"0", "20"}, Before::link_to_dev_full,
     exit_status(51), std::nullopt, "", kUntouched, Output::broken_pipe},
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
            case Page::prefix: {
                const std::string kept = read_file(page_path());
                if (page.at_least) {
                    EXPECT_GE(kept.size(), page.size);
                } else {
                    EXPECT_EQ(kept.size(), page.size);
                }
                // A little more of the page than was kept, and no more.
                const std::string whole = reference_page(0, page.last, kept.size());
                EXPECT_LT(kept.size(), whole.size()) << "the whole page was written";
                expect_prefix_of(kept, whole);
                return;
            }
        }
    }

    ScratchDir scratch_;
};

TEST_P(ToolRuns, EndAsTheRowSays) {
    const Row& row = GetParam();
    Launch launch;
    launch.dir = run_dir();
    launch.args = row.args;
    launch.empty_argv = row.empty_argv;
    launch.output = row.output;
    launch.max_file_bytes = row.max_file_bytes;
    launch.without_privileges = prepare(row.before);
    launch.copy_dir = scratch_.path();

    const int pid = start_tool(launch, capture_dir());
    if (row.interrupt) interrupt_once_written(pid, kInterruptAfter);
    const ToolRun result = finish_tool(pid, capture_dir());

    EXPECT_EQ(!result.exited, row.ending.by_signal) << "status or signal " << result.status;
    EXPECT_EQ(result.status, row.ending.number);
    if (row.out) {
        EXPECT_EQ(result.out, *row.out);
    }
    EXPECT_EQ(result.err, row.err);
    expect_page(row.before, row.page);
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
