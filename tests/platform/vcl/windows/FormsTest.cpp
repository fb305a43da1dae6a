// The forms, the controls and the message loop of the Win32 backend. Without
// a desktop (wine without a display) the controls have no windows and keep
// their state themselves; with one (Xvfb) the same tests drive the windows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Layout.h"
#include "platform/vcl/windows/Win32Internal.h"

// The system's macro of the same name.
#undef PostMessage

namespace {

// The number lies in the WM_USER range, which is kept for a program's own messages, so no system
// message is mistaken for it.
constexpr uint32_t kProgramMessage = WM_USER + 1;

// Trace: the first idle posts messages 1 and 2. The handler for 1 calls ProcessMessages, which
// delivers 2 inside it without calling idle. Only when Run's queue is empty does idle run a second
// time, and that closes the main form and ends Run.
TEST(MessageLoop, IdleRunsWhenTheMainLoopRunsDryNeverInsideProcessMessages) {
    vcl::TForm form;
    // The form just made is the main form here, and closing it is what ends Run.
    ASSERT_EQ(vcl::Application().MainForm(), &form);
    std::vector<std::string> events;
    form.WindowProc = [&](vcl::TMessage& message) {
        events.push_back("message " + std::to_string(message.WParam));
        // The second arrives in here, and the idle function waits.
        if (message.WParam == 1) vcl::Application().ProcessMessages();
    };
    int idles = 0;
    vcl::Application().SetOnIdle([&] {
        events.push_back("idle");
        if (++idles == 1) {
            form.PostMessage(kProgramMessage, 1, 0);
            form.PostMessage(kProgramMessage, 2, 0);
            events.push_back("posted");
        } else {
            form.Close();  // the main form: ends Run
        }
    });
    vcl::Application().Run();
    // The idle handler captures locals by reference, so it is removed before they go out of scope.
    vcl::Application().SetOnIdle(nullptr);
    EXPECT_EQ(events,
              (std::vector<std::string>{"idle", "posted", "message 1", "message 2", "idle"}));
    // Closing the main form ends Run and also leaves the application marked as terminated.
    EXPECT_TRUE(vcl::Application().Terminated());
    EXPECT_FALSE(form.Showing());
}

// The posted message outlives its form. It must not reach the next form, even if that form takes
// the same address or window, so delivered has to stay 0.
TEST(MessageLoop, MessagesPostedToAFormThatIsGoneAreDropped) {
    int delivered = 0;
    auto gone = std::make_unique<vcl::TForm>();
    gone->WindowProc = [&](vcl::TMessage&) { ++delivered; };
    gone->PostMessage(kProgramMessage, 0, 0);
    gone.reset();
    vcl::TForm other;  // may take the place of the one gone
    other.WindowProc = [&](vcl::TMessage&) { ++delivered; };
    vcl::Application().ProcessMessages();
    EXPECT_EQ(delivered, 0);
}

// OnClose first vetoes a close by setting the action to None. Later, a modal loop ends with the
// result given to SetModalResult, or with mrCancel when the form is closed during the loop.
TEST(MessageLoop, OnCloseDecidesAndAModalFormEndsWithItsResult) {
    vcl::TForm mainForm;
    vcl::TForm dialog;
    bool keepOpen = true;
    // Leaving action untouched lets the close go ahead.
    dialog.OnClose = [&](vcl::TCloseAction& action) {
        if (keepOpen) action = vcl::TCloseAction::None;
    };
    dialog.Show();
    dialog.Close();
    EXPECT_TRUE(dialog.Showing());
    keepOpen = false;
    dialog.Close();
    EXPECT_FALSE(dialog.Showing());

    // Set from a posted message while the modal loop runs; closing instead gives mrCancel.
    dialog.WindowProc = [&](vcl::TMessage& message) {
        if (message.WParam == 1) dialog.SetModalResult(vcl::mrOk);
        if (message.WParam == 2) dialog.Close();
    };
    // The message is posted before ShowModal, so it is handled only once the modal loop runs, and
    // setting mrOk there ends that loop.
    dialog.PostMessage(kProgramMessage, 1, 0);
    EXPECT_EQ(dialog.ShowModal(), vcl::mrOk);
    // Once ShowModal has returned, the form no longer counts as modal.
    EXPECT_FALSE(dialog.Modal());
    dialog.PostMessage(kProgramMessage, 2, 0);
    EXPECT_EQ(dialog.ShowModal(), vcl::mrCancel);
    EXPECT_FALSE(dialog.Showing());
}

TEST(Controls, ChangesFromCodeFireTheEventsOfTheUsersChangeOnlyWhenSomethingChanged) {
    vcl::TForm form;
    vcl::TCheckBox box(&form);
    int clicks = 0;
    box.OnClick = [&] { ++clicks; };
    // Two calls with true fire once and the change to false fires again, so clicks ends at 2.
    box.SetChecked(true);
    box.SetChecked(true);
    box.SetChecked(false);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(box.Checked());

    vcl::TEdit edit(&form);
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    // Setting the same text twice fires OnChange only once.
    edit.SetText(u"C:\\DVD\\VTS_01_1.VOB");
    edit.SetText(u"C:\\DVD\\VTS_01_1.VOB");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(edit.Text() == u"C:\\DVD\\VTS_01_1.VOB");

    vcl::TRadioGroup radio(&form);
    radio.SetItems({u"&Auto", u"&Light", u"&Dark"});
    int chosen = 0;
    radio.OnClick = [&] { ++chosen; };
    radio.SetItemIndex(2);
    EXPECT_EQ(radio.ItemIndex(), 2);
    // An index outside 0..2 becomes -1, and chosen stays 1 because this does not fire OnClick.
    radio.SetItemIndex(7);  // outside the items: none
    EXPECT_EQ(radio.ItemIndex(), -1);
    EXPECT_EQ(chosen, 1);

    vcl::TLabel label(&form);
    // The & marks the accelerator: Caption drops it, and FocusControlFor matches the marked M
    // without regard to case. 's' appears in the text but is not marked, so it gives null.
    label.SetCaption(u"Save as &MPG file(s):");
    EXPECT_TRUE(label.Caption() == u"Save as MPG file(s):");
    label.SetFocusControl(edit);
    EXPECT_EQ(label.FocusControlFor(u'm'), &edit);
    EXPECT_EQ(label.FocusControlFor(u's'), nullptr);
}

// Trace: rows a, b, c with c selected at 2. Deleting row 0 moves c to index 1, and the selection
// moves with it.
TEST(Controls, ListViewKeepsItsRowsAndSelectionThroughDeletes) {
    vcl::TForm form;
    vcl::TListView list(&form);
    for (const char16_t* name : {u"a.vob", u"b.vob", u"c.vob"})
        list.Add(name);
    list.SetSelected(2);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_TRUE(list.ItemText(1) == u"c.vob");
    list.SetItemText(0, u"d.vob");
    EXPECT_TRUE(list.ItemText(0) == u"d.vob");
    // Deleting the selected row leaves no selection (-1).
    list.Delete(list.Selected());
    EXPECT_EQ(list.Selected(), -1);
    // An index past the rows gives empty text instead of failing.
    EXPECT_TRUE(list.ItemText(5).empty());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);

