// The main window driven through its real widgets: idle state, the input
// field rewriting the outputs, the join box, the save dialog, dropped files,
// the menu, the style message and what closing stores.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QUrl>

#include "BuildInfo.h"
#include "platform/shell/Desktop.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/StyleManager.h"
#include "tests/app/gui/GuiFixture.h"

namespace pwgui {
namespace {

using MainWindowTest = GuiTest;

// Fresh windows without arguments: only the open button and the input field accept input. The two
// Tag values start fixed, 0 on the convert button and 1 on the bar.
TEST_F(MainWindowTest, StartsIdleWithNothingToConvert) {
    auto w = MakeWindows();
    TMainForm& m = w->main;
    EXPECT_EQ(Utf8(m.Caption()), "Packwright 4.1 [64-bit]");
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()),
              "Ready when you are. Start with selecting a VOB or VRO file");
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), "");
    EXPECT_EQ(Utf8(m.ConvertButton.Caption()), "Convert to MPG");
    EXPECT_EQ(m.ConvertButton.Tag, 0);
    EXPECT_TRUE(m.OpenFileButton.Enabled());
    EXPECT_TRUE(m.OpenFileEdit.Enabled());
    EXPECT_FALSE(m.ConvertButton.Enabled());
    EXPECT_FALSE(m.SaveFileButton.Enabled());
    EXPECT_FALSE(m.SaveFileEdit.Enabled());
    EXPECT_FALSE(m.SortFileButton.Enabled());
    EXPECT_FALSE(m.CheckBox.Enabled());
    EXPECT_EQ(m.ProgressBar.Position(), 0);
    EXPECT_EQ(m.ProgressBar.Tag, 1);
    EXPECT_EQ(Utf8(m.OF.Caption()), "Select VOB or VRO file(s)");
    EXPECT_EQ(Utf8(m.O1.Caption()), "Options");
    EXPECT_EQ(Utf8(m.I.Caption()), "Made possible by Corvane [Check it out]");
}

// Making the windows creates the single application object and registers the main form as the
// taskbar window. A second construction throws vcl::Exception while the first object lives.
// Destroying the windows clears the instance pointer again.
TEST_F(MainWindowTest, TheMainWindowMadeTheOneApplicationObject) {
    auto w = MakeWindows();
    ASSERT_NE(MyApplication::Instance(), nullptr);
    EXPECT_EQ(MyVCLApplication::taskbarWindow, &w->main);
    // The executable name follows the test binary's name.
    EXPECT_EQ(Utf8(MyApplication::Instance()->exeFileName), "gui_windows_test");
    EXPECT_THROW(MyVCLApplication(u"/x/y", u"t", nullptr, u""), vcl::Exception);
    w.reset();
    EXPECT_EQ(MyApplication::Instance(), nullptr);
}

// Every key rewrites the outputs at once. "a" gives "a.mpg"; "ab|c" gives one output per
// '|'-separated name, "ab.mpg|c.mpg". Backspace leaves "ab|", and the empty name after '|' gets no
// output, so "ab.mpg" remains.
TEST_F(MainWindowTest, TypingIntoTheInputFieldRewritesTheOutputsOnEveryKey) {
    auto w = MakeWindows();
    TMainForm& m = w->main;
    auto* edit = static_cast<QLineEdit*>(m.OpenFileEdit.Widget());
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), "a.mpg");
    QTest::keyClicks(edit, "b|c");
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), "ab.mpg|c.mpg");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), "ab.mpg");
    // Names of files that do not exist: nothing to convert yet, and the window says why.
    EXPECT_FALSE(m.ConvertButton.Enabled());
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()),
              "Check if the output file is correct (I added \".mpg\") - input file not found: ab");
    // The same reason appears as a hint on both the input field and the convert button.
    EXPECT_EQ(Utf8(m.OpenFileEdit.Hint()), "The input file not found: ab");
    EXPECT_EQ(Utf8(m.ConvertButton.Hint()), "The input file not found: ab");
    // An input that exists: the plain text, no hint.
    const XString a = TouchFile("a.vob");
    m.OpenFileEdit.SetText(a);
    EXPECT_TRUE(m.ConvertButton.Enabled());
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()),
              "Check if the output file is correct (I added \".mpg\")");
    EXPECT_EQ(Utf8(m.OpenFileEdit.Hint()), "");
}

