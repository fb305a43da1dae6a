// The conversion job on real files with a recording host: overwrite rule, abort, truncation,
// empty and missing inputs, outputs that cannot be created or written, unreadable stretches,
// and outputs that are inputs.

#include "foundation/Logger.h"
#include "job/ConversionJob.h"
#include "platform/win32/Win32Testing.h"
#include "streams/XOpenDialog.h"
#include "tests/job/JobTestSupport.h"
#include "tests/job/RecordingHost.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pwtest {
namespace {

namespace fs = std::filesystem;
// The job reads inputs in chunks of this size; the trace test shows each full read as 524288
// bytes, and several bounds below are counted in it.
constexpr uint64_t kChunk = ConversionJob::kChunkSize;

// Each test gets its own TempDir and writes its files there, with a RecordingHost that keeps
// statuses, progress bars, questions and warnings for checking.
class ConversionJobTest : public ::testing::Test {
  protected:
    // Read faults are registered globally; clearing them here keeps a failed test's faults from
    // reaching the next one.
    void TearDown() override { win32::testhooks::ClearReadFaults(); }

    // Checks the display ended at 100 % with "Conversion Completed".
    static void ExpectCompletedDisplay(const RecordingHost& host) {
        EXPECT_EQ(host.LastStatus(), "Conversion Completed");
        ASSERT_FALSE(host.bars.empty());
        EXPECT_EQ(host.bars.back().position, 100u);
        EXPECT_EQ(host.bars.back().maximum, 100u);
    }

