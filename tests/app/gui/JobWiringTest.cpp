// The convert button driving the conversion job: an unattended command line
// converting two ffmpeg-made inputs into one output, a press during a job
// aborting it, read errors, the overwrite question and the options' switches.

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "app/ExitStatus.h"
#include "platform/vcl/Application.h"
#include "platform/win32/Win32Testing.h"
#include "tests/app/gui/GuiFixture.h"
#include "tests/support/MediaSamples.h"
#include "tests/support/PsBuilder.h"

namespace pwgui {
namespace {

// Fixture for the conversion-job tests. Windows come from MakeWindows, and some tests install read
// faults on their inputs through Fault. TearDown removes those faults again.
class JobWiringTest : public GuiTest {
  protected:
    void TearDown() override {
        // Faults are cleared before the base teardown, so none installed by this test reaches the
        // files of the next one.
        win32::testhooks::ClearReadFaults();
        GuiTest::TearDown();
    }

    // A copy of an ffmpeg sample of our own (read faults belong to a file).
    XString Sample(const std::string& name) {
        // Without ffmpeg an empty XString comes back. Both tests that call this skip through
        // HaveFfmpeg before they get here, so the empty value is never used.
        if (!pwtest::HaveFfmpeg()) return XString();
        std::string error;
        // SamplePath reports failure through an empty result and the text in `error`. EXPECT_TRUE
        // only logs that text and lets execution go on, which is why the next line returns on its
        // own.
        const auto sample = pwtest::SamplePath(pwtest::MediaSample::PalDvdMp2, &error);
        EXPECT_TRUE(sample) << error;
        if (!sample) return XString();
        // Each call copies the sample under a new name in the test folder. "a.vob" and "b.vob"
        // therefore hold the same content but are separate files.
        std::filesystem::copy_file(*sample, Path(name));
        return PathText(name);
    }
    // Needs no ffmpeg. The pack count sets how long a job runs: 4096 packs give a job long enough
    // to interrupt, while 16 or 64 give jobs that end almost at once.
    XString Synthetic(const std::string& name, size_t packs) {
        pwtest::WriteBytes(Path(name), pwtest::DvdLikeStream(packs));
        return PathText(name);
    }
    // Runs the message loop as the program does, with a time limit.
    void RunLoop() {
        // Two-minute limit: if nothing else ends the loop first, the timer terminates it, so a job
        // that never finishes cannot hang the test run.
        QTimer::singleShot(120000, [] { vcl::Application().Terminate(); });
        vcl::Application().Run();
    }
    // ffprobe prints the codec type of each stream, one per line, as csv without the section
    // prefix. Callers only search this text for "video" and "audio".
    std::string StreamKinds(const std::string& name) {
        return pwtest::RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type",
                                   "-of", "csv=p=0", Path(name).string()})
            .output;
    }
    // Reads of `length` bytes from `offset` fail with `error` after waiting `delay` milliseconds.
    // The tests pass error 0 together with a delay when they only want reads to be slow.
    void Fault(const XString& file, uint64_t offset, uint64_t length, uint32_t error,
               uint32_t delay = 0) {
        win32::testhooks::ReadFault fault;
        fault.offset = offset;
        fault.length = length;
        fault.error = error;
        fault.delayMilliseconds = delay;
        // ASSERT_TRUE inside a void helper returns from this helper only. The calling test
        // continues, with the failure recorded.
        ASSERT_TRUE(win32::testhooks::AddReadFault(file.c_str(), fault));
    }
};

