// The crash handler's parts inside one process: the signal-to-code table,
// dump names from the clock, the memory map parser, and WriteMiniDump when
// asked directly (no fault), including a dump that cannot be finished.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include <sys/resource.h>

#include "platform/crash/CrashHandler.h"
#include "platform/crash/ExceptionCodes.h"
#include "platform/crash/ProcMaps.h"
#include "platform/crash/SignalSafe.h"
#include "tests/platform/crash/crash_test_support.h"
#include "tests/support/Command.h"

namespace fs = std::filesystem;

namespace {

// Each row gives a signal, its si_code and whether the fault lies near the stack, with the code
// ExceptionCodeForSignal must return and whether IsTableFault accepts the pair. With nearStack
// set, SEGV_ACCERR gives the stack overflow code, but SI_TKILL still gives an access violation and
// no table fault, so a signal sent by a process is told apart by its si_code alone.
TEST(CrashSignalMapping, SignalsAndCodesGiveTheTableCodes) {
    const struct {
        int signalNumber, siCode;
        bool nearStack;
        uint32_t code;
        bool tableFault;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, crash::kAccessViolation, true},
        {SIGSEGV, SEGV_ACCERR, true, crash::kStackOverflow, true},
        {SIGSEGV, SI_KERNEL, false, crash::kAccessViolation, true},  // general protection
        {SIGSEGV, SI_TKILL, true, crash::kAccessViolation, false},   // sent by a process
        {SIGBUS, BUS_ADRALN, false, crash::kDatatypeMisalignment, true},
        {SIGBUS, BUS_ADRERR, false, crash::kInPageError, true},
        {SIGILL, ILL_ILLOPN, false, crash::kIllegalInstruction, true},
        {SIGILL, ILL_PRVOPC, false, crash::kPrivilegedInstruction, true},
        {SIGFPE, FPE_INTDIV, false, crash::kIntDivideByZero, true},
        {SIGFPE, FPE_INTOVF, false, crash::kIntOverflow, true},
        {SIGFPE, FPE_FLTDIV, false, crash::kFloatDivideByZero, true},
        {SIGFPE, FPE_FLTINV, false, crash::kFloatInvalidOperation, true},
        {SIGFPE, FPE_FLTSUB, false, crash::kArrayBoundsExceeded, true},
        {SIGFPE, FPE_FLTOVF, false, crash::kFloatOverflow, false},
        {SIGFPE, FPE_FLTUND, false, crash::kFloatUnderflow, false},
        {SIGFPE, FPE_FLTRES, false, crash::kFloatInexactResult, false},
        {SIGABRT, SI_TKILL, false, crash::kFatalAppExit, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sigabbrev_np(c.signalNumber)) + " " + std::to_string(c.siCode));
        EXPECT_EQ(crash::ExceptionCodeForSignal(c.signalNumber, c.siCode, c.nearStack), c.code);
        EXPECT_EQ(crash::IsTableFault(c.signalNumber, c.siCode), c.tableFault);
    }
}