    TempDir dir;
};

// Only b.mpg exists beforehand, so there is one question, and the single false answer refuses it.
// a and c are still converted and the display reaches 100 %, yet the outcome reports
// OutputSkipped.
TEST_F(ConversionJobTest, SecondOfThreeRefusedAtTheQuestion) {
    const Bytes a = WriteDvdLike(dir / "a.vob", 100);
    const Bytes b = WriteDvdLike(dir / "b.vob", 1000);
    const Bytes c = WriteDvdLike(dir / "c.vob", 100);
    WriteBytes(dir / "b.mpg", {9, 9, 9});
    RecordingHost host;
    host.answers = {false};
    uint64_t largestPosition = 0;
    // Keeps the highest position shown each time the job pumps messages.
    host.onMessages = [&] {
        largestPosition = std::max<uint64_t>(largestPosition, host.bars.back().position);
    };

    EXPECT_EQ(RunJob(host, {dir / "a.vob", dir / "b.vob", dir / "c.vob"},
                     {dir / "a.mpg", dir / "b.mpg", dir / "c.mpg"}),
              ConversionOutcome::OutputSkipped);
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(ReadBytes(dir / "a.mpg"), ExpectedOutput(a, {a.size()}));
    EXPECT_EQ(ReadBytes(dir / "b.mpg"), (Bytes{9, 9, 9}));
    EXPECT_EQ(ReadBytes(dir / "c.mpg"), ExpectedOutput(c, {c.size()}));
    ExpectCompletedDisplay(host);
    // The skipped input never counted: the display stayed far below a + b.
    ASSERT_LT(a.size() + c.size() + kChunk, a.size() + b.size());
    // Inputs are written in units of 2048 bytes, so the bound is 204800 + 204800 + 524288 =
    // 933888, far below a + b = 2252800; counting b at all would pass it.
    EXPECT_LT(largestPosition, a.size() + c.size() + kChunk);
}

TEST_F(ConversionJobTest, NoPromptSwitchesDecideWithoutAsking) {
    const Bytes a = WriteDvdLike(dir / "a.vob", 50);
    // The policy given as {false, overwrite} decides existing outputs without a question: true
    // replaces the three old bytes, false keeps them and reports OutputSkipped.
    for (bool overwrite : {false, true}) {
        WriteBytes(dir / "a.mpg", {1, 2, 3});
        RecordingHost host;
        const ConversionOutcome outcome =
            RunJob(host, {dir / "a.vob"}, {dir / "a.mpg"}, false, {false, overwrite});
        EXPECT_TRUE(host.questions.empty());
        if (overwrite) {  // "npy"
            EXPECT_EQ(outcome, ConversionOutcome::Completed);
            EXPECT_EQ(ReadBytes(dir / "a.mpg"), ExpectedOutput(a, {a.size()}));
        } else {  // "npn"
            EXPECT_EQ(outcome, ConversionOutcome::OutputSkipped);
            EXPECT_EQ(ReadBytes(dir / "a.mpg"), (Bytes{1, 2, 3}));
        }
    }
}

TEST_F(ConversionJobTest, AbortAfterFirstChunkEndsTheOutputAndStartsNoOther) {
    // 1000 units of 2048 bytes are 2048000 bytes, just under four chunks of 524288.
    const Bytes a = WriteDvdLike(dir / "a.vob", 1000);  // about four chunks
    WriteDvdLike(dir / "b.vob", 10);
    RecordingHost host;
    // The user presses the button while the first chunk is being read.
    host.onMessages = [&] {
        // Requests the abort at the first display update after progress began, which falls within
        // the first chunk.
        if (!host.bars.empty() && host.bars.back().position > 0) host.abortRequested = true;
    };
    EXPECT_EQ(RunJob(host, {dir / "a.vob", dir / "b.vob"}, {dir / "a.mpg", dir / "b.mpg"}),
              ConversionOutcome::Aborted);
    const Bytes written = ReadBytes(dir / "a.mpg");
    // The written file must equal ExpectedOutput with its extra argument 1 and still end with the
    // four bytes checked next, while b.mpg is never started.
    EXPECT_EQ(written, ExpectedOutput(a, {a.size()}, {}, 1));
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(Bytes(written.end() - 4, written.end()), (Bytes{0, 0, 1, 0xB9}));
    EXPECT_FALSE(fs::exists(dir / "b.mpg"));
    EXPECT_EQ(host.LastStatus(), "Conversion Aborted");
}

// The press comes before the only output starts (at the first display update, or while the
// overwrite question is open): nothing is written, and the job does not count as completed.
TEST_F(ConversionJobTest, AbortBeforeTheLastOutputStartsIsAnAbort) {
    WriteDvdLike(dir / "a.vob", 20);
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing output" : "new output");
        fs::remove(dir / "a.mpg");
        if (existing) WriteBytes(dir / "a.mpg", {1, 2, 3});
        RecordingHost host;
        host.answers = {true};
        // For a new output the abort comes at the first update; for an existing one it waits until
        // the overwrite question has been asked, so the yes answer is given yet the old bytes must
        // survive.
        host.onMessages = [&] {
            if (!existing || !host.questions.empty()) host.abortRequested = true;
        };
        EXPECT_EQ(RunJob(host, {dir / "a.vob"}, {dir / "a.mpg"}), ConversionOutcome::Aborted);
        EXPECT_EQ(host.LastStatus(), "Conversion Aborted");
        if (existing)
            EXPECT_EQ(ReadBytes(dir / "a.mpg"), (Bytes{1, 2, 3}));
        else
            EXPECT_FALSE(fs::exists(dir / "a.mpg"));
    }
}

TEST_F(ConversionJobTest, LongerOlderOutputEndsAtTheNewLength) {
    const Bytes a = WriteDvdLike(dir / "a.vob", 300);
    // The old output is three times the new length and filled with 0xEE, so any leftover tail
    // would show after the new bytes.
    WriteBytes(dir / "a.mpg", Bytes(3 * a.size(), 0xEE));
    RecordingHost host;
    host.answers = {true};
    EXPECT_EQ(RunJob(host, {dir / "a.vob"}, {dir / "a.mpg"}), ConversionOutcome::Completed);
    EXPECT_EQ(ReadBytes(dir / "a.mpg"), ExpectedOutput(a, {a.size()}));
}

