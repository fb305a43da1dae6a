// The file order window: loading, moving rows with Ctrl+Up/Down and the
// arrows, Delete, F2 editing, adding through the dialog, and OK / Cancel
// from the main window's button.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "platform/vcl/Application.h"
#include "tests/app/gui/GuiFixture.h"

namespace pwgui {
namespace {

// Helpers that read the rows and send keys straight to the list widget.
class SortWindowTest : public GuiTest {
  protected:
    // Row texts in view order, converted to UTF-8.
    std::vector<std::string> RowTexts(TSortForm& s) {
        std::vector<std::string> rows;
        for (int i = 0; i < s.ListView.Count(); ++i)
            rows.push_back(Utf8(s.ListView.ItemText(i)));
        return rows;
    }
    // Shows the window (not modally) with the list focused, as a user has it.
    void ShowFocused(TSortForm& s) {
        // The window is shown non-modally, made active and given list focus, so key clicks reach
        // the list as they would for a user. Processing events lets activation settle.
        s.Show();
        QApplication::setActiveWindow(s.Window());
        s.ListView.Widget()->setFocus();
        vcl::Application().ProcessMessages();
    }
    void Key(TSortForm& s, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(s.ListView.Widget(), key, mods);
    }
};

using Rows = std::vector<std::string>;

// Growing the window by 200 by 120 moves OK and Cancel right by 100, which is half the extra
// width, and moves Add down by the full 120. Panel1 stays flush with the right edge.
TEST_F(SortWindowTest, ItsButtonsFollowTheWindowsSize) {
    auto w = MakeWindows();
    TSortForm& s = w->sort;
    s.Show();
    vcl::Application().ProcessMessages();
    auto rect = [](vcl::TControl& c) { return c.Widget()->geometry(); };
    const QRect ok = rect(s.OKButton), cancel = rect(s.CancelButton), add = rect(s.AddButton);
    // At the design size the add button sits at the bottom, below the arrows.
    EXPECT_EQ(add.bottom() + vcl::Scaled(3), s.Panel1.Widget()->height() - 1);
    EXPECT_GT(add.top(), rect(s.UpDown).bottom());
    const QSize before = s.Widget()->size();
    s.Window()->resize(s.Window()->size() + QSize(200, 120));
    // The resize is applied asynchronously, so the test waits until the form reports the new size.
    ASSERT_TRUE(WaitFor([&] { return s.Widget()->size() == before + QSize(200, 120); }));
    EXPECT_EQ(rect(s.OKButton), ok.translated(100, 0));
    EXPECT_EQ(rect(s.CancelButton), cancel.translated(100, 0));
    EXPECT_EQ(rect(s.AddButton), add.translated(0, 120));
    EXPECT_EQ(s.Panel1.Widget()->x() + s.Panel1.Widget()->width(), s.Widget()->width());
}

TEST_F(SortWindowTest, LoadsRowsAndGivesThemBack) {
    auto w = MakeWindows();
    TSortForm& s = w->sort;
    EXPECT_EQ(Utf8(s.Caption()), "Arrange order of files to be converted");
    // Spaces around each name are trimmed, and loading leaves no row selected.
    s.LoadList(u"a.VOB| b.VOB |c.VOB");
    EXPECT_EQ(RowTexts(s), (Rows{"a.VOB", "b.VOB", "c.VOB"}));
    EXPECT_EQ(s.ListView.Selected(), -1);
    EXPECT_EQ(Utf8(s.GetList()), "a.VOB|b.VOB|c.VOB");

    // An empty string gives no rows at all, not one empty row.
    s.LoadList(u"");
    EXPECT_EQ(s.ListView.Count(), 0);
    EXPECT_EQ(Utf8(s.GetList()), "");

    // Empty names make empty rows; a leading one is dropped from the list.
    s.LoadList(u"a||b");
    EXPECT_EQ(RowTexts(s), (Rows{"a", "", "b"}));
    EXPECT_EQ(Utf8(s.GetList()), "a||b");
    s.LoadList(u"|a");
    EXPECT_EQ(RowTexts(s), (Rows{"", "a"}));
    EXPECT_EQ(Utf8(s.GetList()), "a");
}

TEST_F(SortWindowTest, CtrlUpMovesTheSelectedRowUntilItIsFirst) {
    auto w = MakeWindows();
    TSortForm& s = w->sort;
    s.LoadList(u"a.VOB|b.VOB|c.VOB");
    ShowFocused(s);
    // b.VOB at row 1 swaps with a.VOB, and the selection follows it to row 0. A second Ctrl+Up at
    // row 0 changes nothing.
    s.ListView.SetSelected(1);
    Key(s, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(RowTexts(s), (Rows{"b.VOB", "a.VOB", "c.VOB"}));
    EXPECT_EQ(s.ListView.Selected(), 0);
    Key(s, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(RowTexts(s), (Rows{"b.VOB", "a.VOB", "c.VOB"}));
    EXPECT_EQ(s.ListView.Selected(), 0);

    // b.VOB moves from row 0 to 1 to 2, and the third Ctrl+Down at the last row does nothing.
    Key(s, Qt::Key_Down, Qt::ControlModifier);
    Key(s, Qt::Key_Down, Qt::ControlModifier);
    Key(s, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(RowTexts(s), (Rows{"a.VOB", "c.VOB", "b.VOB"}));
    EXPECT_EQ(s.ListView.Selected(), 2);
    // One mark: the focus stays on the moved row.
    EXPECT_EQ(static_cast<QTreeWidget*>(s.ListView.Widget())->currentIndex().row(), 2);

    // The arrow buttons do the same; without a selection nothing moves.
    QTest::mouseClick(s.UpDown.UpButton(), Qt::LeftButton);
    // The up arrow moves the selected b.VOB from row 2 to row 1.
    EXPECT_EQ(RowTexts(s), (Rows{"a.VOB", "b.VOB", "c.VOB"}));
    s.ListView.SetSelected(-1);
    QTest::mouseClick(s.UpDown.DownButton(), Qt::LeftButton);
    EXPECT_EQ(RowTexts(s), (Rows{"a.VOB", "b.VOB", "c.VOB"}));

    // Up without Ctrl only moves the selection.
    s.ListView.SetSelected(2);
    // Without Ctrl, the order stays the same and the selection steps from 2 to 1.
    Key(s, Qt::Key_Up);
    EXPECT_EQ(RowTexts(s), (Rows{"a.VOB", "b.VOB", "c.VOB"}));
    EXPECT_EQ(s.ListView.Selected(), 1);
}

TEST_F(SortWindowTest, DeleteRemovesAndF2EditsTheSelectedRow) {
    auto w = MakeWindows();
    TSortForm& s = w->sort;
    s.LoadList(u"a.VOB|b.VOB|c.VOB");
    ShowFocused(s);
    s.ListView.SetSelected(0);
    // a.VOB is in selected row 0, so Delete removes it.
    Key(s, Qt::Key_Delete);
    EXPECT_EQ(RowTexts(s), (Rows{"b.VOB", "c.VOB"}));

    s.ListView.SetSelected(1);
    // F2 opens an inline editor on row 1, found as a QLineEdit child of the list.
    Key(s, Qt::Key_F2);
    ASSERT_TRUE(s.ListView.Editing());
    auto* editor = s.ListView.Widget()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selecting all the text makes the typed name replace b's old text rather than extend it.
    editor->selectAll();
    QTest::keyClicks(editor, "renamed.VOB");
    QTest::keyClick(editor, Qt::Key_Return);
    vcl::Application().ProcessMessages();  // the view commits the edit from its queue
    EXPECT_FALSE(s.ListView.Editing());
    EXPECT_EQ(Utf8(s.GetList()), "b.VOB|renamed.VOB");
}

TEST_F(SortWindowTest, AddAppendsTheChosenFilesAfterTheRows) {
    auto w = MakeWindows();
    TSortForm& s = w->sort;
    s.LoadList(u"/discs/one/a.VOB");
    // One queued answer holding two files serves the first click. The second click has none left
    // and counts as cancelled.
    dialogAnswers.push_back({u"/x/b.VOB", u"/discs/one/a.VOB"});
    s.AddButton.Click();
    EXPECT_EQ(dialogTitles.back(), "Add more VOB or VRO file(s) to convert");
    // The dialog starts in the directory of the first row.
    EXPECT_EQ(Utf8(s.OpenDialog.InitialDir), "/discs/one");
    // Chosen files are appended after the existing rows in the order given, and duplicates are
    // kept.
    EXPECT_EQ(RowTexts(s), (Rows{"/discs/one/a.VOB", "/x/b.VOB", "/discs/one/a.VOB"}));
    EXPECT_EQ(s.ListView.Selected(), -1);
    s.AddButton.Click();  // cancelled
    EXPECT_EQ(s.ListView.Count(), 3);
}

TEST_F(SortWindowTest, OkTakesTheRowsBackAndCancelKeepsTheInputs) {
    const XString a = TouchFile("a.vob");
    const XString b = TouchFile("b.vob");
    auto w = MakeWindows();
    TMainForm& m = w->main;
    TSortForm& s = w->sort;
    // Empty names before, between and after the inputs produce no rows in the window.
    m.SetInputs(u"|" + a + u"|" + b + u"|");

    WhenShownModally(s, [&] {
        EXPECT_EQ(RowTexts(s), (Rows{Utf8(a), Utf8(b)}));
        s.ListView.SetSelected(1);
        // Next moves the selected row 1 up one place. After OK this gives b before a.
        s.UpDown.Click(vcl::TUDBtnType::Next);
        s.CancelButton.Click();
    });
    m.SortFileButton.Click();
    // Cancel leaves the input text exactly as it was, empty names included.
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), Utf8(u"|" + a + u"|" + b + u"|"));

    WhenShownModally(s, [&] {
        s.ListView.SetSelected(1);
        s.UpDown.Click(vcl::TUDBtnType::Next);
        s.OKButton.Click();
    });
    m.SortFileButton.Click();
    // OK writes the rows back without empty names. Output names are each input plus ".mpg" in the
    // new order, and focus moves to the convert button.
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), Utf8(b + u"|" + a));
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), Utf8(b + u".mpg|" + a + u".mpg"));
    EXPECT_EQ(m.Window()->focusWidget(), m.ConvertButton.Widget());

    // Every row deleted and OK: the input list is empty.
    WhenShownModally(s, [&] {
        // With every row cleared, OK empties the inputs and disables the convert button.
        s.ListView.Clear();
        s.OKButton.Click();
    });
    m.SortFileButton.Click();
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), "");
    EXPECT_FALSE(m.ConvertButton.Enabled());
}

}  // namespace
}  // namespace pwgui