// Both inputs are copies of one sample, so the joined output must hold exactly twice the frames of
// a.vob. Because the join box is set, no per-input output such as a.vob.mpg may appear.
TEST_F(JobWiringTest, UnattendedCommandLineJoinsTwoInputsIntoOneOutputAndCloses) {
    if (!pwtest::HaveFfmpeg()) GTEST_SKIP() << pwtest::noFfmpegMessage;
    const XString a = Sample("a.vob");
    const XString b = Sample("b.vob");
    const XString out = PathText("out.mpg");
    // /i lists both inputs separated by '|' and /o names the single output. /1 sets the join box,
    // as the next line checks, /run starts the job, and /c lets the window close itself when the
    // job ends.
    auto w = MakeWindows({"/i:" + Utf8(a) + "|" + Utf8(b), "/o:" + Utf8(out), "/1", "/run", "/c"});
    EXPECT_TRUE(w->main.CheckBox.Checked());
    // Returns when the window closes itself or the two-minute limit fires. ClosedBySwitch below
    // tells these two apart.
    RunLoop();

    TMainForm& m = w->main;
    EXPECT_TRUE(m.ClosedBySwitch());
    ASSERT_TRUE(m.LastOutcome());
    EXPECT_EQ(*m.LastOutcome(), ConversionOutcome::Completed);
    // ExitCodeFor turns an outcome into the process exit code. Across these tests, Completed gives
    // 0, Aborted and Failed give 1, OutputSkipped gives 2 and CompletedWithReadErrors gives 3.
    EXPECT_EQ(ExitCodeFor(m.LastOutcome()), 0);
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()), "Conversion Completed: 1 output file(s) written");
    // The end of the job stays on screen: 100 %, idle button.
    EXPECT_EQ(m.ProgressBar.Position(), m.ProgressBar.Max());
    EXPECT_EQ(Utf8(m.ConvertButton.Caption()), "Convert to MPG");
    // `boxes` holds every message box the fixture intercepted. An unattended run must not ask
    // anything.
    EXPECT_TRUE(boxes.empty());

    // Both inputs' frames, one after the other, in one output.
    auto count = [](const std::map<int, std::vector<std::string>>& frames) {
        size_t n = 0;
        for (const auto& stream : frames)
            n += stream.second.size();
        return n;
    };
    const size_t inputFrames = count(pwtest::FrameHashes(Path("a.vob")));
    ASSERT_GT(inputFrames, 0u);
    // For example, if a.vob yields 250 frames over its streams, out.mpg must yield 500. An output
    // that dropped or repeated part of an input fails here.
    EXPECT_EQ(count(pwtest::FrameHashes(Path("out.mpg"))), 2 * inputFrames);
    EXPECT_FALSE(std::filesystem::exists(Path("a.vob.mpg")));
}

// Click runs the whole job and returns only when it is over. While the job runs, events are still
// processed, so the 5 ms watcher keeps ticking and presses the button again from inside the job.
TEST_F(JobWiringTest, APressDuringAJobAbortsIt) {
    const XString input = Synthetic("long.vob", 4096);  // 16 chunks
    Fault(input, 0, UINT64_MAX, 0, 40);                 // every read takes a while
    auto w = MakeWindows({"-i:" + Utf8(input)});
    TMainForm& m = w->main;

    std::vector<std::string> statusWhileBusy;
    bool menuLockedDuringJob = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Ticks before the job starts or after it ends record nothing.
        if (!m.Busy()) return;
        statusWhileBusy.push_back(Utf8(m.StatusBar.SimpleText()));
        // The menu items OF and O1 and the input field must all be disabled while busy. The flag
        // keeps the reading of the last busy tick.
        menuLockedDuringJob = !m.OF.Enabled() && !m.O1.Enabled() && !m.OpenFileEdit.Enabled();
        // Waiting for a nonzero position ensures at least one chunk was processed before the
        // abort, so the partial output has content to check.
        if (m.ProgressBar.Position() == 0) return;
        EXPECT_EQ(Utf8(m.ConvertButton.Caption()), "Abort");
        // Stopped before pressing, so a later tick cannot press the button a second time.
        watcher.stop();
        m.ConvertButton.Click();
        // The press only requests the abort, and the status reads "Conversion Aborting" at once.
        // "Conversion Aborted" appears after the job winds down, as checked once Click returns.
        statusWhileBusy.push_back(Utf8(m.StatusBar.SimpleText()));
    });
    watcher.start();
    m.ConvertButton.Click();

    EXPECT_TRUE(menuLockedDuringJob);
    // At least two entries: one from a busy tick, and the one pushed right after the press.
    ASSERT_GE(statusWhileBusy.size(), 2u);
    // The timer may first see the status from before the job's first chunk.
    EXPECT_TRUE(std::any_of(statusWhileBusy.begin(), statusWhileBusy.end(),
                            [](const std::string& s) { return s.rfind("Processing: ", 0) == 0; }));
    EXPECT_EQ(statusWhileBusy.back(), "Conversion Aborting");
    ASSERT_TRUE(m.LastOutcome());
    EXPECT_EQ(*m.LastOutcome(), ConversionOutcome::Aborted);
    EXPECT_EQ(ExitCodeFor(m.LastOutcome()), 1);
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()), "Conversion Aborted");
    EXPECT_FALSE(m.Busy());
    EXPECT_TRUE(m.OF.Enabled());
    // The partial output ends with a program end code.
    const pwtest::Bytes output = pwtest::ReadBytes(Path("long.vob.mpg"));
    ASSERT_GE(output.size(), 4u);
    // Smaller than the input shows that the job stopped before reading everything.
    EXPECT_LT(output.size(), std::filesystem::file_size(Path("long.vob")));
    EXPECT_EQ(pwtest::Bytes(output.end() - 4, output.end()), (pwtest::Bytes{0, 0, 1, 0xB9}));
}