// The join box is enabled only with two or more inputs. Checked, the outputs shrink to the first
// input's name alone; unchecked again, every input gets its own output back.
TEST_F(MainWindowTest, JoinBoxFollowsTheInputCountAndRewritesTheOutputs) {
    auto w = MakeWindows();
    TMainForm& m = w->main;
    const XString a = TouchFile("a.vob");
    const XString b = TouchFile("b.vob");

    m.SetInputs(a);
    EXPECT_FALSE(m.CheckBox.Enabled());
    EXPECT_TRUE(m.ConvertButton.Enabled());
    EXPECT_TRUE(m.SortFileButton.Enabled());

    m.SetInputs(a + u"|" + b);
    EXPECT_TRUE(m.CheckBox.Enabled());
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), Utf8(a + u".mpg|" + b + u".mpg"));

    // A real mouse click at the box's centre, so the box's own toggle drives the rewrite rather
    // than SetChecked.
    QTest::mouseClick(m.CheckBox.Widget(), Qt::LeftButton, {},
                      m.CheckBox.Widget()->rect().center());
    ASSERT_TRUE(m.CheckBox.Checked());
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), Utf8(a + u".mpg"));
    m.CheckBox.SetChecked(false);
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), Utf8(a + u".mpg|" + PathText("b.vob.mpg")));

    // The save dialog: the chosen name first, every other output in its folder.
    dialogAnswers.push_back({u"/out/first.mpg"});
    m.SaveFileEdit.SetText(u"");
    // The field now holds only a's output. The dialog result still lists b's output in the chosen
    // folder, so the other outputs come from the inputs, not from the field.
    m.SaveFileEdit.SetText(a + u".mpg");
    m.SaveFileButton.Click();
    EXPECT_EQ(dialogTitles.back(), "Select destination folder and choose filename");
    // The dialog opens in the folder of the current output, the test folder.
    EXPECT_EQ(Utf8(m.SaveDialog.InitialDir), temp.Path().string());
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), "/out/first.mpg|/out/b.vob.mpg");
    // Cancelled: nothing changes.
    m.SaveFileButton.Click();
    // The answer queue is empty, so this dialog is cancelled.
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), "/out/first.mpg|/out/b.vob.mpg");
    // A name typed without an extension gets ".mpg"; another extension stays.
    dialogAnswers.push_back({u"/out/typed"});
    m.SaveFileButton.Click();
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), "/out/typed.mpg|/out/b.vob.mpg");
    dialogAnswers.push_back({u"/out/film.mpeg"});
    m.SaveFileButton.Click();
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), "/out/film.mpeg|/out/b.vob.mpg");
}

// The stored OpenFolder becomes the open dialog's start folder. Choosing two files fills both
// fields and enables the convert button, and leaving through the Exit item replaces the stored
// folder with the chosen files' folder.
TEST_F(MainWindowTest, OpenDialogSetsTheInputsAndItsFolderIsStoredAtClose) {
    const XString a = TouchFile("a.vob");
    const XString b = TouchFile("b.vob");
    StoreString(u"OpenFolder", u"/start/here");
    auto w = MakeWindows();
    TMainForm& m = w->main;
    EXPECT_EQ(Utf8(m.OpenDialog.InitialDir), "/start/here");

    dialogAnswers.push_back({a, b});
    m.OpenFileButton.Click();
    EXPECT_EQ(dialogTitles.back(), "Open VOB or VRO file(s) to convert");
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), Utf8(a + u"|" + b));
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), Utf8(a + u".mpg|" + b + u".mpg"));
    EXPECT_TRUE(m.ConvertButton.Enabled());

    m.EX.Click();
    EXPECT_EQ(Utf8(ReadString(u"OpenFolder")), temp.Path().string());
}

// Without a choice in the dialog, closing writes back the folder read at start unchanged.
TEST_F(MainWindowTest, ClosingWithoutChoosingStoresTheFolderReadAtStart) {
    StoreString(u"OpenFolder", u"/start/here");
    auto w = MakeWindows();
    w->main.Close();
    EXPECT_EQ(Utf8(ReadString(u"OpenFolder")), "/start/here");
}

