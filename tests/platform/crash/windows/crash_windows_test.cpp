// The crash handler of the Windows build, driven through a program that
// faults on request: one dump named by its tag, the report run started with
// the dump's path, nothing for a handled C++ exception, and lldb on the host
// loads the dump and names the faulting function.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct FaultCase {
    const char* mode;
    const char* tag;
    const char* stopReason;  // as lldb reports the dump's exception
    // Must appear in lldb's backtrace; a raised exception stops in the
    // system's code, which the host's lldb cannot unwind.
    const char* function;
};

class CrashWindowsTest : public ::testing::TestWithParam<FaultCase> {
  protected:
    void SetUp() override { _putenv_s("LOCALAPPDATA", home.Path().string().c_str()); }

    fs::path DumpFolder() const { return home.Path() / "Packwright" / "CrashDumps"; }

    std::vector<fs::path> Dumps() const {
        std::vector<fs::path> dumps;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(DumpFolder(), ec))
            if (entry.path().extension() == ".dmp") dumps.push_back(entry.path());
        return dumps;
    }

    // The report run is started, not waited for: wait until it has left its record.
    std::string ReportRun() const {
        const fs::path record = home.Path() / "report-run.txt";
        for (int i = 0; i < 6000 && !fs::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    pwtest::TempDir home;
};

TEST_P(CrashWindowsTest, OneDumpNamedByTagReportRunAndLldbBacktrace) {
    const FaultCase& c = GetParam();
    const pwtest::CommandResult run = pwtest::RunCommand({PW_CRASH_FAULT_EXE, c.mode});
    EXPECT_NE(run.exitCode, 0) << run.errors;
    const std::vector<fs::path> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const std::string name = dumps[0].filename().string();
    EXPECT_TRUE(std::regex_match(
        name, std::regex(std::string("PKWR64_") + c.tag + "_\\d{8}_\\d{6}_\\d{3}\\.dmp")))
        << name;

    const std::string report = ReportRun();
    EXPECT_NE(report.find(" /MiniDump:\"" + dumps[0].string() + "\""), std::string::npos) << report;

    const pwtest::CommandResult lldb =
        pwtest::RunCommand({"lldb", "--batch", "-o",
                            "target create " + pwtest::HostPath(PW_CRASH_FAULT_EXE) + " --core " +
                                pwtest::HostPath(dumps[0].string()),
                            "-o", "bt"});
    EXPECT_NE(lldb.output.find("was loaded"), std::string::npos) << lldb.output << lldb.errors;
    EXPECT_NE(lldb.output.find(c.stopReason), std::string::npos) << lldb.output;
    if (c.function != nullptr) {
        EXPECT_NE(lldb.output.find(c.function), std::string::npos) << lldb.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashWindowsTest,
    ::testing::Values(FaultCase{"null-write", "VEH", "Exception 0xc0000005", "CrashByNullWrite"},
                      FaultCase{"divide-by-zero", "VEH", "Exception 0xc0000094",
                                "CrashByIntegerDivision"},
                      FaultCase{"float-overflow", "UNH", "Exception 0xc0000091", nullptr}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
        std::string name = param.param.mode;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST(CrashWindows, CaughtExceptionWritesNothing) {
    pwtest::TempDir home;
    _putenv_s("LOCALAPPDATA", home.Path().string().c_str());
    EXPECT_EQ(pwtest::RunCommand({PW_CRASH_FAULT_EXE, "caught-exception"}).exitCode, 0);
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(home.Path() / "Packwright" / "CrashDumps", ec) || ec);
}

}  // namespace
