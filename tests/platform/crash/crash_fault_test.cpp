// The crash handler end to end: the crash_fault program faults in each way,
// and the test checks the dump folder, the dump's content, the relaunch for
// the report and that lldb loads the dump and names the faulting function.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/platform/crash/crash_test_support.h"
#include "tests/support/Command.h"

namespace fs = std::filesystem;
using crashtest::MinidumpReader;
using crashtest::ProcessResult;

namespace {

// Limit in seconds for each child process, both the faulting program and lldb.
constexpr int kTimeoutSeconds = 120;

struct FaultCase {
    const char* mode;
    // Also compared with the dump's exception stream and with lldb's stop reason.
    int signalNumber;  // the signal that ends the process
    // The part of the dump file name between the app id and the time stamp.
    const char* tag;
    uint64_t mappedCode;
    const char* function;  // must appear in lldb's backtrace
};

// Lets gtest print a case by its mode alone.
std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
    return out << c.mode;
}

class CrashFaultTest : public ::testing::Test {
  protected:
    // The program is run with XDG_STATE_HOME set to this test's own TempDir, so dumps and report
    // records from other tests are never counted.
    fs::path DumpFolder() const { return state_.Path() / "Packwright" / "CrashDumps"; }
    fs::path ReportRecord() const { return state_.Path() / "report-run.txt"; }

    ProcessResult RunFault(const std::string& mode) {
        // The added XDG_STATE_HOME replaces any inherited one, since RunProcess drops inherited
        // entries with the same name.
        return crashtest::RunProcess({PW_CRASH_FAULT_EXE, mode},
                                     {"XDG_STATE_HOME=" + state_.Path().string()}, kTimeoutSeconds);
    }

    std::vector<fs::path> Dumps() const {
        std::vector<fs::path> dumps;
        // A missing folder gives no dumps rather than an error.
        if (fs::exists(DumpFolder()))
            for (const auto& entry : fs::directory_iterator(DumpFolder()))
                dumps.push_back(entry.path());
        return dumps;
    }

    // The report run is detached: wait for the record it leaves.
    std::string WaitForReportRun() const {
        // Waits at most 200 × 50 ms, 10 s; if the record never appears the stream fails to open
        // and the result is empty text.
        for (int i = 0; i < 200 && !fs::exists(ReportRecord()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(ReportRecord());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    pwtest::TempDir state_;
};

class CrashFaultKinds : public CrashFaultTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CrashFaultKinds, OneDumpNamedByTagRelaunchAndLldbBacktrace) {
    const FaultCase& c = GetParam();
    const ProcessResult run = RunFault(c.mode);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.signalNumber, c.signalNumber) << run.output;

    const std::vector<fs::path> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const fs::path dump = dumps[0];
    // PKWR64_, the tag, then groups of 8, 6 and 3 digits and .dmp.
    const std::regex name(std::string("PKWR64_") + c.tag + "_\\d{8}_\\d{6}_\\d{3}\\.dmp");
    EXPECT_TRUE(std::regex_match(dump.filename().string(), name)) << dump;
    // Only the owner may read and write the dump.
    EXPECT_EQ(fs::status(dump).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The record holds one line per argument, so this means exactly one argument, /MiniDump:"<dump
    // path>".
    EXPECT_EQ(WaitForReportRun(), "/MiniDump:\"" + dump.string() + "\"\n");

    const MinidumpReader reader(pwtest::ReadBytes(dump));
    EXPECT_EQ(reader.Flags(), 0x1041u);
    // One thread in the dump, for the second-thread case too.
    EXPECT_EQ(reader.ThreadCount(), 1u);
    const auto exception = reader.Exception();
    ASSERT_TRUE(exception.has_value());
    EXPECT_EQ(exception->signalNumber, static_cast<uint32_t>(c.signalNumber));
    EXPECT_EQ(exception->mappedCode, c.mappedCode);
    bool executableListed = false;
    for (const auto& module : reader.Modules())
        if (module.name == fs::canonical(PW_CRASH_FAULT_EXE).string())
            executableListed = module.buildId.size() >= 16;
    EXPECT_TRUE(executableListed);
    // The text stream of this type must mention the program's name.
    EXPECT_NE(reader.Text(0x47670009).find("crash_fault"), std::string::npos);

    // lldb in batch mode loads the dump against the executable and prints at most 12 frames.
    const ProcessResult lldb = crashtest::RunProcess(
        {"/usr/bin/lldb", PW_CRASH_FAULT_EXE, "-c", dump.string(), "--batch", "-o", "bt 12"}, {},
        kTimeoutSeconds);
    ASSERT_FALSE(lldb.timedOut) << "lldb did not finish loading the dump\n" << lldb.output;
    EXPECT_NE(lldb.output.find("was loaded"), std::string::npos) << lldb.output;
    // sigabbrev_np gives the name without its SIG prefix, for example SEGV for SIGSEGV.
    const std::string stopReason =
        std::string("stop reason = signal SIG") + sigabbrev_np(c.signalNumber);
    EXPECT_NE(lldb.output.find(stopReason), std::string::npos) << lldb.output;
    EXPECT_NE(lldb.output.find(c.function), std::string::npos) << lldb.output;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashFaultKinds,
    ::testing::Values(
        FaultCase{"null-write", SIGSEGV, "VEH", 0xC0000005, "CrashByNullWrite"},
        FaultCase{"divide-by-zero", SIGFPE, "VEH", 0xC0000094, "CrashByIntegerDivision"},
        FaultCase{"stack-overflow", SIGSEGV, "VEH", 0xC00000FD, "CrashByStackOverflow"},
        FaultCase{"thread-stack-overflow", SIGSEGV, "VEH", 0xC00000FD, "CrashByStackOverflow"},
        FaultCase{"escaped-exception", SIGABRT, "UNH", 0x40000015, "ThrowEscapingException"},
        FaultCase{"float-overflow", SIGFPE, "UNH", 0xC0000091, "CrashByFloatOverflow"},
        FaultCase{"sent-segv", SIGSEGV, "UNH", 0xC0000005, "SendSegvToSelf"}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
        // gtest parameter names may hold only letters, digits and underscores, so the hyphens are
        // removed.
        std::string name = param.param.mode;
        std::erase(name, '-');
        return name;
    });

// In this mode a recovering SIGSEGV handler is installed before the crash handler; exit code 0
// means both faults were recovered, and the first fault alone produces the one dump and a report
// run.
TEST_F(CrashFaultTest, SecondFaultAfterRecoveryWritesNothing) {
    const ProcessResult run = RunFault("fault-twice");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Dumps().size(), 1u);
    EXPECT_NE(WaitForReportRun(), "");
}

TEST_F(CrashFaultTest, CaughtExceptionWritesNothing) {
    const ProcessResult run = RunFault("caught-exception");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Dumps().empty());
    // Gives a late report run time to leave its record before checking that none exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(ReportRecord()));
}

}  // namespace