// A relative input name keeps its folder for the next start, which may run elsewhere.
TEST_F(MainWindowTest, TheStoredFolderOfARelativeInputIsAbsolute) {
    TouchFile("a.vob");
    const auto before = std::filesystem::current_path();
    // The current folder is switched only while the windows read "-i:a.vob", then restored. The
    // stored folder must still be the test folder, so the relative name was resolved against the
    // folder current at start.
    std::filesystem::current_path(temp.Path());
    auto w = MakeWindows({"-i:a.vob"});
    std::filesystem::current_path(before);
    w->main.Close();
    EXPECT_EQ(Utf8(ReadString(u"OpenFolder")), temp.Path().string());
}

// Prefixes stay with the input: the file behind them decides, and the outputs are named
// after the file.
TEST_F(MainWindowTest, APrefixedInputWhoseFileExistsCanBeConverted) {
    const XString a = TouchFile("a.vob");
    struct Case {
        XString input;
        bool canConvert;
    };
    // The first two cases differ only in whether the file behind the same prefix exists. The third
    // prefix enables conversion even with a missing file.
    const Case cases[] = {
        {u"\\\\#\\(2048,)" + a, true},
        {u"\\\\#\\(2048,)" + PathText("missing.vob"), false},
        // The prompt picks the file: there is always something to ask for.
        {u"\\\\#\\ofd(Pick,*.vob)" + PathText("missing.vob"), true},
    };
    auto w = MakeWindows();
    TMainForm& m = w->main;
    for (const Case& c : cases) {
        m.OpenFileEdit.SetText(c.input);
        EXPECT_EQ(m.ConvertButton.Enabled(), c.canConvert) << Utf8(c.input);
        // No output name contains the prefix text.
        EXPECT_EQ(Utf8(m.SaveFileEdit.Text()).find("\\\\#\\"), std::string::npos);
    }
    m.OpenFileEdit.SetText(u"\\\\#\\(2048,)" + a);
    // The output is named after the file alone, without its prefix.
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), Utf8(a + u".mpg"));
}

// Drags `urls` onto the widget; true when the drop was taken.
bool DropUrls(QWidget* widget, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    data.setText(urls.isEmpty() ? QString() : urls.first().toString());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

// Turns a local path into a file URL, the form a file manager drag carries.
QUrl FileUrl(const XString& path) {
    return QUrl::fromLocalFile(QString::fromStdString(Utf8(path)));
}

// The input field, the output field and the window body all send a drop to the inputs. Each round
// starts from empty inputs, so the result comes from that drop alone.
TEST_F(MainWindowTest, DroppedFilesBecomeTheInputsWhereverTheyLand) {
    const XString a = TouchFile("a.vob");
    const XString b = TouchFile("b.vob");
    auto w = MakeWindows();
    TMainForm& m = w->main;
    for (QWidget* target : {m.OpenFileEdit.Widget(), m.SaveFileEdit.Widget(), m.Widget()}) {
        m.SetInputs(u"");
        ASSERT_TRUE(DropUrls(target, {FileUrl(a), FileUrl(b)}));
        EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), Utf8(a + u"|" + b));
        EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), Utf8(a + u".mpg|" + b + u".mpg"));
    }
}

// Both fields refuse a https URL, and both texts stay as they were.
TEST_F(MainWindowTest, AWebAddressDroppedOnTheOutputFieldIsRefusedNotPasted) {
    const XString a = TouchFile("a.vob");
    auto w = MakeWindows();
    TMainForm& m = w->main;
    m.SetInputs(a);
    for (QWidget* target : {m.OpenFileEdit.Widget(), m.SaveFileEdit.Widget()})
        EXPECT_FALSE(DropUrls(target, {QUrl(QStringLiteral("https://example.org/x.vob"))}));
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), Utf8(a));
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), Utf8(a + u".mpg"));
}