TEST_F(ConversionJobTest, EmptyInputGivesEmptyOutput) {
    WriteBytes(dir / "empty.vob", {});
    RecordingHost host;
    // A zero-byte input still creates its output and takes the display to 100 %.
    EXPECT_EQ(RunJob(host, {dir / "empty.vob"}, {dir / "empty.mpg"}), ConversionOutcome::Completed);
    ASSERT_TRUE(fs::exists(dir / "empty.mpg"));
    EXPECT_EQ(fs::file_size(dir / "empty.mpg"), 0u);
    ExpectCompletedDisplay(host);
}

TEST_F(ConversionJobTest, InaccessibleInputWritesNothing) {
    WriteDvdLike(dir / "a.vob", 10);
    RecordingHost host;
    // The missing second input is found before anything is written, so the first output is never
    // created even though its input exists.
    EXPECT_EQ(RunJob(host, {dir / "a.vob", dir / "missing.vob"}, {dir / "a.mpg", dir / "m.mpg"}),
              ConversionOutcome::Failed);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0].caption, "File(s) inaccessible");
    // The expected text includes a run of 33 spaces and ends with the system's reason for the
    // missing path.
    EXPECT_EQ(host.warnings[0].text,
              "One or more input file(s) are not accessible\n\nWere they deleted, moved or "
              "renamed meanwhile ?" +
                  std::string(33, ' ') +
                  "\nHas another application opened them with exclusive rights ?\n\nPlease "
                  "check, conversion has been aborted\n\n" +
                  (dir / "missing.vob").string() + "\nThe system cannot find the file specified.");
    EXPECT_EQ(host.LastStatus(), "Conversion Aborted");
    EXPECT_FALSE(fs::exists(dir / "a.mpg"));
}

TEST_F(ConversionJobTest, UncreatableOutputEndsTheJob) {
    WriteDvdLike(dir / "a.vob", 10);
    WriteDvdLike(dir / "b.vob", 10);
    // A folder without write permission; root writes anywhere, so it gets a missing folder.
    fs::create_directory(dir / "locked");
    // Owner read and execute only: the folder can be listed but no file can be created in it,
    // unless the process is root.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
#ifdef _WIN32
    const bool writesAnywhere = true;  // permission bits are not Windows' access rules
    // Windows names a missing folder as a path, not a file.
    const std::string missingReason = "The system cannot find the path specified.";
#else
    const bool writesAnywhere = geteuid() == 0;
    const std::string missingReason = "The system cannot find the file specified.";
#endif
    // Root passes permission bits, so it gets a path under a folder that does not exist, and the
    // expected reason changes with it.
    const fs::path output = writesAnywhere ? dir / "missing" / "a.mpg" : dir / "locked" / "a.mpg";
    RecordingHost host;
    EXPECT_EQ(RunJob(host, {dir / "a.vob", dir / "b.vob"}, {output, dir / "b.mpg"}),
              ConversionOutcome::Failed);
    // Permissions are restored before any ASSERT can return early, so the TempDir can still remove
    // the folder.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0].caption, "File Access / Creation error");
    EXPECT_EQ(host.warnings[0].text, "Following output file cannot be created:\n\n" +
                                         output.string() +
                                         "\n\nPlease look into that.\nIs the destination "
                                         "writable ?\n\nConversion will be aborted\n\n" +
                                         (writesAnywhere ? missingReason : "Access is denied."));
    EXPECT_EQ(host.LastStatus(), "Conversion Aborted");
    EXPECT_FALSE(fs::exists(output));
    // The job stops at the first output it cannot create, so b.mpg is not written either.
    EXPECT_FALSE(fs::exists(dir / "b.mpg"));
}

