/*
 * Keeps the single application object in a file-level pointer set by the constructor and cleared
 * by the destructor, caches the desktop's high-contrast answer, and turns the stored style index
 * into a style name. MyVCLApplication asks for high contrast once when it is built and keeps the
 * main window in a static for the taskbar progress.
 */
#include "app/MyApplication.h"

#include <string>

#include "foundation/Logger.h"
#include "platform/os/ExecutablePath.h"
#include "platform/shell/Desktop.h"
#include "platform/vcl/StyleManager.h"
#include "platform/vcl/VclException.h"

namespace {

MyApplication* instance = nullptr;
// Kept apart from highContrast so that a false value can be told from never having asked.
bool highContrastQueried = false;

}  // namespace

bool MyVCLApplication::highContrast = false;
vcl::TForm* MyVCLApplication::taskbarWindow = nullptr;

MyApplication* MyApplication::Instance() {
    return instance;
}

MyApplication::MyApplication(const XString& exePath, const XString& appTitle,
                             const XString& install) {
    // A second object throws before the pointer is replaced, so the first stays the instance.
    if (instance) throw vcl::Exception(u"Issue");
    instance = this;
    exeFolder = exePath;
    exeFolder.RemoveFileName();
    exeFileName = exePath.FileName();
    title = appTitle;
    installPath = install;
}

MyApplication::~MyApplication() {
    // Cleared only when it is this object, so a destroyed object never resets another's pointer.
    if (instance == this) instance = nullptr;
}

MyVCLApplication::MyVCLApplication(const XString& exePath, const XString& appTitle,
                                   vcl::TForm* mainWindow, const XString& install)
    : MyApplication(exePath, appTitle, install) {
    GetHighContrast(false);
    taskbarWindow = mainWindow;
}

MyVCLApplication::~MyVCLApplication() {
    taskbarWindow = nullptr;
}

bool MyVCLApplication::GetHighContrast(bool force) {
    if (!force && highContrastQueried) return highContrast;
    highContrastQueried = true;
    // An empty answer keeps the last value, yet the query still counts as done, so later calls
    // that are not forced do not ask again.
    if (const auto on = shell::DesktopHighContrast()) {
        highContrast = *on;
        if (LogEnabled(Info))
            Logger::Instance().Log(Info, "MyVCLApplication", "GetHighContrast() successful = %u",
                                   highContrast ? 1u : 0u);
    }
    return highContrast;
}

bool SystemUsesDarkTheme() {
    return shell::DesktopColorScheme() == shell::ColorScheme::Dark;
}

XString StyleNameForIndex(int32_t index) {
    // The cast makes a negative index large, so -1 falls to the default and gives the native
    // style.
    switch (static_cast<uint32_t>(index)) {
        case 0:
            return SystemUsesDarkTheme() ? vcl::TStyleManager::kModernDark
                                         : vcl::TStyleManager::kModernLight;
        case 1:
            return vcl::TStyleManager::kModernLight;
        case 2:
            return vcl::TStyleManager::kModernDark;
        default:
            return vcl::TStyleManager::kNative;
    }
}

void ApplyStyle(int32_t index) {
    const XString name = StyleNameForIndex(index);
    // Setting the style again is skipped when it is already active.
    if (vcl::TStyleManager::ActiveStyleName() != name) vcl::TStyleManager::SetStyle(name);
}

XString ExecutablePath() {
    return XString::FromOsName(os::ExecutablePath());
}
