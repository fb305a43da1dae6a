// Every window by keyboard: the menus' letters and key combinations, the
// buttons' letters, Enter on a focused button or in a field, and Enter and
// Escape in the options and file order windows.

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "platform/vcl/Application.h"
#include "tests/app/gui/GuiFixture.h"

namespace pwgui {
namespace {

class KeyboardTest : public GuiTest {
  protected:
    // The window active with the focus on `focus`, as a user has it.
    static void Activate(vcl::TForm& form, vcl::TControl& focus) {
        QApplication::setActiveWindow(form.Window());
        focus.Widget()->setFocus();
        ASSERT_TRUE(WaitFor([&] { return focus.Focused(); }));
    }
    static void Key(vcl::TControl& target, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(target.Widget(), key, mods);
    }
};

TEST_F(KeyboardTest, CtrlOSelectsInputsAndCtrlQExits) {
    auto w = MakeWindows();
    TMainForm& m = w->main;
    Activate(m, m.OpenFileEdit);
    Key(m.OpenFileEdit, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogTitles.size(), 1u);
    EXPECT_EQ(dialogTitles[0], "Open VOB or VRO file(s) to convert");
    Key(m.OpenFileEdit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return !m.Showing(); }));
}

TEST_F(KeyboardTest, MenusAndButtonsHaveTheirLetters) {
    const XString a = TouchFile("a.vob");
    const XString b = TouchFile("b.vob");
    auto w = MakeWindows();
    TMainForm& m = w->main;
    m.SetInputs(a + u"|" + b);
    Activate(m, m.OpenFileEdit);

    // Alt+S: the select button (pressed as a click shows it, a moment later).
    Key(m.OpenFileEdit, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return dialogTitles.size() == 1u; }));
    // Alt+M: the output field, through its label.
    Key(m.OpenFileEdit, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return m.SaveFileEdit.Focused(); }));
    // Alt+D: the join box.
    Key(m.SaveFileEdit, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return m.CheckBox.Checked(); }));

    // Alt+F opens the File menu, whose items show their letters.
    auto* bar = m.Window()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    Key(m.CheckBox, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return bar->activeAction() != nullptr; }));
    EXPECT_EQ(bar->activeAction()->text().toStdString(), "&File");
    EXPECT_EQ(m.EX.Action()->text().toStdString(), "E&xit");
    EXPECT_EQ(Utf8(m.EX.Caption()), "Exit");
}

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAndInAFieldConverts) {
    const XString a = TouchFile("a.vob");
    auto w = MakeWindows();
    TMainForm& m = w->main;
    m.SetInputs(a);
    Activate(m, m.SaveFileButton);
    dialogAnswers.push_back({});  // cancelled
    Key(m.SaveFileButton, Qt::Key_Return);
    ASSERT_EQ(dialogTitles.size(), 1u);
    EXPECT_EQ(dialogTitles[0], "Select destination folder and choose filename");

    // Enter in the input field starts the conversion (the input is no
    // program stream, so the job ends at once).
    Activate(m, m.OpenFileEdit);
    Key(m.OpenFileEdit, Qt::Key_Return);
    EXPECT_TRUE(m.LastOutcome().has_value());
}

TEST_F(KeyboardTest, EscapeAndTheCloseButtonCloseTheOptionsWindow) {
    auto w = MakeWindows();
    TOptionsForm& o = w->options;
    WhenShownModally(o, [&] {
        QApplication::setActiveWindow(o.Window());
        QTest::keyClick(o.CB3.Widget(), Qt::Key_Escape);
    });
    o.ShowModal();
    EXPECT_FALSE(o.Showing());
    EXPECT_TRUE(o.CB3.Checked());  // Escape did not touch the box

    WhenShownModally(o, [&] { o.CloseButton.Click(); });
    o.ShowModal();
    EXPECT_FALSE(o.Showing());
    EXPECT_EQ(Utf8(o.CloseButton.Caption()), "Close");
}

TEST_F(KeyboardTest, EnterConfirmsAndEscapeCancelsTheFileOrderWindow) {
    auto w = MakeWindows();
    TSortForm& s = w->sort;
    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Return, vcl::mrOk}, std::pair{Qt::Key_Escape, vcl::mrCancel}}) {
        s.LoadList(u"/a.vob|/b.vob");
        WhenShownModally(s, [&, key = key] {
            QApplication::setActiveWindow(s.Window());
            s.ListView.SetSelected(1);
            s.ListView.Widget()->setFocus();
            QTest::keyClick(s.ListView.Widget(), key);
        });
        EXPECT_EQ(s.ShowModal(), expected);
    }
}

}  // namespace
}  // namespace pwgui
