#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "page_file.h"
#include "page_fixtures.h"
#include "page_text.h"

namespace fs = std::filesystem;

namespace {

const rlim_t kFileSizeCap = static_cast<rlim_t>(kMaxTestFileBytes);

// Caps every file this process writes, and (by inheritance) every file a
// tool it starts writes.
class FileSizeCap : public testing::Environment {
  public:
    void SetUp() override {
        // Past the cap a write fails rather than the process being killed.
        static_cast<void>(signal(SIGXFSZ, SIG_IGN));
        const rlimit cap{kFileSizeCap, kFileSizeCap};
        if (setrlimit(RLIMIT_FSIZE, &cap) != 0) throw std::runtime_error("setrlimit failed");
    }
};

[[maybe_unused]] testing::Environment* const kFileSizeCapEnvironment =
    testing::AddGlobalTestEnvironment(new FileSizeCap);

}  // namespace

ScratchDir::ScratchDir() : previous_(fs::current_path().string()) {
    std::string pattern = (fs::temp_directory_path() / "tavu-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    // A test may have left folders without write permission behind.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string reference_page(std::uint64_t first, std::uint64_t last, std::size_t max_bytes) {
    std::string page = fixture::prologue;
    char row[kMaxRowBytes];
    for (std::uint64_t start = first; start < last && page.size() <= max_bytes; start += 20)
        page.append(row, static_cast<std::size_t>(format_row(row, start) - row));
    return page + fixture::epilogue;
}

RowsText::RowsText(std::uint64_t first, std::uint64_t rows) : first_(first) {
    char row[kMaxRowBytes];
    starts_.push_back(0);
    for (std::uint64_t start = first; start < first + rows * kCellsPerRow; start += kCellsPerRow) {
        text_.append(row, static_cast<std::size_t>(format_row(row, start) - row));
        starts_.push_back(text_.size());
    }
}

std::size_t RowsText::row_at(std::size_t offset) const {
    const auto found = std::lower_bound(starts_.begin(), starts_.end(), offset);
    if (found == starts_.end() || *found != offset) return SIZE_MAX;
    return static_cast<std::size_t>(found - starts_.begin());
}

namespace {

std::string where_pages_part(const std::string& actual, const std::string& expected) {
    const std::size_t common = std::min(actual.size(), expected.size());
    const auto parted = std::mismatch(actual.begin(), actual.begin() + common, expected.begin());
    const auto at = static_cast<std::size_t>(parted.first - actual.begin());
    const std::size_t from = at < 60 ? 0 : at - 60;
    return "page of " + std::to_string(actual.size()) + " bytes, expected " +
           std::to_string(expected.size()) + "; they part at byte " + std::to_string(at) +
           "\n  actual:   " + testing::PrintToString(actual.substr(from, 120)) +
           "\n  expected: " + testing::PrintToString(expected.substr(from, 120));
}

}  // namespace

void expect_same_page(const std::string& actual, const std::string& expected) {
    if (actual != expected) ADD_FAILURE() << where_pages_part(actual, expected);
}

void expect_prefix_of(const std::string& kept, const std::string& page) {
    if (kept.size() > page.size() || page.compare(0, kept.size(), kept) != 0)
        ADD_FAILURE() << "not a prefix: " << where_pages_part(kept, page);
}

namespace {

std::string out_path(const std::string& capture_dir) { return capture_dir + "/stdout"; }
std::string err_path(const std::string& capture_dir) { return capture_dir + "/stderr"; }

bool redirect_to_file(const std::string& path, int target) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return fd >= 0 && dup2(fd, target) >= 0 && close(fd) == 0;
}

// In the child: points standard output where the test wants it. Returns
// false if that could not be done.
bool redirect_output(Output output, const std::string& capture_dir, int pipe_writer) {
    switch (output) {
        case Output::captured:
            return redirect_to_file(out_path(capture_dir), STDOUT_FILENO);
        case Output::closed:
            return close(STDOUT_FILENO) == 0;
        case Output::full: {
            const int fd = open("/dev/full", O_WRONLY);
            return fd >= 0 && dup2(fd, STDOUT_FILENO) >= 0 && close(fd) == 0;
        }
        case Output::broken_pipe:
            return dup2(pipe_writer, STDOUT_FILENO) >= 0 && close(pipe_writer) == 0;
    }
    return false;
}

// In the child: adds "NAME=value" entries to the environment.
bool add_environment(const std::vector<std::string>& environment) {
    for (const std::string& entry : environment) {
        const auto equals = entry.find('=');
        if (equals == std::string::npos ||
            setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1) != 0)
            return false;
    }
    return true;
}