std::string Text(const crash::CivilTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

TEST(CrashDumpName, CivilTimeFromClock) {
    const struct {
        int64_t seconds;
        const char* expected;
    } cases[] = {
        {0, "1970-01-01 00:00:00.007"},
        {951782400, "2000-02-29 00:00:00.007"},
        {1706745599, "2024-01-31 23:59:59.007"},
        {4102444800, "2100-01-01 00:00:00.007"},
    };
    // The second argument is the millisecond part: 7 appears as ".007" in every expected string,
    // so the rows differ only in the seconds converted.
    for (const auto& c : cases)
        EXPECT_EQ(Text(crash::CivilTimeFromEpoch(c.seconds, 7)), c.expected);
}

TEST(CrashProcMaps, ParsesLinesAndSkipsBrokenOnes) {
    // Six lines give four entries: the garbage line and the line whose end lies below its start
    // are dropped. The last line has no newline and no path and is still kept, and the first path
    // contains a space.
    const std::string text =
        "00400000-00452000 r-xp 00000000 08:02 173521      /usr/bin/a b\n"
        "00651000-00652000 rw-p 00051000 08:02 173521      /usr/bin/a b (deleted)\n"
        "garbage line\n"
        "00700000-00600000 rw-p 00000000 00:00 0\n"
        "7ffc0000-7ffd0000 rw-p 00000000 00:00 0          [stack]\n"
        "7ffe0000-7fff0000 r--p 00000000 00:00 0";
    auto maps = std::make_unique<crash::ProcMaps>();
    maps->Parse(text.data(), text.size());
    ASSERT_EQ(maps->Count(), 4u);
    const crash::MapEntry& first = maps->Entry(0);
    EXPECT_EQ(first.start, 0x400000u);
    EXPECT_TRUE(first.readable && first.executable && !first.writable);
    // Path and pathLength give the path without a terminator, so a std::string is built from both;
    // the inner space stays part of the path.
    EXPECT_EQ(std::string(maps->Path(first), first.pathLength), "/usr/bin/a b");
    EXPECT_EQ(maps->Entry(1).offset, 0x51000u);
    EXPECT_EQ(std::string(maps->Path(maps->Entry(2)), maps->Entry(2).pathLength), "[stack]");
    EXPECT_EQ(maps->Entry(3).pathLength, 0u);
    // Ranges are half-open: an address inside the stack entry finds it, while its end address
    // 0x7ffd0000 finds nothing.
    EXPECT_EQ(maps->Find(0x7ffc1234), &maps->Entry(2));
    EXPECT_EQ(maps->Find(0x7ffd0000), nullptr);
    // From 0x7ffbf000 the stack entry begins 0x1000 higher, inside the 0x2000 window, and is
    // returned; from 0x7ffb0000 it begins 0x10000 higher and nothing is returned.
    EXPECT_EQ(maps->FindAbove(0x7ffbf000, 0x2000), &maps->Entry(2));
    EXPECT_EQ(maps->FindAbove(0x7ffb0000, 0x2000), nullptr);
}

TEST(CrashDumpFolder, StateHomeOrHome) {
    // HOME must be set because the folder falls back below it.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    setenv("XDG_STATE_HOME", "/var/tmp/state/", 1);
    EXPECT_EQ(crash::DefaultDumpFolder(), "/var/tmp/state/Packwright/CrashDumps");
    setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
    EXPECT_EQ(crash::DefaultDumpFolder(),
              std::string(home) + "/.local/state/Packwright/CrashDumps");
    // Unset gives the same folder as the relative value, and the variable is left unset for later
    // tests in this process.
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(crash::DefaultDumpFolder(),
              std::string(home) + "/.local/state/Packwright/CrashDumps");
}

// RecordAction, which SetUp installs as crash::afterDumpAction, sets these so a test sees the path
// and tag the writer passed after a finished dump; an empty path means the action was not called.
std::string lastActionPath, lastActionTag;
void RecordAction(const char* path, const char* tag) {
    lastActionPath = path;
    lastActionTag = tag;
}

class CrashWriterTest : public ::testing::Test {
  protected:
    // The folder lies two levels below a fresh temporary directory and does not exist yet, so a
    // dump must create it.
    void SetUp() override {
        folder_ = temp_.Path() / "new" / "CrashDumps";
        ASSERT_TRUE(crash::SetDumpFolder(folder_.c_str()));
        ASSERT_TRUE(crash::SetDumpAppId("TEST"));
        crash::afterDumpAction = RecordAction;
        lastActionPath.clear();
        lastActionTag.clear();
    }
    void TearDown() override { crash::afterDumpAction = nullptr; }

    size_t DumpCount() const {
        if (!fs::exists(folder_)) return 0;
        // Counts every entry in the folder, not only .dmp files, and gives 0 when the folder was
        // never created.
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }

    pwtest::TempDir temp_;
    fs::path folder_;
};

TEST_F(CrashWriterTest, DumpOnRequestHasThreadStackAndModulesButNoException) {
    volatile int marker = 42;  // a local: its address must lie in the saved stack
    char path[4096];
    // A null context asks for a dump with no fault; this form also writes the dump's path into
    // path.
    ASSERT_TRUE(crash::WriteMiniDump(nullptr, "UNH", path, sizeof path));

    EXPECT_EQ(fs::path(path).parent_path(), folder_);
    // The name is the id set in SetUp, then the tag, then groups of 8, 6 and 3 digits.
    EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(),
                                 std::regex(R"(TEST_UNH_\d{8}_\d{6}_\d{3}\.dmp)")));
    EXPECT_EQ(lastActionPath, path);
    EXPECT_EQ(lastActionTag, "UNH");
    EXPECT_EQ(DumpCount(), 1u);

    // The reader throws std::out_of_range on a cut file or an offset outside it, which ends the
    // test with an error.
    const crashtest::MinidumpReader reader(pwtest::ReadBytes(path));
    EXPECT_FALSE(reader.Exception().has_value());
    EXPECT_EQ(reader.ThreadCount(), 1u);
    const auto address = reinterpret_cast<uint64_t>(&marker);
    bool stackSaved = false;
    for (const auto& range : reader.Memory())
        stackSaved |= address >= range.start && address < range.start + range.size;
    EXPECT_TRUE(stackSaved);
    bool selfListed = false;
    for (const auto& module : reader.Modules())
        selfListed |=
            module.name == fs::canonical("/proc/self/exe").string() && !module.buildId.empty();
    EXPECT_TRUE(selfListed);
    EXPECT_NE(reader.Text(0x47670004).find("Pid:"), std::string::npos);
}

TEST_F(CrashWriterTest, DumpThatCannotBeFinishedIsDeleted) {
    struct rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    auto previous = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = crash::WriteMiniDump(nullptr, "UNH");
    // The limit is restored before SIGXFSZ stops being ignored, so no write can pass the small
    // limit while the signal's earlier handling is back.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    // With a limit of 16 KiB the dump cannot be finished: the test expects false, no file left in
    // the folder and no call of the after-dump action.
    EXPECT_FALSE(written);
    EXPECT_EQ(DumpCount(), 0u);
    EXPECT_TRUE(lastActionPath.empty());
}

TEST_F(CrashWriterTest, PathThatDoesNotFitWritesNothing) {
    // SetDumpFolder accepts a folder of over 4000 characters, but WriteMiniDump then has no path
    // that fits and writes nothing.
    const std::string deep = temp_.Path().string() + "/" + std::string(4000, 'd');
    ASSERT_TRUE(crash::SetDumpFolder(deep.c_str()));
    EXPECT_FALSE(crash::WriteMiniDump(nullptr, "VEH"));
    // A 5000-character folder is refused, and the earlier folder stays current.
    EXPECT_FALSE(crash::SetDumpFolder(std::string(5000, 'd').c_str()));
    EXPECT_EQ(crash::CurrentDumpFolder(), deep);
    EXPECT_TRUE(lastActionPath.empty());
}

}  // namespace