// The slow a.vob keeps the job running. The sorter would reverse the inputs if the sort window
// ever opened, so an unchanged "a|b" proves a press on the sort button during the job opened
// nothing.
TEST_F(JobWiringTest, TheFileOrderCannotBeChangedDuringAJob) {
    const XString a = Synthetic("a.vob", 4096);
    const XString b = Synthetic("b.vob", 64);
    Fault(a, 0, UINT64_MAX, 0, 40);
    auto w = MakeWindows({"-i:" + Utf8(a) + "|" + Utf8(b)});
    TMainForm& m = w->main;
    TSortForm& s = w->sort;
    // Should the window come up, it hands back the inputs in another order.
    QTimer sorter;
    sorter.setInterval(5);
    QObject::connect(&sorter, &QTimer::timeout, [&] {
        // Acts only while the sort window is shown modally. It moves row 1 with the up-down
        // control's Next button, then confirms with OK.
        if (!s.Modal() || !s.Showing()) return;
        s.ListView.SetSelected(1);
        s.UpDown.Click(vcl::TUDBtnType::Next);
        s.OKButton.Click();
    });
    sorter.start();

    bool sortButtonEnabled = true;
    bool stillBusyAfterPress = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!m.Busy() || m.ProgressBar.Position() == 0) return;
        watcher.stop();
        // Read before the press. A click on a disabled button does nothing, and the job must still
        // be running right after it.
        sortButtonEnabled = m.SortFileButton.Enabled();
        m.SortFileButton.Click();
        stillBusyAfterPress = m.Busy();
        // The abort press ends the job, so the test's own Click returns.
        m.ConvertButton.Click();
    });
    watcher.start();
    m.ConvertButton.Click();

    EXPECT_FALSE(sortButtonEnabled);
    EXPECT_TRUE(stillBusyAfterPress);
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), Utf8(a + u"|" + b));
    EXPECT_EQ(*m.LastOutcome(), ConversionOutcome::Aborted);
    // Once the job is over, the sort button is enabled again.
    EXPECT_TRUE(m.SortFileButton.Enabled());
}

// "-run" starts the job from the message loop. Closing the window mid-job must abort the job, and
// unlike the /c switch the close does not count as closed by switch.
TEST_F(JobWiringTest, ClosingTheWindowDuringAJobAbortsIt) {
    const XString input = Synthetic("long.vob", 4096);
    Fault(input, 0, UINT64_MAX, 0, 40);
    auto w = MakeWindows({"-i:" + Utf8(input), "-run"});
    TMainForm& m = w->main;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!m.Busy() || m.ProgressBar.Position() == 0) return;
        closer.stop();
        // Close is called once, only after progress shows, so the abort hits a running job.
        m.Close();
    });
    closer.start();
    RunLoop();
    ASSERT_TRUE(m.LastOutcome());
    EXPECT_EQ(*m.LastOutcome(), ConversionOutcome::Aborted);
    EXPECT_FALSE(m.ClosedBySwitch());
    EXPECT_FALSE(m.Showing());
    // A partial output smaller than the input confirms the job stopped early instead of finishing
    // before the close.
    EXPECT_LT(std::filesystem::file_size(Path("long.vob.mpg")),
              std::filesystem::file_size(Path("long.vob")));
}

