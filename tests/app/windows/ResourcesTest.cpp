// The Windows program's resources, read back through the system: the
// manifest asks for what the program needs and takes effect, the icon has
// every size, the version information names the product and this build's
// version. This program carries the same resources as packwright.exe, whose
// resources are read as a data file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "BuildInfo.h"

namespace {

struct Program {
    std::wstring path;
    HMODULE module = nullptr;
};

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring OwnPath() {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    return std::wstring(buffer.data(), length);
}

std::vector<Program> Programs() {
    std::vector<Program> programs = {{OwnPath(), GetModuleHandleW(nullptr)}};
#ifdef PW_PACKWRIGHT_EXE
    const std::wstring path = Wide(PW_PACKWRIGHT_EXE);
    programs.push_back(
        {path, LoadLibraryExW(path.c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)});
#endif
    return programs;
}

std::string ManifestOf(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) return {};
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(bytes, SizeofResource(module, found));
}

// The sizes in the icon group "IDI_APP": its directory lists one entry an image.
std::vector<int> IconSizes(HMODULE module) {
    HRSRC found = FindResourceW(module, L"IDI_APP", MAKEINTRESOURCEW(14));
    if (found == nullptr) return {};
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const int count = bytes[4] | bytes[5] << 8;
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        const int width = bytes[6 + 14 * i];
        sizes.push_back(width == 0 ? 256 : width);
    }
    return sizes;
}

std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        return {};
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(WindowsResources, EveryProgramCarriesManifestIconAndVersion) {
    for (const Program& program : Programs()) {
        SCOPED_TRACE(std::string(program.path.begin(), program.path.end()));
        ASSERT_NE(program.module, nullptr);

        const std::string manifest = ManifestOf(program.module);
        for (const char* setting :
             {"Microsoft.Windows.Common-Controls", "PerMonitorV2", "true/pm",
              "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true",
              "asInvoker", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
            EXPECT_NE(manifest.find(setting), std::string::npos) << setting;

        const std::vector<int> sizes = {16, 20, 24, 32, 40, 48, 64, 256};
        EXPECT_EQ(IconSizes(program.module), sizes);
        for (int size : sizes) {
            HICON icon = static_cast<HICON>(
                LoadImageW(program.module, L"IDI_APP", IMAGE_ICON, size, size, 0));
            EXPECT_NE(icon, nullptr) << size;
            if (icon != nullptr) DestroyIcon(icon);
        }

        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(program.path.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        std::vector<BYTE> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(program.path.c_str(), 0, size, info.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedLength = 0;
        ASSERT_TRUE(
            VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
        const std::string version = PW_VERSION_STRING;
        const std::string numeric = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(HIWORD(fixed->dwFileVersionLS));
        EXPECT_EQ(numeric, version);
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_TRUE(VersionString(info, L"FileVersion") == Wide(version));
        EXPECT_TRUE(VersionString(info, L"ProductVersion") == Wide(version));
        EXPECT_TRUE(VersionString(info, L"ProductName") == L"Packwright");
        EXPECT_TRUE(VersionString(info, L"CompanyName") == L"Larkspan");
    }
}

// The manifest takes effect: the program's common controls are the themed
// version 6, which Windows (and wine) keep as a side-by-side assembly; the
// older ones in the system folder are what a program without it gets.
TEST(WindowsResources, ManifestSelectsThemedCommonControls) {
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    std::vector<wchar_t> buffer(MAX_PATH * 4);
    const DWORD length = GetModuleFileNameW(controls, buffer.data(), DWORD(buffer.size()));
    std::wstring path(buffer.data(), length);
    for (wchar_t& c : path)
        c = towlower(c);
    EXPECT_NE(path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::wstring::npos)
        << std::string(path.begin(), path.end());
}

}  // namespace