// The child process runs the job under a file-size limit; its exit code tells the outcome, whether
// the status ended in "Conversion Aborted" and whether the warning gave the system's reason.
TEST_F(ConversionJobTest, FailedWriteKeepsTheOlderFile) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork and a file-size limit (setrlimit), which Windows has not";
#else
    // 1500 units of 2048 bytes give an output of 3072000 bytes, well past the 1 MiB size limit set
    // in the child.
    WriteDvdLike(dir / "a.vob", 1500);
    const Bytes old(5000, 0x42);
    WriteBytes(dir / "a.mpg", old);
    constexpr rlim_t limit = 1 << 20;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ turns the over-limit write into a failing call instead of killing the
        // child, so the job sees the error.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        RecordingHost host;
        const ConversionOutcome outcome =
            RunJob(host, {dir / "a.vob"}, {dir / "a.mpg"}, false, OverwritePolicy{false, true});
        const bool reason =
            !host.warnings.empty() &&
            host.warnings.back().text.find("The file size exceeds the limit") != std::string::npos;
        // Encodes the result as outcome times 10, plus 1 when the last status is the abort text
        // and 2 when the warning names the size limit; _exit skips exit handlers, so the forked
        // copy of the test runner reports nothing itself.
        _exit(static_cast<int>(outcome) * 10 + (host.LastStatus() == "Conversion Aborted") +
              2 * reason);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The 3 means both the abort status and the system's reason were seen.
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ConversionOutcome::Failed) * 10 + 3);
    // The older file must be untouched, and no partial file may be left beside it.
    EXPECT_EQ(ReadBytes(dir / "a.mpg"), old);
    EXPECT_FALSE(fs::exists(dir / "a.mpg.packwright-partial"));
#endif
}

TEST_F(ConversionJobTest, OneOutputNamedTwiceIsRefusedBeforeAnythingIsWritten) {
    WriteDvdLike(dir / "a.vob", 10);
    WriteDvdLike(dir / "b.vob", 10);
    fs::create_directory(dir / "sub");
    // The second list names the same file through sub/.., so outputs are compared as resolved
    // paths, not as text.
    const Paths twice[] = {{dir / "o.mpg", dir / "o.mpg"}, {dir / "o.mpg", dir / "sub/../o.mpg"}};
    for (const Paths& outputs : twice) {
        SCOPED_TRACE(outputs[1].string());
        RecordingHost host;
        EXPECT_EQ(RunJob(host, {dir / "a.vob", dir / "b.vob"}, outputs), ConversionOutcome::Failed);
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_NE(host.warnings[0].text.find("named more than once"), std::string::npos);
        // The warning quotes the second naming, and o.mpg is never created.
        EXPECT_NE(host.warnings[0].text.find(outputs[1].string()), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "o.mpg"));
    }
}

