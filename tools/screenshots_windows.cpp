// The Windows build's counterpart of screenshots.cpp: shows the three windows
// of the program one after the other, in the light, the "Windows" and the
// dark look, and saves each as a PNG file, title bar and menu included
// (`make windows-screenshots` renews docs/screenshots/windows-*.png under
// wine with Xvfb). A scratch key stands in for the user's registry: the
// user's own settings are neither shown nor changed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vcl/Application.h"
#include "tools/screenshot_scenes.h"

// After the program's headers, whose names the system's macros would replace.
#include <windows.h>

#include <wincodec.h>

namespace {

const char16_t kInputs[] =
    u"D:\\VIDEO_TS\\VTS_01_1.VOB|D:\\VIDEO_TS\\VTS_01_2.VOB|D:\\VIDEO_TS\\VTS_01_3.VOB";
const wchar_t kScratchKey[] = L"Software\\Larkspan\\Packwright screenshots";

// What the screen shows of the window, frame included.
std::vector<uint32_t> Grab(HWND window, int& width, int& height) {
    RECT r{};
    GetWindowRect(window, &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    std::vector<uint32_t> copy(pixels, pixels + size_t(width) * size_t(height));
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copy;
}

// The window once it has finished painting: captures until two in a row agree.
std::vector<uint32_t> SettledPicture(HWND window, int& width, int& height) {
    std::vector<uint32_t> last;
    for (int attempt = 0; attempt < 100; ++attempt) {
        vcl::Application().ProcessMessages();
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        vcl::Application().ProcessMessages();
        std::vector<uint32_t> now = Grab(window, width, height);
        if (!now.empty() && now == last) return now;
        last = std::move(now);
        Sleep(50);
    }
    return last;
}

bool WritePng(const std::vector<uint32_t>& pixels, int width, int height,
              const std::wstring& path) {
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize(UINT(width), UINT(height));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr) && format != GUID_WICPixelFormat32bppBGR) hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(UINT(height), UINT(width) * 4, UINT(pixels.size() * 4),
                                reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.data())));
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    for (IUnknown* object : std::initializer_list<IUnknown*>{frame, encoder, stream, factory})
        if (object != nullptr) object->Release();
    return SUCCEEDED(hr);
}

bool Save(vcl::TForm& form, const std::filesystem::path& folder, const std::string& name) {
    form.Show();
    vcl::Application().ProcessMessages();
    const std::filesystem::path path = folder / ("windows-" + name + ".png");
    HWND window = reinterpret_cast<HWND>(form.Handle());
    bool saved = false;
    if (window != nullptr) {
        SetForegroundWindow(window);
        int width = 0;
        int height = 0;
        const std::vector<uint32_t> pixels = SettledPicture(window, width, height);
        saved = !pixels.empty() && WritePng(pixels, width, height, path.wstring());
    }
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path.string().c_str());
    form.Hide();
    return saved;
}

// The program's settings are read from a scratch key, empty, so every window
// shows its defaults. The key is volatile: what the windows store at the end
// is refused (the store takes that quietly) and nothing outlives the run.
HKEY UseScratchSettings() {
    HKEY scratch = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &scratch, nullptr) != ERROR_SUCCESS)
        return nullptr;
    if (RegOverridePredefKey(HKEY_CURRENT_USER, scratch) != ERROR_SUCCESS) {
        RegCloseKey(scratch);
        return nullptr;
    }
    return scratch;
}

void DropScratchSettings(HKEY scratch) {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(scratch);
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratchKey);
}

}  // namespace

int main(int argc, char** argv) {
    HKEY scratch = UseScratchSettings();
    if (scratch == nullptr) {
        std::fprintf(stderr, "screenshots: no scratch key for the settings\n");
        return EXIT_FAILURE;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::filesystem::path folder =
        std::filesystem::absolute(argc > 1 ? std::filesystem::path(argv[1]) : "screenshots");
    std::filesystem::create_directories(folder);

    vcl::Application().InitializeDefault();
    vcl::Application().SetTitle(u"Packwright");
    const bool ok = ShootScenes(
        {{1, "light"}, {3, "windows"}, {2, "dark"}}, kInputs, u"D:\\VIDEO_TS\\VTS_01_2.VOB",
        [&](vcl::TForm& form, const std::string& name) { return Save(form, folder, name); });
    vcl::Application().Finish();
    CoUninitialize();
    DropScratchSettings(scratch);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
