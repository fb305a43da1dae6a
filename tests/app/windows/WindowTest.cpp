// The program's windows on Windows as the system shows them (under wine,
// on an X server of their own): the main window opens with every control
// and its menu, and a conversion started with a click on its Convert button
// writes the bytes analyze-ps.exe writes for the same input (the window joins
// with closed gaps by default); the end of the session stops a conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Sort.h"
#include "app/main.h"
#include "app/options.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/MessageBox.h"
#include "tests/support/Command.h"
#include "tests/support/MediaSamples.h"
#include "tests/support/TempDir.h"

namespace {
// Before the system's headers, whose macros have these names.
constexpr int kAnswerOk = vcl::IDOK;
}  // namespace

// After the program's headers, whose names the system's macros would replace.
#include <windows.h>

#include <commctrl.h>

namespace {

std::string Utf8(const std::wstring& text) {
    return XString(std::u16string(text.begin(), text.end())).ToUtf8();
}

std::string TextOf(HWND window) {
    std::vector<wchar_t> text(size_t(GetWindowTextLengthW(window)) + 1);
    const int length = GetWindowTextW(window, text.data(), int(text.size()));
    return Utf8(std::wstring(text.data(), size_t(length)));
}

std::string ClassOf(HWND window) {
    wchar_t name[128] = {};
    const int length = GetClassNameW(window, name, 128);
    return Utf8(std::wstring(name, size_t(length)));
}

HWND HandleOf(const vcl::TControl& control) {
    return reinterpret_cast<HWND>(control.Handle());
}

// Every child window of `window`, one line each, for failure messages.
std::string Tree(HWND window) {
    std::string tree;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM parameter) -> BOOL {
            std::string& lines = *reinterpret_cast<std::string*>(parameter);
            lines.append(ClassOf(child)).append(" \"").append(TextOf(child)).append("\"");
            if (!IsWindowVisible(child)) lines.append(" hidden");
            if (!IsWindowEnabled(child)) lines.append(" disabled");
            lines.append("\n");
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tree));
    return tree;
}

// The captions of a menu's items, "|" between them, submenus in brackets.
std::string MenuText(HMENU menu) {
    std::string text;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t caption[256] = {};
        const int length = GetMenuStringW(menu, UINT(i), caption, 256, MF_BYPOSITION);
        if (i > 0) text += "|";
        text += Utf8(std::wstring(caption, size_t(length)));
        if (HMENU sub = GetSubMenu(menu, i)) text.append("[").append(MenuText(sub)).append("]");
    }
    return text;
}

// The status bar's text as the system shows it.
std::string StatusText(const TMainForm& form) {
    HWND bar = HandleOf(form.StatusBar);
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0));
    std::vector<wchar_t> text(size_t(length) + 1);
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    return Utf8(std::wstring(text.data(), length));
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program's settings start empty; the window tests run alone.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Larkspan\\Packwright");
        vcl::Application().InitializeDefault();
        vcl::Application().SelectPlatform();
        if (vcl::Application().TerminalMode())
            GTEST_SKIP() << "no desktop to open windows on: make test-windows runs these on Xvfb";
        vcl::SetMessageBoxHook([this](const vcl::MessageBoxRequest& request) {
            boxes.push_back(request.text.ToUtf8());
            return kAnswerOk;
        });
        vcl::SetFileDialogHook([](vcl::TOpenDialog&) { return false; });
        windows = std::make_unique<Windows>();
        windows->main.Show();
        vcl::Application().ProcessMessages();
    }
    void TearDown() override {
        windows.reset();
        vcl::SetMessageBoxHook(nullptr);
        vcl::SetFileDialogHook(nullptr);
    }

    // Lets the window run until `done`, a minute at the most.
    bool RunUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done() && std::chrono::steady_clock::now() < end) {
            vcl::Application().ProcessMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return done();
    }

    // The three windows, made in the program's order.
    struct Windows {
        TMainForm main{std::vector<XString>{}};
        TOptionsForm options;
        TSortForm sort;
    };
    std::unique_ptr<Windows> windows;
    std::vector<std::string> boxes;
    pwtest::TempDir temp;
};

TEST_F(WindowTest, MainWindowOpensWithEveryControlAndItsMenu) {
    TMainForm& m = windows->main;
    HWND form = HandleOf(m);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_EQ(TextOf(form), "Packwright 4.1 [64-bit]");

    struct Expected {
        const vcl::TControl& control;
        const char* windowClass;
        const char* text;
        bool enabled;
    };
    const Expected controls[] = {
        {m.OpenFileButton, "Button", "&Select VOB or VRO file(s)", true},
        {m.OpenFileEdit, "Edit", "", true},
        {m.SaveFileLabel, "Static", "Save as &MPG file(s):", true},
        {m.SaveFileEdit, "Edit", "", false},
        {m.SaveFileButton, "Button", "...", false},
        {m.SortFileButton, "Button", "<->", false},
        {m.CheckBox, "Button", "Convert input files and a&dd them to one single file", false},
        {m.ConvertButton, "Button", "&Convert to MPG", false},
        {m.ProgressBar, "msctls_progress32", "", true},
    };
    for (const Expected& expected : controls) {
        HWND window = HandleOf(expected.control);
        SCOPED_TRACE(expected.text);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsChild(form, window));
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(ClassOf(window), expected.windowClass);
        EXPECT_EQ(TextOf(window), expected.text);
        EXPECT_EQ(IsWindowEnabled(window) != FALSE, expected.enabled);
    }
    EXPECT_EQ(StatusText(m), "Ready when you are. Start with selecting a VOB or VRO file");
    EXPECT_EQ(MenuText(GetMenu(form)),
              "&File[&Select VOB or VRO file(s)\tCtrl+O|E&xit\tCtrl+Q]|&Options[&Options]|"
              "&Info[&Packwright|&Made possible by Corvane [Check it out]|"
              "&Buy me a coffee [Appreciated]]");
    if (HasFailure()) ADD_FAILURE() << "the window holds:\n" << Tree(form);
}

