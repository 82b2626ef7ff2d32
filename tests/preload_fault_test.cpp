// The built tool with its page file failing as a real file system fails: a
// preload library (page_fault_preload.cpp) stands in for fwrite and fclose
// on tavu.html. The tool must end with 51 and its message, and the file must
// hold the beginning of the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define TAVU_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVU_UNDER_ASAN 1
#endif
#endif

// Why the library cannot be loaded into this build's tool, or nullptr.
const char* why_preload_cannot_work() {
#ifndef TAVU_FAULT_PRELOAD
    return "the fault library is built on Linux only";
#elif defined(TAVU_UNDER_ASAN)
    return "the tool is built with AddressSanitizer, whose runtime must be loaded before any "
           "other library: LD_PRELOAD cannot put the fault library in front of it";
#else
    return nullptr;
#endif
}

constexpr std::uint32_t kFirst = 0;
constexpr std::uint32_t kLast = 200000;

// The tool writes the page a page buffer at a time: as many writes as the
// page writer makes here, into a stand-in that counts them.
const int kPageWrites = page_writes(kFirst, kLast);

class PreloadedFaults : public testing::Test {
  protected:
    void SetUp() override {
        if (const char* why = why_preload_cannot_work()) GTEST_SKIP() << why;
    }

    ToolRun run_with(const std::string& fault) {
        Launch launch;
        launch.dir = dir_.path();
        launch.args = {std::to_string(kFirst), std::to_string(kLast)};
        launch.environment = {"TAVU_FAULT_REPORT=" + report_path()};
#ifdef TAVU_FAULT_PRELOAD
        // ld.so splits LD_PRELOAD at spaces and colons, which the build's
        // path may hold: the library is named through a link of a plain name
        // in the run's folder, which a relative path with a slash reaches.
        const std::string name = "page_fault_preload.so";
        if (!fs::is_symlink(dir_.path() + "/" + name))
            fs::create_symlink(TAVU_FAULT_PRELOAD, dir_.path() + "/" + name);
        launch.environment.push_back("LD_PRELOAD=./" + name);
#endif
        if (!fault.empty()) launch.environment.push_back("TAVU_FAULT=" + fault);
        return run_tool(launch, dir_.path());
    }

    std::string report_path() const { return dir_.path() + "/report"; }
    std::string page() const { return read_file(dir_.path() + "/tavu.html"); }

    // The calls on the page file that went through the library, as it
    // counted them.
    std::string report() const {
        return fs::exists(report_path()) ? read_file(report_path()) : "(no report)";
    }

    ScratchDir dir_;
};

std::string calls(int writes, int closes) {
    return "fwrite " + std::to_string(writes) + " fclose " + std::to_string(closes) + "\n";
}

// Without a fault the page is exact, and the counts show every write and the
// close passed through the library: the faults below are really injected.
TEST_F(PreloadedFaults, PassesThroughWhenNothingFails) {
    const ToolRun result = run_with("");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    expect_same_page(page(), reference_page(kFirst, kLast));
    EXPECT_EQ(report(), calls(kPageWrites, 1));
}

TEST_F(PreloadedFaults, EachFailureEndsWithStatus51AndAPrefix) {
    const std::string expected = reference_page(kFirst, kLast);
    struct Case {
        std::string fault;
        int writes;
        bool whole_page;  // the fault comes after every byte reached the file
    };
    const std::vector<Case> cases = {
        {"close", kPageWrites, true},
        {"write:1:EIO", 1, false},
        {"write:3:ENOSPC", 3, false},
        {"write:" + std::to_string(kPageWrites) + ":EIO", kPageWrites, false},  // the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const ToolRun result = run_with(c.fault);
        EXPECT_TRUE(result.exited) << "ended by signal " << result.status;
        EXPECT_EQ(result.status, 51);
        EXPECT_EQ(result.out, kNotWritten);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(report(), calls(c.writes, 1));
        const std::string kept = page();
        if (c.whole_page) {
            expect_same_page(kept, expected);
        } else {
            EXPECT_LT(kept.size(), expected.size());
            expect_prefix_of(kept, expected);
        }
    }
}

}  // namespace