// A small file system of its own shows a full disk; where none can be mounted the test skips.
TEST_F(ConversionJobTest, FullDiskKeepsTheOlderFile) {
#ifdef _WIN32
    GTEST_SKIP() << "mounts a small tmpfs, which Windows has not";
#else
    const fs::path small = dir / "small";
    fs::create_directory(small);
    // Mounting needs privileges; without them the test skips.
    if (RunCommand({"mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", small.string()}).exitCode !=
        0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The old 300000-byte file fits in the 1 MiB file system, while the new output of 3072000
    // bytes cannot.
    const Bytes old(300000, 0x42);
    WriteBytes(small / "o.mpg", old);
    WriteDvdLike(dir / "a.vob", 1500);
    RecordingHost host;
    const ConversionOutcome outcome =
        RunJob(host, {dir / "a.vob"}, {small / "o.mpg"}, false, OverwritePolicy{false, true});
    // Results are read before unmounting, because the file system's contents go with it; the
    // checks come after umount so no ASSERT can leave it mounted.
    const Bytes after = ReadBytes(small / "o.mpg");
    const bool partialLeft = fs::exists(small / "o.mpg.packwright-partial");
    RunCommand({"umount", small.string()});
    EXPECT_EQ(outcome, ConversionOutcome::Failed);
    EXPECT_EQ(after, old);
    EXPECT_FALSE(partialLeft);
    EXPECT_EQ(host.LastStatus(), "Conversion Aborted");
    ASSERT_FALSE(host.warnings.empty());
    EXPECT_NE(host.warnings.back().text.find("There is not enough space on the disk."),
              std::string::npos)
        << host.warnings.back().text;
#endif
}

// Pairs an injected read error with the status prefix the job shows for it.
struct ReadFaultCase {
    win32::DWORD error;
    const char* status;
};

TEST_F(ConversionJobTest, UnreadableStretchIsSkippedChunkByChunk) {
    const ReadFaultCase cases[] = {
        {win32::ERROR_CRC, "Error reading file: "},
        {win32::STG_E_CSS_SCRAMBLED_SECTOR, "Error reading copy protected file: "},
    };
    for (const ReadFaultCase& c : cases) {
        SCOPED_TRACE(c.status);
        // Two members; the first is not a whole number of chunks, and its unreadable stretch
        // runs from its second chunk into the last, short one.
        const Bytes first = WriteDvdLike(dir / "1.vob", 1200);
        const Bytes second = WriteDvdLike(dir / "2.vob", 400, 90000);
        // The stretch starts 1000 bytes into the sector at kChunk and ends 10 bytes before the
        // member's end, so every sector from kChunk on is touched: 2457600 - 524288 = 1933312
        // bytes skipped.
        const uint64_t badFrom = kChunk + 1000;
        const uint64_t badLength = first.size() - badFrom - 10;
        win32::testhooks::ReadFault fault;
        fault.offset = badFrom;
        fault.length = badLength;
        fault.error = c.error;
        ASSERT_TRUE(win32::testhooks::AddReadFault(
            XString::FromOsName((dir / "1.vob").string()).c_str(), fault));

        RecordingHost host;
        // Both members are listed against the single output all.mpg, so the expected file is the
        // two joined.
        ConversionJob job(
            host, {ListText({dir / "1.vob", dir / "2.vob"}), ListText({dir / "all.mpg"}), true},
            {});
        EXPECT_EQ(job.Run(), ConversionOutcome::CompletedWithReadErrors);
        EXPECT_EQ(job.Summary().bytesSkipped, first.size() - kChunk);
        // Cleared before the next case registers its own fault on the same file.
        win32::testhooks::ClearReadFaults();

        Bytes joined = first;
        joined.insert(joined.end(), second.begin(), second.end());
        EXPECT_EQ(ReadBytes(dir / "all.mpg"),
                  ExpectedOutput(joined, {first.size(), second.size()}, {{badFrom, badLength}}));
        // The status names the first member after the error prefix, and the second member is still
        // processed afterwards.
        EXPECT_TRUE(host.SawStatus(c.status + (dir / "1.vob").string()));
        EXPECT_TRUE(host.SawStatus("Processing: " + (dir / "2.vob").string()));
        // At least one bar update carries the error state.
        EXPECT_TRUE(std::any_of(host.bars.begin(), host.bars.end(),
                                [](const ShownBar& b) { return b.state == kProgressError; }));
        ExpectCompletedDisplay(host);
        fs::remove(dir / "all.mpg");
    }
}

TEST_F(ConversionJobTest, OutputThatIsAnInputIsRefused) {
    const Bytes a = WriteDvdLike(dir / "a.vob", 20);
    const Bytes b = WriteDvdLike(dir / "b.vob", 20);
    // TryCreateSymlink reports whether a symlink could be made; the hard link to b.vob is created
    // directly.
    const bool haveLink = pwtest::TryCreateSymlink(dir / "a.vob", dir / "link.mpg");
    fs::create_hard_link(dir / "b.vob", dir / "hard.mpg");
    // Each list makes one output the same file as an input: by name, through a symlink, through a
    // hard link, or by naming the second input as the first output.
    std::vector<Paths> outputLists = {
        {dir / "a.vob", dir / "b.mpg"},
        {dir / "link.mpg", dir / "b.mpg"},
        {dir / "a.mpg", dir / "hard.mpg"},
        {dir / "b.vob", dir / "a.mpg"},  // the first output would destroy the second input
    };
    if (!haveLink) outputLists.erase(outputLists.begin() + 1);  // see kNoSymlinksReason
    for (const Paths& outputs : outputLists) {
        SCOPED_TRACE(ListText(outputs).ToUtf8());
        RecordingHost host;
        // Yes answers are ready, so an empty question list proves the refusal comes before any
        // question.
        host.answers = {true, true};
        EXPECT_EQ(RunJob(host, {dir / "a.vob", dir / "b.vob"}, outputs), ConversionOutcome::Failed);
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_EQ(host.warnings[0].caption, "File Access / Creation error");
        EXPECT_NE(
            host.warnings[0].text.find("Following output file is also one of the input files:\n\n"),
            std::string::npos);
        EXPECT_EQ(host.LastStatus(), "Conversion Aborted");
        EXPECT_TRUE(host.questions.empty());
        // Both inputs keep their bytes and neither new output exists.
        EXPECT_EQ(ReadBytes(dir / "a.vob"), a);
        EXPECT_EQ(ReadBytes(dir / "b.vob"), b);
        EXPECT_FALSE(fs::exists(dir / "a.mpg"));
        EXPECT_FALSE(fs::exists(dir / "b.mpg"));
    }
}

// A dialog that answers each prompt with the next of its picks.
class PickingDialog : public XOpenDialog {
  public:
    explicit PickingDialog(XString pick) : chosen(std::move(pick)) {}
    void SetTitle(const XString&) override {}
    void SetInitialDir(const XString&) override {}
    // Returns the same text every time, so several picks must be given as one '|'-joined string,
    // as the cases below do.
    XString GetFiles() override { return chosen; }
    void SetFileName(const XString&) override {}
    void SetFilter(const XString&) override { MarkFilterSet(); }
    void SetFilterIndex(int) override {}
    int GetFilterIndex() override { return 1; }
    void AddOption(uint8_t) override {}
    // Reports success, so the job proceeds with what GetFiles returns.
    bool Execute() override { return true; }

  private:
    XString chosen;
};

// An input named through the open-file prompt is only known once it is picked: the file the
// user picks must not be written over either.
TEST_F(ConversionJobTest, OutputPickedAsPromptedInputIsRefused) {
    const Bytes a = WriteDvdLike(dir / "a.vob", 20);
    const Bytes old = WriteDvdLike(dir / "a.mpg", 30);
    const XString vob = XString::FromOsName((dir / "a.vob").string());
    const XString mpg = XString::FromOsName((dir / "a.mpg").string());
    // The factory makes the prompt pick a.mpg, the very file named as output.
    SetOpenDialogFactory([&] { return std::make_unique<PickingDialog>(mpg); });
    RecordingHost host;
    // The input text is the prompt prefix followed by a.vob as placeholder; the policy {false,
    // true} would overwrite, so only the input check can keep a.mpg.
    ConversionJob job(host, {u"\\\\#\\ofd(Pick)" + vob, mpg, false}, {false, true});
    EXPECT_EQ(job.Run(), ConversionOutcome::Failed);
    // Reset because the factory is global and its lambda refers to this test's locals.
    SetOpenDialogFactory(nullptr);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0].text, "Following output file is also one of the input files:\n\n" +
                                         mpg.ToUtf8() +
                                         "\n\nPlease choose another name.\n\nConversion "
                                         "will be aborted");
    EXPECT_EQ(host.LastStatus(), "Conversion Aborted");
    EXPECT_EQ(ReadBytes(dir / "a.mpg"), old);
    EXPECT_EQ(ReadBytes(dir / "a.vob"), a);
}

