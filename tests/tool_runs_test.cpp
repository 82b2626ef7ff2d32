// Runs of the built tool, in one table: the arguments, what stands at
// tavu.html before the run, the exit status or signal, standard output byte
// for byte, and what tavu.html holds afterwards, with its mode and links
// where the row is about them. Standard error must stay empty in every row:
// every message goes to standard output. What a run shows is tested here,
// but for the failing writes and closes that preload_fault_test.cpp
// injects, and the page in a browser, under wine and
// as installed, which scripts check; the rules behind the pages are tested
// in-process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <ios>
#include <optional>
#include <ostream>
#include <stdexcept>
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
    link_to_dev_null,
    // An older page of mode 0604 with a second name outside the run's
    // folder: a page written in place keeps both, a page made anew has one
    // name and the umask's mode.
    linked_older_page,
    // When the tests run as root, the next two runs are made as nobody, in
    // a folder nobody owns, as a user's own folder would be.
    read_only_older_page,             // owned by nobody too
    folder_without_write_permission,  // the run's folder itself
};

// The rows that, when the tests run as root, are made as nobody.
bool made_as_nobody(Before before) {
    return before == Before::read_only_older_page ||
           before == Before::folder_without_write_permission;
}

// What tavu.html holds after the run.
struct Page {
    enum Kind { fixture, reference, untouched, none, beginning } kind;
    const std::string* bytes = nullptr;  // for fixture
    // For reference: the page for `first` and `last`, as reference_page
    // makes it. For beginning: the first `size` bytes of the page for First
    // 0 and this Last, or, when `at_least`, its first `size` bytes or more.
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::size_t size = 0;
    bool at_least = false;
};

