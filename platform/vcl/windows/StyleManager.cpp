// The looks on Win32. "Windows" is the system's colours and visual styles as
// they are; "Windows11 Modern Light" a light palette over them; "Windows11
// Modern Dark" a dark palette with what Win32 lets a program darken: the
// title bars (DWM), the themes of buttons, edit fields, scroll bars and the
// list view (the system's dark Explorer themes; not the list's column
// header), the colours the controls ask their parent for, and the menus
// (drawn by the program, Menus.cpp).
#include "platform/vcl/StyleManager.h"

#include "platform/vcl/NativeUi.h"
#include "platform/vcl/windows/Win32Internal.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <cwchar>

namespace vcl {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; systems before Windows 10 20H1 know it as 19.
constexpr DWORD kDarkTitleBar = 20;
constexpr DWORD kDarkTitleBarBefore20H1 = 19;

enum class LookKind { Native, Light, Dark };

LookKind kind = LookKind::Native;
win::Look look;
HBRUSH windowBrush = nullptr;  // owned unless the look is the native one
HBRUSH fieldBrush = nullptr;

win::Look ModernLook(bool dark) {
    // The colours of the desktop generation the two looks are named after.
    win::Look modern;
    modern.dark = dark;
    modern.window = dark ? RGB(0x20, 0x20, 0x20) : RGB(0xf3, 0xf3, 0xf3);
    modern.text = dark ? RGB(0xff, 0xff, 0xff) : RGB(0x1b, 0x1b, 0x1b);
    modern.field = dark ? RGB(0x2b, 0x2b, 0x2b) : RGB(0xff, 0xff, 0xff);
    modern.fieldText = modern.text;
    modern.accent = dark ? RGB(0x4c, 0xc2, 0xff) : RGB(0x00, 0x67, 0xc0);
    modern.selection = RGB(0x00, 0x5a, 0x9e);
    modern.selectionIdle = RGB(0x46, 0x46, 0x46);
    modern.selectionText = RGB(0xff, 0xff, 0xff);
    return modern;
}

win::Look SystemLook() {
    win::Look system;
    system.window = GetSysColor(COLOR_BTNFACE);
    system.text = GetSysColor(COLOR_BTNTEXT);
    system.field = GetSysColor(COLOR_WINDOW);
    system.fieldText = GetSysColor(COLOR_WINDOWTEXT);
    system.accent = GetSysColor(COLOR_HIGHLIGHT);
    return system;
}

void SetDarkTitleBar(HWND window, bool dark) {
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static const SetAttribute setAttribute = [] {
        HMODULE library = LoadLibraryW(L"dwmapi.dll");
        return library ? reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(
                             GetProcAddress(library, "DwmSetWindowAttribute")))
                       : nullptr;
    }();
    if (!setAttribute) return;
    const BOOL value = dark ? TRUE : FALSE;
    if (FAILED(setAttribute(window, kDarkTitleBar, &value, sizeof value)))
        setAttribute(window, kDarkTitleBarBefore20H1, &value, sizeof value);
}

bool ClassIs(HWND window, const wchar_t* name) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return _wcsicmp(className, name) == 0;
}

// The theme of one control: the system's dark theme where it has one for
// the kind, the plain (unthemed) control where only that takes the colours
// of the look (check boxes, radio buttons and group boxes draw their text
// in the theme's colour otherwise), the usual theme in a light look.
BOOL CALLBACK ThemeControl(HWND control, LPARAM) {
    const win::Look& current = win::CurrentLook();
    const bool dark = current.dark;
    if (ClassIs(control, WC_BUTTONW)) {
        const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
            SetWindowTheme(control, dark ? L"DarkMode_Explorer" : nullptr, nullptr);
        else if (type != BS_OWNERDRAW)
            SetWindowTheme(control, dark ? L"" : nullptr, dark ? L"" : nullptr);
    } else if (ClassIs(control, WC_EDITW) || ClassIs(control, WC_COMBOBOXW)) {
        SetWindowTheme(control, dark ? L"DarkMode_CFD" : nullptr, nullptr);
    } else if (ClassIs(control, WC_SCROLLBARW) || ClassIs(control, UPDOWN_CLASSW)) {
        SetWindowTheme(control, dark ? L"DarkMode_Explorer" : nullptr, nullptr);
    } else if (ClassIs(control, WC_LISTVIEWW)) {
        // The column header keeps its light theme: dark, it would draw its
        // text in black all the same.
        SetWindowTheme(control, dark ? L"DarkMode_Explorer" : L"Explorer", nullptr);
        ListView_SetBkColor(control, current.field);
        ListView_SetTextBkColor(control, current.field);
        ListView_SetTextColor(control, current.fieldText);
    }
    return TRUE;
}

BOOL CALLBACK RepaintTopLevel(HWND window, LPARAM) {
    // Only the program's own windows (not those of the input method).
    if (reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) != win::Instance())
        return TRUE;
    win::ApplyLook(window);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TRUE;
}

}  // namespace

// The system's colours are read when they are used, so nothing is kept here.
void TStyleManager::RememberNativeLook() {}

const win::Look& win::CurrentLook() {
    // The system's colours may change while the program runs.
    if (kind == LookKind::Native) look = SystemLook();
    return look;
}

HBRUSH win::WindowBrush() {
    return kind == LookKind::Native ? GetSysColorBrush(COLOR_BTNFACE) : windowBrush;
}

HBRUSH win::FieldBrush() {
    return kind == LookKind::Native ? GetSysColorBrush(COLOR_WINDOW) : fieldBrush;
}

void win::ApplyLook(HWND topLevel) {
    SetDarkTitleBar(topLevel, CurrentLook().dark);
    EnumChildWindows(topLevel, ThemeControl, 0);
}

bool native::CanSwitchStyle() {
    return true;
}

bool native::SwitchStyle(const XString& name) {
    const HBRUSH oldWindowBrush = windowBrush;
    const HBRUSH oldFieldBrush = fieldBrush;
    if (name == TStyleManager::kNative) {
        kind = LookKind::Native;
        windowBrush = fieldBrush = nullptr;
    } else {
        const bool dark = name == TStyleManager::kModernDark;
        kind = dark ? LookKind::Dark : LookKind::Light;
        look = ModernLook(dark);
        windowBrush = CreateSolidBrush(look.window);
        fieldBrush = CreateSolidBrush(look.field);
    }
    win::RestyleMenus();
    EnumThreadWindows(GetCurrentThreadId(), RepaintTopLevel, 0);
    // Every window has painted with the new brushes by now.
    if (oldWindowBrush) DeleteObject(oldWindowBrush);
    if (oldFieldBrush) DeleteObject(oldFieldBrush);
    return true;
}

}  // namespace vcl