// The prompt is asked once per conversion; what is picked then is what is measured and
// converted, several picks (option m) in order as members of that input, each in its window.
TEST_F(ConversionJobTest, PromptIsAskedOnceAndItsPicksAreConverted) {
    const Bytes a = WriteDvdLike(dir / "a.vob", 300);
    const Bytes b = WriteDvdLike(dir / "b.vob", 200, 90000);
    const Bytes small = WriteDvdLike(dir / "small.vob", 2);
    const XString pickA = XString::FromOsName((dir / "a.vob").string());
    const XString pickB = XString::FromOsName((dir / "b.vob").string());
    const XString placeholder = XString::FromOsName((dir / "small.vob").string());
    const XString mpg = XString::FromOsName((dir / "out.mpg").string());
    struct Case {
        XString prefix;
        XString picks;
        Bytes expected;
        uint64_t pickedSize;
    };
    // b's first 2048 bytes are dropped, as the window of the third case does for each pick.
    const Bytes bWithoutFirstPack(b.begin() + 2048, b.end());
    Bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    Bytes windowed(a.begin() + 2048, a.end());
    windowed.insert(windowed.end(), bWithoutFirstPack.begin(), bWithoutFirstPack.end());
    // One pick, two picks joined with '|' under the m option, and the same two behind a (2048,)
    // window; the expected bytes and the display maximum follow the picked files.
    const std::vector<Case> cases = {
        {u"\\\\#\\ofd(Pick)", pickB, ExpectedOutput(b, {b.size()}), b.size()},
        {u"\\\\#\\ofd(Pick,*.vob,m)", pickA + u"|" + pickB,
         ExpectedOutput(joined, {a.size(), b.size()}), joined.size()},
        {u"\\\\#\\(2048,)\\\\#\\ofd(Pick,*.vob,m)", pickA + u"|" + pickB,
         ExpectedOutput(windowed, {a.size() - 2048, b.size() - 2048}), windowed.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix.ToUtf8());
        size_t asked = 0;
        SetOpenDialogFactory([&] {
            // Counts the dialogs made, which must be one per run.
            ++asked;
            return std::make_unique<PickingDialog>(c.picks);
        });
        RecordingHost host;
        ConversionJob job(host, {c.prefix + placeholder, mpg, false}, {false, true});
        EXPECT_EQ(job.Run(), ConversionOutcome::Completed);
        SetOpenDialogFactory(nullptr);
        EXPECT_EQ(asked, 1u);
        EXPECT_EQ(ReadBytes(dir / "out.mpg"), c.expected);
        // The placeholder is neither converted nor changed.
        EXPECT_EQ(ReadBytes(dir / "small.vob"), small);
        // The display was scaled by the picked files, not by the placeholder.
        ASSERT_FALSE(host.bars.empty());
        EXPECT_EQ(host.bars.front().maximum, c.pickedSize);
        ExpectCompletedDisplay(host);
    }
}