Page written(const std::string& bytes) { return {Page::fixture, &bytes}; }
// For pages no fixture writes out: the row names the bounds the arguments
// must convert to.
Page page_for(std::uint64_t first, std::uint64_t last) {
    return {Page::reference, nullptr, first, last};
}
Page first_bytes_of_page_to(std::uint64_t last, std::size_t size) {
    return {Page::beginning, nullptr, 0, last, size, false};
}
Page at_least_first_bytes_of_page_to(std::uint64_t last, std::size_t size) {
    return {Page::beginning, nullptr, 0, last, size, true};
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
// output to a file, the tests' file size cap, umask 022, no signal sent, an
// argument vector led by the tool's name; and the page's mode and number of
// links only where the row is about them.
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
    Row& mode(unsigned bits) {
        page_mode = bits;
        return *this;
    }
    Row& links(std::uintmax_t count) {
        page_links = count;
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
    Row& under_umask(unsigned bits) {
        umask = bits;
        return *this;
    }
    Row& sent_once_written(int signal, std::size_t bytes) {
        signal_sent = signal;
        signal_after = bytes;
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
    std::optional<unsigned> page_mode;
    std::optional<std::uintmax_t> page_links;

    Before before = Before::nothing;
    Output output = Output::captured;
    std::uint64_t max_file_bytes = kMaxTestFileBytes;
    unsigned umask = 022;
    int signal_sent = 0;
    std::size_t signal_after = 0;  // sent once the page holds this much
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

    // How the arguments convert. Each row's page holds only if the tool
    // converts both as the man page says; the comments name what a likely
    // slip would give instead.
    // 5 and 30 only if the blanks are skipped, the sign is taken and the
    // "-" counts back from 2^32: 4294967296 - 4294967266 is 30.
    Row("blanks, signs and wrap-around", {" \t+5x", "-4294967266"})
        .exits(0).out("").leaves(written(fixture::page_5_30)),
    // -5 is 4294967291, not below 100: no rows.
    Row("First not below Last", {"-5", "100"})
        .exits(0).out("").leaves(written(fixture::page_no_rows)),
    // An empty or blank argument is a number like any other, 0, and is not
    // taken as missing. The next argument lies right after it in memory: a
    // conversion that read on past an argument's end would take its digits
    // (First 20: no rows; Last 20: a row).
    Row("First empty", {"", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    Row("First blank", {" ", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    Row("First all six blanks", {"\t\n\v\f\r ", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    Row("Last empty", {"0", "", "20"})
        .exits(0).out("").leaves(written(fixture::page_no_rows)),
    Row("Last blank", {"0", "\t \n", "20"})
        .exits(0).out("").leaves(written(fixture::page_no_rows)),
    // A no-break space (0xA0) is no blank: First is 0, not 5.
    Row("a no-break space is no blank", {"\xA0" "5", "30"})
        .exits(0).out("").leaves(written(fixture::page_0_21)),
    // Texts that look like options are numbers too, with no digits: 0. The
    // man page's example: "--" is First, 0 is Last, so no rows; "--" taken
    // as the end of options would give the row for 0 to 20.
    Row("-- as First", {"--", "0", "20"})
        .exits(0).out("").leaves(written(fixture::page_no_rows)),
    Row("--help as First", {"--help", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    Row("-h as First", {"-h", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    // The man page's examples: 12abc is 12, 0x10 is 0 (not 16), 1e3 is 1
    // (not 1000), 4294967296 is 0; and +-3 and - 5 are 0 (not -3 or -5,
    // which would leave no rows).
    Row("12abc", {"12abc", "13"})
        .exits(0).out("").leaves(page_for(12, 13)),
    Row("0x10", {"0x10", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    Row("1e3", {"1e3", "21"})
        .exits(0).out("").leaves(page_for(1, 21)),
    Row("2^32", {"4294967296", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    Row("two signs, +-3", {"+-3", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    Row("a blank after the sign, - 5", {"- 5", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    // Every digit wraps the value, however many there are: a conversion
    // that saturates at 2^64 - 1 (strtoul) gives 4294967295 for 2^64 + 5,
    // and one that stops after 20 digits gives other values.
    Row("2^64 + 5", {"18446744073709551621", "30"})
        .exits(0).out("").leaves(written(fixture::page_5_30)),
    Row("2^64", {"18446744073709551616", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    // 21 digits, 0 modulo 2^32; its first 20 digits would give 2576980377.
    Row("21 digits", {"100000000002632974336", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)),
    Row("40 digits, leading zeros", {"0000000000000000000000000000000000000005", "30"})
        .exits(0).out("").leaves(written(fixture::page_5_30)),

    // The page file, as a shell's redirection treats it: a new file gets
    // mode 0666 less the umask; an existing one is emptied and written in
    // place, keeping its mode and its other names.
    Row("a new page under umask 022", {"0", "20"})
        .exits(0).out("").leaves(written(fixture::page_0_20)).mode(0644).links(1),
    Row("a new page under umask 000", {"0", "20"}).under_umask(0)
        .exits(0).out("").leaves(written(fixture::page_0_20)).mode(0666),
    Row("a new page under umask 027", {"0", "20"}).under_umask(027)
        .exits(0).out("").leaves(written(fixture::page_0_20)).mode(0640),
    Row("an older, larger page is replaced", {"10", "11"}).over(Before::older_page)
        .exits(0).out("").leaves(written(fixture::page_10_11)),
    Row("an older page is written in place", {"0", "20"}).over(Before::linked_older_page)
        .exits(0).out("").leaves(written(fixture::page_0_20)).mode(0604).links(2),
    // The benchmarks write their pages this way.
    Row("a link to /dev/null", {"0", "20"}).over(Before::link_to_dev_null)
        .exits(0).out("").leaves(kUntouched),

    Row("a folder in the way", {"0", "20"}).over(Before::folder)
        .exits(50).out(kNotCreated).leaves(kUntouched),
    Row("a link into a missing folder", {"0", "20"}).over(Before::link_to_missing_folder)
        .exits(50).out(kNotCreated).leaves(kNone),
    // The user may remove the page (the folder is theirs) but the tool must
    // not: it is to write the file, and cannot.
    Row("a read-only older page", {"0", "20"}).over(Before::read_only_older_page)
        .exits(50).out(kNotCreated).leaves(kUntouched).mode(0444).links(1),
    Row("a folder without write permission", {"0", "20"})
        .over(Before::folder_without_write_permission)
        .exits(50).out(kNotCreated).leaves(kNone),
    Row("a full disk", {"0", "20"}).over(Before::link_to_dev_full)
        .exits(51).out(kNotWritten).leaves(kUntouched),
    // SIGXFSZ is ignored: the write past the limit fails instead. The man
    // page's slip: -1 is 4294967295.
    Row("a file size limit cuts the page", {"0", "-1"}).limit(100000)
        .exits(51).out(kNotWritten).leaves(first_bytes_of_page_to(4294967295, 100000)),
    // Nothing catches a signal: the run ends by it, and the page keeps what
    // had reached it.
    Row("an interrupt", {"0", "4294967295"}).sent_once_written(SIGINT, kInterruptAfter)
        .killed_by(SIGINT).out("")
        .leaves(at_least_first_bytes_of_page_to(4294967295, kInterruptAfter)),
    Row("a termination", {"0", "4294967295"}).sent_once_written(SIGTERM, kInterruptAfter)
        .killed_by(SIGTERM).out("")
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
    // SIGPIPE is ignored on every path: each message's write to the pipe
    // fails instead of killing the tool.
    Row("usage into a pipe nobody reads", {"0"})
        .standard_output_to(Output::broken_pipe)
        .exits(1).leaves(kNone),
    Row("not created, into a pipe nobody reads", {"0", "20"}).over(Before::folder)
        .standard_output_to(Output::broken_pipe)
        .exits(50).leaves(kUntouched),
    Row("not written, into a pipe nobody reads", {"0", "20"}).over(Before::link_to_dev_full)
        .standard_output_to(Output::broken_pipe)
        .exits(51).leaves(kUntouched),
};
// clang-format on

class ToolRuns : public testing::TestWithParam<Row> {
  protected:
    void SetUp() override {
        fs::create_directory(run_dir());
        fs::create_directory(capture_dir());
    }

    std::string run_dir() const { return scratch_.path() + "/run"; }
    std::string capture_dir() const { return scratch_.path() + "/captured"; }
    std::string page_path() const { return run_dir() + "/tavu.html"; }
    std::string other_name() const { return scratch_.path() + "/other-name.html"; }

    void prepare(Before before) const {
        const auto read_only = fs::perms::owner_read | fs::perms::owner_exec |
                               fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
        switch (before) {
            case Before::nothing:
                return;
            case Before::older_page:
                write_file(page_path(), kOlderPage);
                return;
            case Before::folder:
                fs::create_directory(page_path());
                return;
            case Before::link_to_missing_folder:
                fs::create_symlink(run_dir() + "/missing/tavu.html", page_path());
                return;
            case Before::link_to_dev_full:
                fs::create_symlink("/dev/full", page_path());
                return;
            case Before::link_to_dev_null:
                fs::create_symlink("/dev/null", page_path());
                return;
            case Before::linked_older_page:
                write_file(page_path(), kOlderPage);
                fs::permissions(page_path(), fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::others_read);
                fs::create_hard_link(page_path(), other_name());
                return;
            case Before::read_only_older_page:
                write_file(page_path(), kOlderPage);
                fs::permissions(page_path(), fs::perms::owner_read | fs::perms::group_read |
                                                 fs::perms::others_read);
                give_to_nobody(page_path());
                give_to_nobody(run_dir());
                return;
            case Before::folder_without_write_permission:
                fs::permissions(run_dir(), read_only);
                give_to_nobody(run_dir());
                return;
        }
    }

    // As root, so that the run made as nobody has a folder (and a page) of
    // its own; as anyone else, they are the user's already.
    static void give_to_nobody(const std::string& path) {
        if (geteuid() == 0 && chown(path.c_str(), kNobody, kNobody) != 0)
            throw std::runtime_error("chown " + path + " failed");
    }

    // Waits until the page holds `bytes` bytes (20 s at most), then sends
    // `signal`.
    void signal_once_written(int pid, int signal, std::uint64_t bytes) const {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            std::error_code missing;
            const auto size = fs::file_size(page_path(), missing);
            if ((!missing && size >= bytes) || std::chrono::steady_clock::now() > give_up) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(kill(pid, signal), 0);
    }

    void expect_page(Before before, const Page& page) const {
        const fs::file_status status = fs::symlink_status(page_path());
        switch (page.kind) {
            case Page::fixture:
                expect_same_page(read_file(page_path()), *page.bytes);
                return;
            case Page::reference:
                expect_same_page(read_file(page_path()), reference_page(page.first, page.last));
                return;
            case Page::none:
                EXPECT_FALSE(fs::exists(page_path())) << "a page was made";
                return;
            case Page::untouched:
                if (before == Before::folder) {
                    EXPECT_TRUE(fs::is_directory(status) && fs::is_empty(page_path()));
                } else if (before == Before::link_to_dev_full) {
                    EXPECT_EQ(fs::read_symlink(page_path()), "/dev/full");
                } else if (before == Before::link_to_dev_null) {
                    EXPECT_EQ(fs::read_symlink(page_path()), "/dev/null");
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

    void expect_mode_and_links(const Row& row) const {
        struct stat page {};
        ASSERT_EQ(lstat(page_path().c_str(), &page), 0) << "no page to check";
        if (row.page_mode) {
            EXPECT_EQ(page.st_mode & 07777U, *row.page_mode)
                << "mode 0" << std::oct << (page.st_mode & 07777U);
        }
        if (row.page_links) {
            EXPECT_EQ(page.st_nlink, *row.page_links);
        }
        if (row.before == Before::linked_older_page) {
            expect_same_page(read_file(other_name()), read_file(page_path()));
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
    launch.umask = row.umask;
    if (made_as_nobody(row.before)) {
        // A power root may lack (a user namespace): the row is skipped, not
        // failed, saying why; where root has it, the row runs as nobody.
        const std::string why = why_nobody_cannot_run();
        if (!why.empty()) GTEST_SKIP() << why;
    }
    prepare(row.before);
    launch.without_privileges = made_as_nobody(row.before);

    const int pid = start_tool(launch, capture_dir());
    if (row.signal_sent != 0) signal_once_written(pid, row.signal_sent, row.signal_after);
    const ToolRun result = finish_tool(pid, capture_dir());

    EXPECT_EQ(!result.exited, row.ending->by_signal) << "status or signal " << result.status;
    EXPECT_EQ(result.status, row.ending->number);
    if (row.standard_output) {
        EXPECT_EQ(result.out, *row.standard_output);
    }
    EXPECT_EQ(result.err, "");
    expect_page(row.before, *row.page);
    if (row.page_mode || row.page_links) expect_mode_and_links(row);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolRuns, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
                             }
                             return name;
                         });

// A run that could not be set up is the test's own failure, never a status
// of the tool's: start_tool says which step failed instead of returning a
// process whose status 127 would pass for the tool's.
TEST(StartTool, SaysWhyTheToolNeverStarted) {
    ScratchDir scratch;
    Launch launch;
    launch.dir = scratch.path() + "/missing";
    launch.args = {"0", "20"};
    try {
        const int pid = start_tool(launch, scratch.path());
        static_cast<void>(finish_tool(pid, scratch.path()));
        ADD_FAILURE() << "the tool started in a missing folder";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the tool never started: chdir: No such file or directory");
    }
}

}  // namespace