    vcl::TUpDown upDown(&form);
    // After two Next presses in the range -1..1 the position is 1, and OnClick receives each
    // press.
    upDown.SetRange(-1, 1);
    std::vector<vcl::TUDBtnType> pressed;
    upDown.OnClick = [&](vcl::TUDBtnType button) { pressed.push_back(button); };
    upDown.Click(vcl::TUDBtnType::Next);
    upDown.Click(vcl::TUDBtnType::Next);
    EXPECT_EQ(upDown.Position(), 1);
    EXPECT_EQ(pressed.size(), 2u);
}

// Whether drops are taken is asked as a drag enters, not whenever the loop waits: the program
// may say why not in its status bar, and would replace the status text at every wait.
TEST(Controls, DropsAreNotAskedAboutWhileNoDragIsOver) {
    vcl::TForm form;
    vcl::TEdit field(&form);
    int asked = 0;
    // The first callback receives a dropped file. The second is asked whether drops are taken, and
    // each call raises asked.
    field.SetOnDropFiles([](const XString&) {},
                         [&] {
                             ++asked;
                             return false;
                         });
    // Without a desktop the control has no window, so there is nothing here to check.
    if (!field.Handle()) GTEST_SKIP() << "drops come to windows: needs a desktop (Xvfb)";
    // SM_SWAPBUTTON is nonzero when the right button is the primary one. A held primary button
    // (high bit of GetAsyncKeyState) could look like a drag already under way, so the test is
    // skipped then.
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if (GetAsyncKeyState(button) & 0x8000) GTEST_SKIP() << "a mouse button is held down";
    form.Show();
    // Several passes let the loop wait and idle, and any query during them would raise asked.
    for (int i = 0; i < 3; ++i)
        vcl::Application().ProcessMessages();
    EXPECT_EQ(asked, 0);
    // The window still carries WS_EX_ACCEPTFILES, so drops stay enabled even though the callback
    // was never asked.
    EXPECT_TRUE(GetWindowLongPtrW(field.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

// ShowAmount, with no total known, leaves Max at 1 and Position at 0. After SetMax(200), a
// position of 500 is clamped to 200.
TEST(Controls, ProgressBarShowsAnAmountUntilItHasATotal) {
    vcl::TForm form;
    vcl::TProgressBar bar(&form);
    bar.ShowAmount(u"12.5 MB read");
    EXPECT_EQ(bar.Max(), 1);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetMax(200);
    bar.SetPosition(500);
    EXPECT_EQ(bar.Position(), 200);
    bar.SetState(vcl::TProgressBarState::Error);
    EXPECT_EQ(bar.State(), vcl::TProgressBarState::Error);
}

// At a width of 200 the text does not fit. The shown text loses its middle to U+2026 but keeps its
// start and the file name, while SimpleText still returns the whole.
TEST(Controls, StatusBarShortensALongPathInTheMiddleKeepingItsFileName) {
    vcl::TForm form;
    vcl::TStatusBar status(&form);
    status.SetBounds(0, 0, 200, 19);
    const XString text =
        u"Processing: C:\\Users\\someone\\Videos\\A rather long folder "
        u"name\\VIDEO_TS\\VTS_01_3.VOB";
    status.SetSimpleText(text);
    EXPECT_TRUE(status.SimpleText() == text);
    if (!form.Handle()) {
        EXPECT_TRUE(status.ShownText() == text);  // nothing to measure without a window
        return;
    }
    const std::u16string shown(status.ShownText().view());
    EXPECT_LT(shown.size(), text.length());
    EXPECT_NE(shown.find(u'\u2026'), std::u16string::npos);
    EXPECT_TRUE(shown.ends_with(u"VTS_01_3.VOB")) << std::string(shown.begin(), shown.end());
    EXPECT_TRUE(shown.starts_with(u"Processing"));
}

// A sizeable form of 400 x 300: a panel along the bottom with a button that stays centred, and
// a field that grows with the width.
struct AnchoredForm {
    // The layout is designed at 400 x 300: the panel is aligned to the bottom, the button is
    // anchored to the top only so it keeps its horizontal centre, and the field is anchored left,
    // top and right so it stretches.
    AnchoredForm() {
        form.SetBorderStyle(vcl::TBorderStyle::Sizeable);
        form.SetClientSize(400, 300);
        bottom.SetBounds(0, 0, 400, 40);
        bottom.SetAlign(vcl::TAlign::Bottom);
        ok.SetBounds(150, 8, 100, 24);
        ok.SetAnchors({false, true, false, false});
        field.SetBounds(10, 10, 300, 21);
        field.SetAnchors({true, true, true, false});
    }
    // Members are built in declaration order, so the form exists before the panel, and the panel
    // before the button that takes it as parent.
    vcl::TForm form;
    vcl::TPanel bottom{&form};
    vcl::TButton ok{&bottom};
    vcl::TEdit field{&form};
};

// A window's bounds in its parent's client area.
RECT BoundsOf(HWND window) {
    // GetWindowRect gives screen coordinates, and mapping both corners (the RECT read as two
    // POINTs) to the parent gives the box in the parent's client area.
    RECT box;
    GetWindowRect(window, &box);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&box), 2);
    return box;
}

// Trace: the client area grows by 100 x 50. The panel stays at the bottom at full width, the
// centred button moves by half the growth (50), and the field widens by 100.
TEST(Controls, AlignedAndAnchoredChildrenFollowTheirParent) {
    AnchoredForm layout;
    auto& [form, bottom, ok, field] = layout;
    if (!form.Handle()) GTEST_SKIP() << "the bounds are the windows' own: needs a desktop (Xvfb)";
    // 100 wider and 50 taller than designed.
    RECT client{0, 0, vcl::Scaled(400) + 100, vcl::Scaled(300) + 50};
    // SetWindowPos takes the outer size, so the wanted client size is enlarged by the frame for
    // the form's own styles.
    AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE)),
                       FALSE, static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE)));
    SetWindowPos(form.Handle(), nullptr, 0, 0, client.right - client.left,
                 client.bottom - client.top, SWP_NOMOVE | SWP_NOZORDER);
    const auto bounds = BoundsOf;
    const RECT panel = bounds(bottom.Handle());
    EXPECT_EQ(panel.bottom, vcl::Scaled(300) + 50);
    EXPECT_EQ(panel.right - panel.left, vcl::Scaled(400) + 100);
    EXPECT_EQ(bounds(ok.Handle()).left, vcl::Scaled(150) + 50);
    EXPECT_EQ(bounds(field.Handle()).right - bounds(field.Handle()).left, vcl::Scaled(300) + 100);
}