// Cancelled, or nobody to ask: the input cannot be opened and nothing is written.
TEST_F(ConversionJobTest, CancelledPromptIsAnInaccessibleInput) {
    WriteDvdLike(dir / "a.vob", 20);
    const XString vob = XString::FromOsName((dir / "a.vob").string());
    RecordingHost host;
    // This test sets no dialog factory, so there is no dialog to ask, and the job fails as for a
    // missing input.
    ConversionJob job(host, {u"\\\\#\\ofd(Pick)" + vob, vob + u".mpg", false}, {false, true});
    EXPECT_EQ(job.Run(), ConversionOutcome::Failed);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0].caption, "File(s) inaccessible");
    EXPECT_FALSE(fs::exists(dir / "a.vob.mpg"));
}

// A fault in the middle of a chunk costs its one sector: the bytes before and after it in the
// same chunk reach the output.
TEST_F(ConversionJobTest, OnlyTheUnreadableSectorIsLost) {
    const Bytes a = WriteDvdLike(dir / "a.vob", 1200);
    // The fault lies 77 bytes into sector 100 of the second chunk, so only that sector, 2048
    // bytes, should be lost.
    const uint64_t bad = kChunk + 100 * 2048 + 77;
    win32::testhooks::ReadFault fault;
    fault.offset = bad;
    fault.length = 1;
    fault.error = win32::ERROR_CRC;
    ASSERT_TRUE(win32::testhooks::AddReadFault(
        XString::FromOsName((dir / "a.vob").string()).c_str(), fault));
    RecordingHost host;
    ConversionJob job(host, {ListText({dir / "a.vob"}), ListText({dir / "a.mpg"}), false}, {});
    EXPECT_EQ(job.Run(), ConversionOutcome::CompletedWithReadErrors);
    EXPECT_EQ(job.Summary().bytesSkipped, 2048u);
    EXPECT_TRUE(host.SawStatus("Error reading file: " + (dir / "a.vob").string()));
    const Bytes written = ReadBytes(dir / "a.mpg");
    EXPECT_EQ(written, ExpectedOutput(a, {a.size()}, {{bad, 1}}));
    // Against the whole chunk skipped: far more of the input is there.
    EXPECT_GT(written.size(), ExpectedOutput(a, {a.size()}).size() - 3 * 2048);
}