TEST_F(WindowTest, ConversionStartedWithTheConvertButtonCompletes) {
    if (!pwtest::HaveFfmpeg()) GTEST_SKIP() << pwtest::noFfmpegMessage;
    std::string error;
    const auto sample = pwtest::SamplePath(pwtest::MediaSample::PalDvdMp2, &error);
    ASSERT_TRUE(sample) << error;
    const std::filesystem::path input = temp / "title.vob";
    std::filesystem::copy_file(*sample, input);

    TMainForm& m = windows->main;
    // The name pasted into the input field; the output name follows.
    SetWindowTextW(HandleOf(m.OpenFileEdit), input.wstring().c_str());
    vcl::Application().ProcessMessages();
    const std::filesystem::path output = temp / "title.vob.mpg";
    EXPECT_EQ(TextOf(HandleOf(m.SaveFileEdit)), output.string());
    HWND convert = HandleOf(m.ConvertButton);
    ASSERT_TRUE(IsWindowEnabled(convert)) << StatusText(m);

    PostMessageW(convert, BM_CLICK, 0, 0);
    const std::string completed = "Conversion Completed: 1 output file(s) written";
    ASSERT_TRUE(RunUntil([&] { return StatusText(m) == completed; })) << StatusText(m);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    HWND bar = HandleOf(m.ProgressBar);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(TextOf(convert), "&Convert to MPG");

    const std::filesystem::path reference = temp / "reference.mpg";
    const pwtest::CommandResult tool =
        pwtest::RunCommand({std::string(PW_TEST_BINARY_DIR) + "/tools/analyze-ps", "--close-gaps",
                            reference.string(), input.string()});
    ASSERT_EQ(tool.exitCode, 0) << tool.errors;
    const std::vector<uint8_t> written = pwtest::ReadBytes(output);
    EXPECT_FALSE(written.empty());
    const std::vector<uint8_t> expected = pwtest::ReadBytes(reference);
    EXPECT_TRUE(written == expected) << "the window wrote " << written.size()
                                     << " other bytes than analyze-ps's " << expected.size();
}

// The system sends the end of the session from a thread of its own; here it comes once the job
// shows progress. The job stops as at Ctrl+C: aborted, its output kept and properly ended.
TEST_F(WindowTest, EndOfTheSessionDuringAConversionStopsItAsCtrlCWould) {
    if (!pwtest::HaveFfmpeg()) GTEST_SKIP() << pwtest::noFfmpegMessage;
    std::string error;
    const auto sample = pwtest::SamplePath(pwtest::MediaSample::PalDvdMp2, &error);
    ASSERT_TRUE(sample) << error;
    // Several inputs, so that the job is still running when the message comes.
    std::wstring inputs;
    for (const char* name : {"a.vob", "b.vob", "c.vob", "d.vob"}) {
        std::filesystem::copy_file(*sample, temp / name);
        inputs += (inputs.empty() ? L"" : L"|") + (temp / name).wstring();
    }
    TMainForm& m = windows->main;
    vcl::Application().SetOnStopSignal([&m] { m.StopBySignal(); });
    SetWindowTextW(HandleOf(m.OpenFileEdit), inputs.c_str());
    vcl::Application().ProcessMessages();
    HWND bar = HandleOf(m.ProgressBar);
    HWND form = reinterpret_cast<HWND>(m.Handle());
    std::atomic<bool> sent{false};
    std::thread session([&] {
        while (SendMessageW(bar, PBM_GETPOS, 0, 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SendMessageW(form, WM_ENDSESSION, TRUE, 0);
        sent = true;
    });
    PostMessageW(HandleOf(m.ConvertButton), BM_CLICK, 0, 0);
    const bool ended = RunUntil([&] { return sent && !m.Busy(); });
    session.join();
    vcl::Application().SetOnStopSignal(nullptr);
    ASSERT_TRUE(ended) << StatusText(m);
    EXPECT_TRUE(m.StoppedBySignal());
    EXPECT_EQ(m.LastOutcome(), ConversionOutcome::Aborted) << StatusText(m);
    const std::vector<uint8_t> written = pwtest::ReadBytes(temp / "a.vob.mpg");
    ASSERT_GE(written.size(), 4u);
    const uint8_t endCode[] = {0x00, 0x00, 0x01, 0xB9};
    EXPECT_TRUE(std::equal(written.end() - 4, written.end(), std::begin(endCode)));
}

}  // namespace