// A form moved to a screen of 1.5 times the scale: every control, the bounds its anchors keep
// to, the font and the smallest size grow by the ratio.
TEST(Controls, AFormOnAScreenOfAnotherScaleGrowsByTheRatio) {
    AnchoredForm layout;
    auto& [form, bottom, ok, field] = layout;
    if (!form.Handle()) GTEST_SKIP() << "the scale is the windows': needs a desktop (Xvfb)";
    const auto bounds = BoundsOf;
    const auto frameAround = [&](int width, int height) {
        RECT box{0, 0, width, height};
        AdjustWindowRectEx(&box, static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE)),
                           FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE)));
        return box;
    };
    const auto fontHeight = [](HWND window) {
        LOGFONTW face{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof face,
                   &face);
        return face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
    };
    // MulDiv computes 1.5 times the value and rounds, so 21 becomes 32.
    const auto grown = [](LONG pixels) { return MulDiv(pixels, 3, 2); };
    const HWND windows[] = {bottom.Handle(), ok.Handle(), field.Handle()};
    std::vector<RECT> before;
    for (HWND window : windows)
        before.push_back(bounds(window));
    const LONG fontBefore = fontHeight(field.Handle());

    // Scaled(96) is the current DPI, so this asks for 1.5 times it.
    const int dpi = vcl::Scaled(96) * 3 / 2;
    RECT frame = frameAround(grown(vcl::Scaled(400)), grown(vcl::Scaled(300)));
    // The suggested outer rectangle in lParam is moved to (50, 50), and the form is expected to
    // take it as its new bounds.
    OffsetRect(&frame, 50 - frame.left, 50 - frame.top);
    // The message is sent directly, so the form's handler rescales before SendMessageW returns.
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&frame));
    for (size_t i = 0; i < std::size(windows); ++i) {
        const RECT now = bounds(windows[i]);
        SCOPED_TRACE(i);
        // A tolerance of one pixel allows for rounding at each scale.
        EXPECT_NEAR(now.left, grown(before[i].left), 1);
        EXPECT_NEAR(now.top, grown(before[i].top), 1);
        EXPECT_NEAR(now.right, grown(before[i].right), 1);
        EXPECT_NEAR(now.bottom, grown(before[i].bottom), 1);
    }
    EXPECT_NEAR(fontHeight(field.Handle()), grown(fontBefore), 1);
    MINMAXINFO limits{};
    SendMessageW(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The smallest tracking size must equal the grown design size with its frame, which is the
    // suggested rectangle.
    EXPECT_EQ(limits.ptMinTrackSize.x, frame.right - frame.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, frame.bottom - frame.top);

    // The anchors keep to the new scale: 100 wider moves the centred button by 50.
    SetWindowPos(form.Handle(), nullptr, 0, 0, frame.right - frame.left + 100,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    // The anchors now measure from the grown layout: widening by 100 moves the centred button by
    // 50 and stretches the field by 100.
    EXPECT_NEAR(bounds(ok.Handle()).left, grown(before[1].left) + 50, 1);
    EXPECT_NEAR(bounds(field.Handle()).right, grown(before[2].right) + 100, 1);
}

// Keys as the message loop gets them: the list's handler first, then Enter and Escape for the
// default and cancel buttons.
TEST(Keys, TheListSeesItsKeysFirstThenEnterAndEscapeGoToTheButtons) {
    vcl::TForm form;
    if (!form.Handle()) GTEST_SKIP() << "keys come through windows: needs a desktop (Xvfb)";
    vcl::TListView list(&form);
    vcl::TEdit edit(&form);
    vcl::TButton ok(&form);
    vcl::TButton cancel(&form);
    ok.SetDefault(true);
    cancel.SetCancel(true);
    std::vector<std::string> events;
    ok.OnClick = [&] { events.push_back("ok"); };
    cancel.OnClick = [&] { events.push_back("cancel"); };
    // Setting key to 0 consumes the key so nothing further acts on it.
    list.OnKeyDown = [&](uint16_t& key, vcl::TShiftState) {
        events.push_back("list " + std::to_string(key));
        if (key == VK_DELETE) key = 0;  // kept from the list
    };
    form.Show();
    // The key is posted and then pumped, so it takes the message loop's path, where Enter and
    // Escape are routed to the buttons. An lParam of 1 is a repeat count of 1.
    auto press = [](const vcl::TControl& control, WPARAM key) {
        PostMessageW(control.Handle(), WM_KEYDOWN, key, 1);
        vcl::Application().ProcessMessages();
    };
    press(list, VK_DELETE);
    press(list, VK_RETURN);
    press(edit, VK_ESCAPE);
    press(edit, VK_RETURN);
    // Trace: Delete (46) reaches the list handler and is consumed. Return (13) on the list reaches
    // its handler and then clicks the default button. On the edit, Escape clicks cancel and Return
    // clicks ok.
    EXPECT_EQ(events, (std::vector<std::string>{"list 46", "list 13", "ok", "cancel", "ok"}));
}

// Each TakeAligned call cuts its box from free and shrinks free. Top 30 leaves a height of 270,
// bottom 20 leaves 250, right 40 leaves a width of 360, and Client takes what is left.
TEST(Layout, AlignedChildrenTakeTheirSideOfWhatIsLeft) {
    vcl::layout::Box free{0, 0, 400, 300};
    const auto top = vcl::layout::TakeAligned(vcl::TAlign::Top, 0, 30, free);
    const auto bottom = vcl::layout::TakeAligned(vcl::TAlign::Bottom, 0, 20, free);
    const auto right = vcl::layout::TakeAligned(vcl::TAlign::Right, 40, 0, free);
    const auto client = vcl::layout::TakeAligned(vcl::TAlign::Client, 0, 0, free);
    auto same = [](const vcl::layout::Box& b, int l, int t, int w, int h) {
        return b.left == l && b.top == t && b.width == w && b.height == h;
    };
    EXPECT_TRUE(same(top, 0, 0, 400, 30));
    EXPECT_TRUE(same(bottom, 0, 280, 400, 20));
    EXPECT_TRUE(same(right, 360, 30, 40, 250));
    EXPECT_TRUE(same(client, 0, 30, 360, 250));
}

// The parent grows from 200 x 100 to 300 x 100 around a 50 x 20 box at (10, 5). A right anchor
// keeps the 140 gap on the right, giving left 110. No horizontal anchor moves the box by half the
// growth, giving left 60.
TEST(Layout, AnchorsKeepTheDistancesToTheirEdges) {
    struct Case {
        vcl::TAnchors anchors;
        int left, width;  // after the parent grew by 100 x 0
    } cases[] = {
        {{true, true, false, false}, 10, 50},   // left: stays
        {{false, true, true, false}, 110, 50},  // right: moves along
        {{true, true, true, false}, 10, 150},   // both: stretches
        {{false, true, false, false}, 60, 50},  // neither: stays centred
    };
    for (const Case& c : cases) {
        // After the box come the parent's designed width and height, then its current ones.
        const auto box = vcl::layout::Anchored(c.anchors, {10, 5, 50, 20}, 200, 100, 300, 100);
        EXPECT_EQ(box.left, c.left);
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.top, 5);
    }
    // Shrunk below the design: a stretched control keeps no negative size.
    EXPECT_EQ(
        vcl::layout::Anchored({true, true, true, false}, {10, 5, 50, 20}, 200, 100, 100, 100).width,
        0);
}

}  // namespace
