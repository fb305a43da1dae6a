// Menu commands: the key texts they are given, and (with a desktop to make
// windows on) the bar on a form, choosing a command and its shortcut, and the
// items the form draws in the dark look.

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StyleManager.h"
#include "platform/vcl/windows/ShortcutKeys.h"
#include "platform/vcl/windows/Win32Internal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vcl::win::ParseShortcut;
using vcl::win::ShortcutKey;

// Parts are split at '+', with blanks around them dropped and names matched without case, so
// Control equals Ctrl, PgDn gives VK_NEXT and Del gives VK_DELETE. Anything other than exactly one
// known key gives a default ShortcutKey.
TEST(ShortcutKeys, TextsBecomeKeysWithModifiers) {
    struct Case {
        const char16_t* text;
        ShortcutKey key;
    } cases[] = {
        {u"Ctrl+O", {'O', true, false, false}},
        {u"ctrl+q", {'Q', true, false, false}},
        {u"Shift+Ctrl+F3", {VK_F3, true, true, false}},
        {u"Alt + 4", {'4', false, false, true}},
        {u"F12", {VK_F12, false, false, false}},
        {u"Control+Del", {VK_DELETE, true, false, false}},
        {u"Shift+PgDn", {VK_NEXT, false, true, false}},
        {u"Esc", {VK_ESCAPE, false, false, false}},
        // Not exactly one key that is known: nothing.
        {u"Ctrl+", {}},
        {u"Ctrl+Shift", {}},
        {u"Ctrl+O+P", {}},
        {u"F25", {}},
        {u"Ctrl+Ö", {}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        const ShortcutKey key = ParseShortcut(c.text);
        EXPECT_TRUE(key == c.key) << std::string(XString(c.text).ToUtf8());
        // Valid must agree with having a non-zero key code.
        EXPECT_EQ(key.Valid(), c.key.key != 0);
    }
}

// The 128-character buffer holds the captions used here, and GetMenuStringW cuts longer text.
std::wstring MenuText(HMENU menu, int position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return text;
}

TEST(MainMenu, CommandsRunFromTheBarAndTheirShortcutUnlessDisabled) {
    // The bar and its commands need real windows.
    if (vcl::win::Headless()) GTEST_SKIP() << "no desktop to make windows on";
    vcl::Application().InitializeDefault();
    vcl::TForm form;
    vcl::TImageList images;
    images.Add(u"0", vcl::TStockPicture::OpenFiles);
    vcl::TMainMenu menu(form);
    menu.SetImages(&images);
    vcl::TMenuItem& file = menu.Add(u"F");
    file.SetCaption(u"&File");
    vcl::TMenuItem& open = file.Add(u"OF");
    // "&&" stands for a literal ampersand and the single & marks the accelerator. The bar shows
    // the text as given plus a tab and the shortcut, while Caption gives "Open & add".
    open.SetCaption(u"&Open && add");
    open.SetShortCut(u"Ctrl+O");
    open.SetImageIndex(0);
    int runs = 0;
    open.OnClick = [&] { ++runs; };

    HWND window = vcl::win::FormHandle(&form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetMenu(window), menu.Bar());
    EXPECT_EQ(MenuText(menu.Bar(), 0), L"&File");
    HMENU popup = GetSubMenu(menu.Bar(), 0);
    EXPECT_EQ(MenuText(popup, 0), L"&Open && add\tCtrl+O");
    EXPECT_EQ(std::string(open.Caption().ToUtf8()), "Open & add");
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    ASSERT_TRUE(GetMenuItemInfoW(popup, 0, TRUE, &info));
    // HBMMENU_CALLBACK has the system ask the owning window to measure and draw the item's bitmap.
    EXPECT_EQ(info.hbmpItem, HBMMENU_CALLBACK);  // the form draws the picture

    const WORD command = static_cast<WORD>(GetMenuItemID(popup, 0));
    // Dispatching the item's command ID runs OnClick once.
    EXPECT_TRUE(vcl::win::DispatchMenuCommand(window, command));
    EXPECT_EQ(runs, 1);

    BYTE keys[256] = {};
    // Sets the thread's keyboard state so Ctrl reads as held or released, then hands
    // TranslateShortcut a made-up WM_KEYDOWN. The result tells whether a command ran.
    const auto press = [&](bool ctrl, WPARAM key) {
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG msg{window, WM_KEYDOWN, key, 0, 0, {}};
        return vcl::win::TranslateShortcut(msg);
    };
    EXPECT_TRUE(press(true, 'O'));
    EXPECT_EQ(runs, 2);
    // O without Ctrl, and Ctrl+P, match no shortcut, so runs stays 2.
    EXPECT_FALSE(press(false, 'O'));
    EXPECT_FALSE(press(true, 'P'));
    EXPECT_EQ(runs, 2);

    // In the dark look the form draws the items, and their keys still work.
    const auto ownerDrawn = [&] {
        MENUITEMINFOW type{};
        type.cbSize = sizeof type;
        type.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(popup, 0, TRUE, &type);
        return (type.fType & MFT_OWNERDRAW) != 0;
    };
    ASSERT_TRUE(vcl::TStyleManager::SetStyle(vcl::TStyleManager::kModernDark));
    EXPECT_TRUE(ownerDrawn());
    // The item's address is passed as itemData in the measure request.
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, command, 0, 0, reinterpret_cast<ULONG_PTR>(&open)};
    EXPECT_TRUE(SendMessageW(window, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)));
    EXPECT_GT(measure.itemWidth, 0u);
    // 'o' typed in the popup of the owner-drawn menu must select position 0, the item marked &O,
    // and run it through MNC_EXECUTE.
    EXPECT_EQ(SendMessageW(window, WM_MENUCHAR, MAKEWPARAM('o', MF_POPUP),
                           reinterpret_cast<LPARAM>(popup)),
              MAKELRESULT(0, MNC_EXECUTE));
    // Back in the native look the item is no longer owner-drawn, and its text with the shortcut is
    // unchanged.
    ASSERT_TRUE(vcl::TStyleManager::SetStyle(vcl::TStyleManager::kNative));
    EXPECT_FALSE(ownerDrawn());
    EXPECT_EQ(MenuText(popup, 0), L"&Open && add\tCtrl+O");

    // A disabled item shows MF_DISABLED in the menu, and Click, dispatch and the shortcut all
    // leave runs at 2.
    open.SetEnabled(false);
    EXPECT_FALSE(open.Enabled());
    EXPECT_TRUE(GetMenuState(popup, 0, MF_BYPOSITION) & MF_DISABLED);
    open.Click();
    vcl::win::DispatchMenuCommand(window, command);
    EXPECT_FALSE(press(true, 'O'));
    EXPECT_EQ(runs, 2);
    // Clears Ctrl from the thread's keyboard state so later tests do not see it held.
    press(false, 0);
}

}  // namespace