// SetBusy(true) puts the window into its job state without running a job. Every target refuses the
// drop and the status says why. After SetBusy(false) the same drop on the window body is taken.
TEST_F(MainWindowTest, ADropDuringAJobIsRefusedAndTheStatusSaysWhy) {
    const XString a = TouchFile("a.vob");
    const XString b = TouchFile("b.vob");
    auto w = MakeWindows();
    TMainForm& m = w->main;
    m.SetInputs(a);
    m.SetBusy(true);
    for (QWidget* target : {m.OpenFileEdit.Widget(), m.SaveFileEdit.Widget(), m.Widget()})
        EXPECT_FALSE(DropUrls(target, {FileUrl(b)}));
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), Utf8(a));
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()),
              "Files cannot be dropped while a conversion runs: wait for it to end or abort it");
    m.SetBusy(false);
    EXPECT_TRUE(DropUrls(m.Widget(), {FileUrl(b)}));
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), Utf8(b));
}

// Growing by 200 by 100 widens both fields by 200, moves the sort button 200 to the right, grows
// the convert button both ways, and moves the bar down 100 while widening it 200; the label stays
// put. Shrinking 300 by 200 below the design size stops at the design size.
TEST_F(MainWindowTest, GrowingTheWindowStretchesFieldsButtonAndBarAndItsDesignIsTheMinimum) {
    auto w = MakeWindows();
    TMainForm& m = w->main;
    QWidget* window = m.Window();
    const QSize design = m.Widget()->size();
    auto rect = [](vcl::TControl& c) { return c.Widget()->geometry(); };
    const QRect edit = rect(m.OpenFileEdit), sort = rect(m.SortFileButton),
                save = rect(m.SaveFileEdit), convert = rect(m.ConvertButton),
                bar = rect(m.ProgressBar), label = rect(m.SaveFileLabel);

    window->resize(window->size() + QSize(200, 100));
    // The layout settles only after events run, so the test waits until the body reaches its new
    // size.
    ASSERT_TRUE(WaitFor([&] { return m.Widget()->size() == design + QSize(200, 100); }));
    EXPECT_EQ(rect(m.OpenFileEdit), edit.adjusted(0, 0, 200, 0));
    EXPECT_EQ(rect(m.SortFileButton), sort.translated(200, 0));
    EXPECT_EQ(rect(m.SaveFileEdit), save.adjusted(0, 0, 200, 0));
    EXPECT_EQ(rect(m.ConvertButton), convert.adjusted(0, 0, 200, 100));
    EXPECT_EQ(rect(m.ProgressBar), bar.adjusted(0, 100, 200, 100));
    EXPECT_EQ(rect(m.SaveFileLabel), label);

    window->resize(window->size() - QSize(300, 200));
    // After the shrink the body is no smaller than its design size, and the input field is back at
    // its design geometry.
    vcl::Application().ProcessMessages();
    EXPECT_GE(m.Widget()->width(), design.width());
    EXPECT_GE(m.Widget()->height(), design.height());
    EXPECT_EQ(rect(m.OpenFileEdit), edit);
}

TEST_F(MainWindowTest, StatusKeepsTheFileNameOfALongPathAndSaysWhichInputItIs) {
    std::vector<XString> inputs;
    for (const char* name : {"a.vob", "b.vob", "c.vob", "d.vob"})
        inputs.push_back(TouchFile(name));
    auto w = MakeWindows();
    TMainForm& m = w->main;
    m.SetInputs(inputs[0] + u"|" + inputs[1] + u"|" + inputs[2] + u"|" + inputs[3]);

    // The status names the second of four inputs, so " (2 of 4)" is appended to it.
    m.SetStatusText(u"Processing: " + inputs[1]);
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()), "Processing: " + Utf8(inputs[1]) + " (2 of 4)");

    // 300 characters in one folder name make the path longer than the bar can show.
    const std::string deep = "/media/" + std::string(300, 'x') + "/VIDEO_TS/VTS_01_3.VOB";
    m.SetStatusText(u"Processing: " + Text(deep));
    const std::string shown = Utf8(m.StatusBar.ShownText());
    EXPECT_LT(shown.size(), deep.size());
    // The shown text keeps the start and the file name and drops part of the middle; the tooltip
    // keeps the full text.
    EXPECT_EQ(shown.rfind("Processing: /media/", 0), 0u) << shown;
    EXPECT_TRUE(shown.ends_with("/VIDEO_TS/VTS_01_3.VOB")) << shown;
    EXPECT_EQ(m.StatusBar.Widget()->findChild<QLabel*>()->toolTip().toStdString(),
              "Processing: " + deep);
    // A wider window shows more of it.
    m.Window()->resize(m.Window()->size() + QSize(400, 0));
    // The shown text is recomputed on resize, which lands only after events run, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return Utf8(m.StatusBar.ShownText()).size() > shown.size(); }));
}