bool drop_privileges() {
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// In the child, before it gives up root: a copy of the tool that nobody may
// run. fexecve checks the file's own mode, and a tool built under umask 027
// or 077 is mode 0750 or 0700, which nobody may not run; the copy, in
// memory, is 0755. Where others may run the tool, it is run as it is.
// Returns the descriptor to run, or -1 with errno set.
int runnable_by_nobody(int tool) {
    struct stat status {};
    if (fstat(tool, &status) != 0) return -1;
    if ((status.st_mode & S_IXOTH) != 0) return tool;
    // Kernels from 6.3 may make a memory file that does not ask for
    // MFD_EXEC (0x10) one that cannot be run; older ones refuse the flag.
    int copy = memfd_create("html_tavu", MFD_CLOEXEC | 0x10U);
    if (copy < 0 && errno == EINVAL) copy = memfd_create("html_tavu", MFD_CLOEXEC);
    if (copy < 0) return -1;
    char chunk[1 << 16];
    for (ssize_t got; (got = read(tool, chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote = write(copy, chunk + put, static_cast<std::size_t>(got - put));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return -1;
            put += wrote;
        }
    }
    return fchmod(copy, 0755) == 0 ? copy : -1;
}

// In the child, when a step fails: tells the parent which step and why,
// through `report_fd`, and ends. (strerror and setenv are not
// async-signal-safe; they are safe here because the tests fork from a
// single thread.)
[[noreturn]] void fail_to_start(int report_fd, const char* step) {
    const int error = errno;
    const char* reason = strerror(error);
    for (const char* part : {step, ": ", reason}) {
        const ssize_t ignored = write(report_fd, part, strlen(part));
        static_cast<void>(ignored);
    }
    _exit(127);
}

// The child's side of start_tool: everything it sets up for the run, in an
// order that lets a run without privileges work from folders nobody cannot
// reach: the folder is entered and the tool opened while still root.
[[noreturn]] void set_up_and_start(const Launch& launch, const std::string& capture_dir,
                                   int pipe_writer, int report_fd, char* const argv[]) {
    // The tool must make its own choices about these signals.
    static_cast<void>(signal(SIGXFSZ, SIG_DFL));
    static_cast<void>(signal(SIGPIPE, SIG_DFL));
    const rlimit file_size{static_cast<rlim_t>(launch.max_file_bytes),
                           static_cast<rlim_t>(launch.max_file_bytes)};
    // No run takes a second of processor time: one that loops without
    // writing is ended by the kernel after 30 s, and its test fails, rather
    // than hanging the test and outliving it.
    const rlimit processor_seconds{30, 30};
    if (!redirect_to_file(err_path(capture_dir), STDERR_FILENO))
        fail_to_start(report_fd, "standard error");
    if (!redirect_output(launch.output, capture_dir, pipe_writer))
        fail_to_start(report_fd, "standard output");
    if (chdir(launch.dir.c_str()) != 0) fail_to_start(report_fd, "chdir");
    // Opened, and for nobody copied where need be, while still root, and
    // before the file size limit, which the copy would count against.
    const bool as_nobody = launch.without_privileges && geteuid() == 0;
    int tool = open(TAVU_EXECUTABLE, O_RDONLY | O_CLOEXEC);
    if (tool < 0) fail_to_start(report_fd, "open " TAVU_EXECUTABLE);
    if (as_nobody && (tool = runnable_by_nobody(tool)) < 0)
        fail_to_start(report_fd, "copying " TAVU_EXECUTABLE " for nobody");
    if (setrlimit(RLIMIT_FSIZE, &file_size) != 0) fail_to_start(report_fd, "RLIMIT_FSIZE");
    if (setrlimit(RLIMIT_CPU, &processor_seconds) != 0) fail_to_start(report_fd, "RLIMIT_CPU");
    if (!add_environment(launch.environment)) fail_to_start(report_fd, "environment");
    umask(static_cast<mode_t>(launch.umask));
    if (as_nobody && !drop_privileges()) fail_to_start(report_fd, "dropping privileges");
    fexecve(tool, argv, environ);
    fail_to_start(report_fd, "fexecve " TAVU_EXECUTABLE);
}

}  // namespace

std::string why_nobody_cannot_run() {
    static const std::string why = [] {
        if (geteuid() != 0) return std::string();
        const std::string lacks = "root cannot act as the user nobody (uid " +
                                  std::to_string(kNobody) +
                                  ") here, as in a user namespace that does not map that uid "
                                  "or denies setgroups: ";
        std::string pattern = (fs::temp_directory_path() / "tavu-nobody-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        const bool given = fchown(fd, kNobody, kNobody) == 0;
        const int chown_error = errno;
        close(fd);
        unlink(pattern.c_str());
        if (!given) return lacks + "chown: " + strerror(chown_error);
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) _exit(drop_privileges() ? 0 : errno);
        int raw = 0;
        if (waitpid(pid, &raw, 0) != pid) throw std::runtime_error("waitpid failed");
        if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) return std::string();
        return lacks + "setgroups, setgid, setuid: " +
               (WIFEXITED(raw) ? strerror(WEXITSTATUS(raw)) : "killed");
    }();
    return why;
}