// The trace goes to standard error; a child process with the Info level on writes it to a file.
TEST_F(ConversionJobTest, TraceLinesOfTheCycle) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork, and the trace goes to the debugger on Windows, not to stderr";
#else
    WriteDvdLike(dir / "a.vob", 1200);  // four whole chunks and 360,448 bytes
    win32::testhooks::ReadFault fault;
    // The fault is 5 bytes into the third chunk, so the read at 1048576 fails and only that sector
    // is dropped before reading resumes.
    fault.offset = 2 * kChunk + 5;
    fault.length = 1;
    fault.error = win32::ERROR_CRC;
    ASSERT_TRUE(win32::testhooks::AddReadFault(
        XString::FromOsName((dir / "a.vob").string()).c_str(), fault));
    const fs::path trace = dir / "trace.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error is redirected to the trace file in the child only, leaving the parent's
        // output alone.
        dup2(fd, 2);
        // Enables Info lines so the read cycle is traced.
        logLevelMask = Info;
        RecordingHost host;
        RunJob(host, {dir / "a.vob"}, {dir / "a.mpg"});
        std::exit(0);  // the logger writes what it holds at exit
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::stringstream text;
    text << std::ifstream(trace).rdbuf();
    // Every expected trace line begins with this fixed lead, so a match also checks the level and
    // column.
    const std::string lead = "Info : Main" + std::string(15, ' ');
    // The last read returns the 360448 bytes after four whole chunks and reaches 2457600, the
    // input's full length.
    for (const char* line : {
             "Read::Wait() success, IOByteCnt() = 524288, Pos = 524288",
             "Read::Wait() success, IOByteCnt() = 524288, Pos = 1048576",
             "Read::Wait() fail, IOByteCnt() = 0, Pos = 1048576",
             "Unreadable: 2048 bytes lost at 1048576",  // only the sector with the fault
             "Read::Wait() success, IOByteCnt() = 360448, Pos = 2457600",
             "Final run, Analyzer out = 4",
         })
        EXPECT_NE(text.str().find(lead + line + "\n"), std::string::npos) << line << "\n"
                                                                          << text.str();
#endif
}

// An input cut short while it is read has nothing left to read or skip; the job must end.
TEST_F(ConversionJobTest, InputThatShrinksWhileReadEndsTheJob) {
    WriteDvdLike(dir / "a.vob", 1000);
    RecordingHost host;
    bool cut = false;
    // After the first progress update the input is cut to one chunk, once, leaving the later reads
    // with nothing to return.
    host.onMessages = [&] {
        if (!cut && !host.bars.empty() && host.bars.back().position > 0) {
            fs::resize_file(dir / "a.vob", kChunk);
            cut = true;
        }
    };
    EXPECT_EQ(RunJob(host, {dir / "a.vob"}, {dir / "a.mpg"}), ConversionOutcome::Failed);
    EXPECT_EQ(host.LastStatus(), "Conversion Aborted");
}

}  // namespace
}  // namespace pwtest
