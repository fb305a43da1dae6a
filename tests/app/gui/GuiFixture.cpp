/*
 * Implements the window-test fixture. SetUp points Qt at its offscreen platform and the settings
 * and state folders into the test's temporary folder, then installs four hooks that record message
 * boxes, file dialogs, desktop actions and launcher updates in the fixture's members and answer
 * from its queues; TearDown removes all four. MakeWindows builds the three windows from argument
 * strings and shows the main one, and the settings helpers go through the program's own storage.
 * WhenShownModally and WaitFor drive the event loop from timers and polling.
 */
#include "tests/app/gui/GuiFixture.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/VCLRegister.h"
#include "platform/shell/Desktop.h"
#include "platform/vcl/Application.h"

namespace pwgui {

std::string Utf8(const XString& text) {
    return text.ToUtf8();
}
XString Text(const std::string& utf8) {
    return XString::FromUtf8(utf8);
}

void GuiTest::SetUp() {
    // These variables are set before the application is initialized; removing
    // DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR keeps the test off the user's session.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (temp / "state").c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
    vcl::Application().InitializeDefault();

    // Every box is recorded; boxes other than Yes/No get OK without using an answer, and Yes/No
    // boxes take the next queued answer, or No when the queue is empty.
    vcl::SetMessageBoxHook([this](const vcl::MessageBoxRequest& request) {
        boxes.push_back({Utf8(request.caption), Utf8(request.text), request.flags});
        if ((request.flags & vcl::MB_BUTTONMASK) != vcl::MB_YESNO) return vcl::IDOK;
        if (boxAnswers.empty()) return vcl::IDNO;
        const int answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    });
    // An empty queue and an empty answer both count as Cancel; the title is recorded either way.
    vcl::SetFileDialogHook([this](vcl::TOpenDialog& dialog) {
        dialogTitles.push_back(Utf8(dialog.Title));
        if (dialogAnswers.empty()) return false;
        dialog.Files = dialogAnswers.front();
        dialogAnswers.pop_front();
        return !dialog.Files.empty();
    });
    shell::SetDesktopActionsForTesting([this](const char* action, const XString& target) {
        desktopActions.emplace_back(action, Utf8(target));
    });
    shell::SetLauncherSinkForTesting(
        [this](const shell::LauncherUpdate& update) { launcherUpdates.push_back(update); });
}

// Each hook captures `this`, so all four are removed before the fixture goes away.
void GuiTest::TearDown() {
    vcl::SetMessageBoxHook(nullptr);
    vcl::SetFileDialogHook(nullptr);
    shell::SetDesktopActionsForTesting(nullptr);
    shell::SetLauncherSinkForTesting(nullptr);
}

std::unique_ptr<GuiTest::Windows> GuiTest::MakeWindows(const std::vector<std::string>& arguments) {
    std::vector<XString> words;
    for (const std::string& argument : arguments)
        words.push_back(Text(argument));
    // Windows builds main, options and sort in member order, and they are destroyed in reverse.
    auto windows = std::make_unique<Windows>(words);
    windows->main.Show();
    // Pending events, such as those of showing, run before the test inspects the window.
    vcl::Application().ProcessMessages();
    return windows;
}

void GuiTest::StoreInteger(const char16_t* name, int32_t value) {
    // Each call opens the register afresh, so values stored here are read back through the same
    // storage the windows use.
    VCLRegister(u"Packwright", true).WriteInteger(name, value);
}
void GuiTest::StoreBool(const char16_t* name, bool value) {
    VCLRegister(u"Packwright", true).WriteBool(name, value);
}
void GuiTest::StoreString(const char16_t* name, const XString& value) {
    VCLRegister(u"Packwright", true).WriteString(XString(name), value);
}
int32_t GuiTest::ReadInteger(const char16_t* name, int32_t missing) {
    return VCLRegister(u"Packwright", true).ReadInteger(name, missing);
}
bool GuiTest::ReadBool(const char16_t* name, bool missing) {
    return VCLRegister(u"Packwright", true).ReadBool(name, missing);
}
XString GuiTest::ReadString(const char16_t* name) {
    return VCLRegister(u"Packwright", true).ReadString(name);
}

XString GuiTest::PathText(const std::string& name) const {
    return XString::FromOsName(Path(name).native());
}

XString GuiTest::TouchFile(const std::string& name) {
    std::ofstream(Path(name)) << "x";
    return PathText(name);
}

// Polls every 5 ms and runs `action` once, when the form is modal and showing, then stops and
// deletes the timer; `form` is captured by reference and must outlive that moment.
void WhenShownModally(vcl::TForm& form, std::function<void()> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &form, action] {
        if (!form.Modal() || !form.Showing()) return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

bool WaitFor(const std::function<bool()>& done) {
    // At most 500 rounds of events with a 10 ms sleep each, about five seconds; the last call to
    // `done` decides, so a condition met in the final round still counts.
    for (int i = 0; i < 500 && !done(); ++i) {
        vcl::Application().ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace pwgui
