// The style manager's names and bookkeeping, shared by every toolkit; the
// toolkit provides the looks themselves.
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/NativeUi.h"
#include "platform/vcl/StyleManager.h"

namespace vcl {

const char16_t* const TStyleManager::kModernDark = u"Windows11 Modern Dark";
const char16_t* const TStyleManager::kModernLight = u"Windows11 Modern Light";
const char16_t* const TStyleManager::kNative = u"Windows";

namespace {

// The desktop look counts as active until a switch succeeds; switchCount counts only successful
// switches.
XString activeName = TStyleManager::kNative;
int switchCount = 0;

// The comparison is exact, so a name differing only in case is unknown.
bool Known(const XString& name) {
    for (const XString& known : TStyleManager::StyleNames())
        if (known == name) return true;
    return false;
}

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

bool TStyleManager::SetStyle(const XString& name) {
    // Before the toolkit is up it returns false without an error box and leaves the active name
    // unchanged.
    if (!native::CanSwitchStyle()) return false;
    RememberNativeLook();
    // The list is checked first, so the toolkit sees only listed names; either failure shows the
    // box with the given name and leaves activeName and switchCount unchanged. Choosing the active
    // style again still switches and counts.
    if (!Known(name) || !native::SwitchStyle(name)) {
        MessageBox(Application().MainForm(),
                   XString::Formatted(u"Style '%s' not found", name.c_str()), Application().Title(),
                   MB_OK | MB_ICONERROR);
        return false;
    }
    activeName = name;
    ++switchCount;
    return true;
}

}  // namespace vcl
