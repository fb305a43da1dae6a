// What the program asks of the Windows shell: the apps' light or dark mode,
// the high-contrast setting, the browser and Explorer.
#include "platform/shell/Desktop.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <utility>

namespace shell {

namespace {

std::function<void(const char*, const XString&)> testSink;

const wchar_t* Wide(const XString& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace

ColorScheme DesktopColorScheme() {
    DWORD light = 0;
    DWORD size = sizeof light;
    if (RegGetValueW(
            HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return ColorScheme::NoAnswer;
    return light != 0 ? ColorScheme::Light : ColorScheme::Dark;
}

std::optional<bool> DesktopHighContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0))
        return std::nullopt;
    return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

bool OpenUrl(const XString& url) {
    if (testSink) {
        testSink("open-url", url);
        return true;
    }
    // ShellExecuteW reports success as a value above 32.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Wide(url), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void ShowInFileManager(const XString& path) {
    if (testSink) {
        testSink("show-item", path);
        return;
    }
    // Explorer opens the folder with the file selected; its result is not checked.
    const std::wstring parameters = L"/select,\"" + std::wstring(Wide(path)) + L"\"";
    ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void SetDesktopActionsForTesting(std::function<void(const char*, const XString&)> sink) {
    testSink = std::move(sink);
}

}  // namespace shell
