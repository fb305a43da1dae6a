#pragma once

// The fixture of the window tests: every test gets its own settings and
// state folders and Qt's offscreen platform; message boxes and file dialogs
// are answered from scripts and recorded; the desktop (browser, launcher)
// is recorded instead of called. Windows are created in the program's
// order and destroyed in reverse, as at program exit.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Sort.h"
#include "app/main.h"
#include "app/options.h"
#include "platform/shell/LauncherEntry.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/MessageBox.h"
#include "tests/support/Command.h"

namespace pwgui {

std::string Utf8(const XString& text);
XString Text(const std::string& utf8);

struct RecordedBox {
    std::string caption;
    std::string text;
    unsigned flags;
};

class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The three windows, made as the program makes them.
    struct Windows {
        explicit Windows(const std::vector<XString>& arguments) : main(arguments) {}
        TMainForm main;
        TOptionsForm options;
        TSortForm sort;
    };
    std::unique_ptr<Windows> MakeWindows(const std::vector<std::string>& arguments = {});

    // Settings as the program stores them.
    void StoreInteger(const char16_t* name, int32_t value);
    void StoreBool(const char16_t* name, bool value);
    void StoreString(const char16_t* name, const XString& value);
    int32_t ReadInteger(const char16_t* name, int32_t missing);
    bool ReadBool(const char16_t* name, bool missing);
    XString ReadString(const char16_t* name);

    std::filesystem::path Path(const std::string& name) const { return temp / name; }
    XString PathText(const std::string& name) const;
    // A small file that exists (not a program stream).
    XString TouchFile(const std::string& name);

    pwtest::TempDir temp;
    std::vector<RecordedBox> boxes;
    std::deque<int> boxAnswers;  // answers to questions; No when empty
    // Each Execute takes the next answer: the chosen files, or none for Cancel.
    std::deque<std::vector<XString>> dialogAnswers;
    std::vector<std::string> dialogTitles;
    std::vector<std::pair<std::string, std::string>> desktopActions;
    std::vector<shell::LauncherUpdate> launcherUpdates;
};

// Runs `action` in the modal loop of `form` once it is shown; returns at once.
void WhenShownModally(vcl::TForm& form, std::function<void()> action);

// Lets pending events run until `done` or about five seconds have passed.
bool WaitFor(const std::function<bool()>& done);

}  // namespace pwgui