// The bar's text stays hidden until there is progress. 42 of 100 shows "42%", and SetBusy(false)
// hides the text again.
TEST_F(MainWindowTest, TheBarShowsItsPercentageOnceThereIsProgress) {
    auto w = MakeWindows();
    TMainForm& m = w->main;
    auto* bar = static_cast<QProgressBar*>(m.ProgressBar.Widget());
    EXPECT_FALSE(bar->isTextVisible());
    m.SetProgressBar(kProgressNormal, 42, 100);
    EXPECT_TRUE(bar->isTextVisible());
    EXPECT_EQ(bar->text().toStdString(), "42%");
    m.SetBusy(false);
    EXPECT_FALSE(bar->isTextVisible());
}

TEST_F(MainWindowTest, InfoMenuOpensTheConfiguredAddresses) {
    auto w = MakeWindows();
    w->main.A.Click();
    w->main.I.Click();
    w->main.C.Click();
    const std::string site = PW_SUPPORT_URL;
    ASSERT_EQ(desktopActions.size(), 3u);
    EXPECT_EQ(desktopActions[0], (std::pair<std::string, std::string>{"open-url", site}));
    EXPECT_EQ(desktopActions[1].second, PW_SISTER_URL);
    EXPECT_EQ(desktopActions[2].second, site + "/bmc/");
}

TEST_F(MainWindowTest, ALinkNoBrowserCanOpenSaysSoInTheStatusBar) {
    auto w = MakeWindows();
    // The real desktop, without any program to start a browser with.
    shell::SetDesktopActionsForTesting(nullptr);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // PATH points at the test folder only for the click, then is restored, so later tests still
    // find their programs.
    setenv("PATH", temp.Path().c_str(), 1);
    w->main.I.Click();
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(Utf8(w->main.StatusBar.SimpleText()),
              std::string("No web browser could be started for ") + PW_SISTER_URL);
}

// The handler's exception is caught. Its text becomes the status, and exactly one box shows it;
// masking with MB_ICONMASK compares only the icon bits of the flags.
TEST_F(MainWindowTest, AnExceptionFromAHandlerShowsInTheStatusBarAndAnErrorBox) {
    auto w = MakeWindows();
    w->main.OpenFileButton.OnClick = [] { throw std::runtime_error("disk on fire"); };
    w->main.OpenFileButton.Click();
    EXPECT_EQ(Utf8(w->main.StatusBar.SimpleText()), "disk on fire");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "disk on fire");
    EXPECT_EQ(boxes[0].flags & vcl::MB_ICONMASK, vcl::MB_ICONERROR);
}

TEST_F(MainWindowTest, StyleMessageAppliesTheStyleWhenProcessed) {
    auto w = MakeWindows();
    // Style 1 is applied first, so the message asking for style 2 is a real switch and counts.
    ApplyStyle(1);
    const int switches = vcl::TStyleManager::SwitchCount();
    // PostMessage only queues the message. The switch happens when ProcessMessages runs the queue,
    // which is why the count is checked in between.
    w->main.PostMessage(kStyleMessage, 2, 0);
    EXPECT_EQ(vcl::TStyleManager::SwitchCount(), switches);  // posted, not yet run
    vcl::Application().ProcessMessages();
    EXPECT_EQ(Utf8(vcl::TStyleManager::ActiveStyleName()), "Windows11 Modern Dark");
    EXPECT_EQ(vcl::TStyleManager::SwitchCount(), switches + 1);
    // Another message number passes through untouched.
    w->main.PostMessage(kStyleMessage + 1, 1, 0);
    vcl::Application().ProcessMessages();
    EXPECT_EQ(vcl::TStyleManager::SwitchCount(), switches + 1);
}

}  // namespace
}  // namespace pwgui
