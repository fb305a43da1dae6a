// The looks on Windows. (A first cut: every style is the system's colours.)
#include "platform/vcl/StyleManager.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/windows/Win32Internal.h"

// The system's macro of the same name.
#undef MessageBox

namespace vcl {

const char16_t* const TStyleManager::kModernDark = u"Windows11 Modern Dark";
const char16_t* const TStyleManager::kModernLight = u"Windows11 Modern Light";
const char16_t* const TStyleManager::kNative = u"Windows";

namespace {

XString activeName = TStyleManager::kNative;
int switchCount = 0;

}  // namespace

std::vector<XString> TStyleManager::StyleNames() {
    return {kModernDark, kModernLight, kNative};
}

XString TStyleManager::ActiveStyleName() {
    return activeName;
}

int TStyleManager::SwitchCount() {
    return switchCount;
}

void TStyleManager::RememberNativeLook() {}

bool TStyleManager::SetStyle(const XString& name) {
    if (name != kModernDark && name != kModernLight && name != kNative) {
        MessageBox(Application().MainForm(),
                   XString::Formatted(u"Style '%s' not found", name.c_str()), Application().Title(),
                   MB_OK | MB_ICONERROR);
        return false;
    }
    activeName = name;
    ++switchCount;
    return true;
}

namespace win {

const Look& CurrentLook() {
    static const Look look = [] {
        Look l;
        l.window = GetSysColor(COLOR_BTNFACE);
        l.text = GetSysColor(COLOR_WINDOWTEXT);
        l.field = GetSysColor(COLOR_WINDOW);
        l.fieldText = GetSysColor(COLOR_WINDOWTEXT);
        l.accent = GetSysColor(COLOR_HIGHLIGHT);
        return l;
    }();
    return look;
}

HBRUSH WindowBrush() {
    static HBRUSH brush = CreateSolidBrush(CurrentLook().window);
    return brush;
}

HBRUSH FieldBrush() {
    static HBRUSH brush = CreateSolidBrush(CurrentLook().field);
    return brush;
}

void ApplyLook(HWND) {}

}  // namespace win

}  // namespace vcl