int start_tool(const Launch& launch, const std::string& capture_dir) {
    std::string name = TAVU_EXECUTABLE;
    std::vector<char*> argv;
    if (!launch.empty_argv) {
        argv.push_back(name.data());
        for (const auto& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // The pipe's reading end is closed before the tool starts, so its first
    // write to standard output meets a pipe with no reader.
    int pipe_ends[2] = {-1, -1};
    if (launch.output == Output::broken_pipe && (pipe(pipe_ends) != 0 || close(pipe_ends[0]) != 0))
        throw std::runtime_error("pipe failed");
    // Closed on exec: the parent reads end of file once the tool is running,
    // or the child's account of the step that failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(report[0]);
        set_up_and_start(launch, capture_dir, pipe_ends[1], report[1], argv.data());
    }
    close(report[1]);
    if (pipe_ends[1] >= 0) close(pipe_ends[1]);
    std::string why;
    char chunk[256];
    for (ssize_t got; (got = read(report[0], chunk, sizeof chunk)) != 0;) {
        if (got > 0)
            why.append(chunk, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(report[0]);
    if (!why.empty()) {
        int ignored = 0;
        waitpid(pid, &ignored, 0);
        throw std::runtime_error("the tool never started: " + why);
    }
    return pid;
}

ToolRun finish_tool(int pid, const std::string& capture_dir) {
    int raw = 0;
    if (waitpid(pid, &raw, 0) != pid) throw std::runtime_error("waitpid failed");
    ToolRun result;
    result.exited = WIFEXITED(raw);
    result.status = result.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
    for (auto [path, text] : {std::pair{out_path(capture_dir), &result.out},
                              std::pair{err_path(capture_dir), &result.err}}) {
        if (!fs::exists(path)) continue;
        *text = read_file(path);
        fs::remove(path);
    }
    return result;
}

ToolRun run_tool(const Launch& launch, const std::string& capture_dir) {
    return finish_tool(start_tool(launch, capture_dir), capture_dir);
}

namespace {

class CountingPageFile final : public PageFile {
  public:
    bool write(const char* /*bytes*/, std::size_t /*size*/) override {
        ++writes;
        return true;
    }
    bool close() override { return true; }

    int writes = 0;
};

}  // namespace

int page_writes(std::uint32_t first, std::uint32_t last) {
    CountingPageFile file;
    static_cast<void>(write_page_to(file, first, last));
    return file.writes;
}