TEST_F(JobWiringTest, UnreadableBytesAreSkippedAndReported) {
    const XString input = Synthetic("scratched.vob", 1024);
    // Reads of 1000 bytes from offset 600000 fail with a CRC error instead of being slow, and the
    // job must get past them.
    Fault(input, 600000, 1000, win32::ERROR_CRC);
    auto w = MakeWindows({"-i:" + Utf8(input)});
    TMainForm& m = w->main;
    // The error state colours the bar: its palette changes at that moment.
    struct PaletteWatch : QObject {
        std::function<void()> changed;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::PaletteChange) changed();
            // Returning false lets the event reach the bar as usual.
            return false;
        }
    } watch;
    bool sawErrorState = false;
    watch.changed = [&] {
        // With |= the flag stays set once seen; a later change back to normal does not clear it.
        sawErrorState |= m.ProgressBar.State() == vcl::TProgressBarState::Error;
    };
    m.ProgressBar.Widget()->installEventFilter(&watch);
    m.ConvertButton.Click();
    // Removed once the job is over, so no later palette event calls `changed`.
    m.ProgressBar.Widget()->removeEventFilter(&watch);
    ASSERT_TRUE(m.LastOutcome());
    EXPECT_EQ(*m.LastOutcome(), ConversionOutcome::CompletedWithReadErrors);
    EXPECT_EQ(ExitCodeFor(m.LastOutcome()), 3);
    // The status reads like a normal completion. Only the outcome and exit code 3 tell the read
    // errors apart.
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()), "Conversion Completed: 1 output file(s) written");
    EXPECT_TRUE(sawErrorState);
}

// in.vob.mpg already holds three bytes. Answering No must keep those bytes, skip the only output
// and give exit code 2.
TEST_F(JobWiringTest, AnExistingOutputIsKeptWhenTheAnswerIsNo) {
    const XString input = Synthetic("in.vob", 64);
    pwtest::WriteBytes(Path("in.vob.mpg"), {1, 2, 3});
    auto w = MakeWindows({"-i:" + Utf8(input)});
    TMainForm& m = w->main;
    vcl::TProgressBarState stateDuringQuestion = vcl::TProgressBarState::Normal;
    // The hook replaces the real box. It records the request, notes the bar's state while the
    // question is open, and answers No.
    vcl::SetMessageBoxHook([&](const vcl::MessageBoxRequest& request) {
        boxes.push_back({Utf8(request.caption), Utf8(request.text), request.flags});
        stateDuringQuestion = m.ProgressBar.State();
        return vcl::IDNO;
    });
    m.ConvertButton.Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "File exists");
    EXPECT_EQ(boxes[0].text,
              "The output file already exists\n\nOk to Overwrite ?\n\n" + Utf8(input) + ".mpg");
    EXPECT_EQ(boxes[0].flags, vcl::MB_YESNO | vcl::MB_ICONEXCLAMATION);
    EXPECT_EQ(stateDuringQuestion, vcl::TProgressBarState::Paused);
    EXPECT_EQ(*m.LastOutcome(), ConversionOutcome::OutputSkipped);
    EXPECT_EQ(ExitCodeFor(m.LastOutcome()), 2);
    EXPECT_EQ(pwtest::ReadBytes(Path("in.vob.mpg")), (pwtest::Bytes{1, 2, 3}));
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()), "Nothing written: 1 existing output file(s) kept");
}

// All three outputs exist. The first question offers a check box, and ticking it applies the
// answer to the other two outputs, so exactly one question is asked for No and for Yes alike.
TEST_F(JobWiringTest, OneAnswerCanBeGivenForEveryOutputLeft) {
    std::string inputs;
    for (const char* name : {"a.vob", "b.vob", "c.vob"}) {
        const XString input = Synthetic(name, 16);
        pwtest::WriteBytes(Path(std::string(name) + ".mpg"), {1, 2, 3});
        if (!inputs.empty()) inputs += '|';
        inputs += Utf8(input);
    }
    // Each answer gets fresh windows. The No pass keeps the 3-byte files, so the Yes pass meets
    // the same three existing outputs.
    for (const int answer : {vcl::IDNO, vcl::IDYES}) {
        auto w = MakeWindows({"-i:" + inputs});
        TMainForm& m = w->main;
        std::vector<vcl::MessageBoxRequest> asked;
        std::string statusWhileAsked;
        vcl::SetMessageBoxHook([&](const vcl::MessageBoxRequest& request) {
            asked.push_back(request);
            statusWhileAsked = Utf8(m.StatusBar.SimpleText());
            // `checked` is set only when the box offers a check box. Ticking it is what extends
            // the answer to the remaining outputs.
            if (request.checked) *request.checked = true;
            return answer;
        });
        m.ConvertButton.Click();
        ASSERT_EQ(asked.size(), 1u) << answer;
        // "other 2" is the three outputs minus the one being asked about.
        EXPECT_EQ(Utf8(asked[0].checkText), "Give this answer for the other 2 output file(s)");
        EXPECT_EQ(statusWhileAsked, "Waiting for your answer: the output file exists");
        if (answer == vcl::IDNO) {
            EXPECT_EQ(Utf8(m.StatusBar.SimpleText()),
                      "Nothing written: 3 existing output file(s) kept");
            EXPECT_EQ(pwtest::ReadBytes(Path("c.vob.mpg")), (pwtest::Bytes{1, 2, 3}));
        } else {
            EXPECT_EQ(Utf8(m.StatusBar.SimpleText()),
                      "Conversion Completed: 3 output file(s) written");
            // More than three bytes means the file was overwritten with a conversion.
            EXPECT_GT(std::filesystem::file_size(Path("c.vob.mpg")), 3u);
        }
    }
}

// gone.vob never exists. Calling the handler directly runs the input check that a click on the
// disabled button cannot reach. The check reports one "File(s) inaccessible" box, the outcome
// Failed and no output.
TEST_F(JobWiringTest, AMissingInputIsReportedAndNothingIsWritten) {
    auto w = MakeWindows({"-i:" + Utf8(PathText("gone.vob"))});
    w->main.ConvertButton.Click();  // the button is disabled; the click does nothing
    EXPECT_FALSE(w->main.LastOutcome());
    w->main.ConvertButtonClick();  // as the "run" switch does
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "File(s) inaccessible");
    EXPECT_EQ(*w->main.LastOutcome(), ConversionOutcome::Failed);
    EXPECT_EQ(ExitCodeFor(w->main.LastOutcome()), 1);
    EXPECT_EQ(Utf8(w->main.StatusBar.SimpleText()), "Conversion Aborted");
    EXPECT_FALSE(std::filesystem::exists(Path("gone.vob.mpg")));
}

TEST_F(JobWiringTest, AJobEndedByAnExceptionCountsAsFailedAndLeavesTheWindowIdle) {
    // The file exists while the windows are made, so the convert button is enabled for the click
    // below. Removing it afterwards makes the job meet a missing input and show a box.
    const XString input = TouchFile("in.vob");
    auto w = MakeWindows({"-i:" + Utf8(input)});
    std::filesystem::remove(Path("in.vob"));
    bool thrown = false;
    vcl::SetMessageBoxHook([&](const vcl::MessageBoxRequest& request) {
        boxes.push_back({Utf8(request.caption), Utf8(request.text), request.flags});
        // Only the first box throws. Any later box answers IDOK, so the rest of the handling runs
        // to its end.
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("no memory for a message");
        }
        return vcl::IDOK;
    });
    w->main.ConvertButton.Click();
    ASSERT_TRUE(thrown);
    EXPECT_EQ(*w->main.LastOutcome(), ConversionOutcome::Failed);
    EXPECT_EQ(ExitCodeFor(w->main.LastOutcome()), 1);
    EXPECT_FALSE(w->main.Busy());
    EXPECT_EQ(Utf8(w->main.ConvertButton.Caption()), "Convert to MPG");
    // The exception's text ends up as the status, and the button is back to its idle caption.
    EXPECT_EQ(Utf8(w->main.StatusBar.SimpleText()), "no memory for a message");
}

// "-npy" is passed at start. Unchecking CB4 in the options window drops the video packets, and the
// very next job picks the change up; checking it again brings video back for the following job,
// with no restart.
TEST_F(JobWiringTest, TheOptionsSwitchesReachTheNextJobWithoutARestart) {
    if (!pwtest::HaveFfmpeg()) GTEST_SKIP() << pwtest::noFfmpegMessage;
    const XString a = Sample("a.vob");
    auto w = MakeWindows({"-i:" + Utf8(a), "-npy"});
    w->options.CB4.SetChecked(false);  // no video packets
    w->main.ConvertButton.Click();
    std::string kinds = StreamKinds("a.vob.mpg");
    EXPECT_EQ(kinds.find("video"), std::string::npos) << kinds;
    EXPECT_NE(kinds.find("audio"), std::string::npos) << kinds;
    w->options.CB4.SetChecked(true);
    w->main.ConvertButton.Click();
    kinds = StreamKinds("a.vob.mpg");
    EXPECT_NE(kinds.find("video"), std::string::npos) << kinds;
}

}  // namespace
}  // namespace pwgui
