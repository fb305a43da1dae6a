// The open and save dialogs on the common file dialogs.
#include "platform/vcl/Dialogs.h"

#include <algorithm>

#include "platform/vcl/Application.h"
#include "platform/vcl/FileFilter.h"
#include "platform/vcl/NativeUi.h"
#include "platform/vcl/windows/FileDialogParts.h"
#include "platform/vcl/windows/Win32Internal.h"
#include "platform/vcl/windows/WindowClasses.h"

#include <commdlg.h>

namespace vcl {

namespace {

// Room for a few hundred names at first; more when the dialog asks for it.
constexpr size_t kFirstBufferChars = 64 * 1024;
// The limit on how far a buffer-too-small answer can grow the buffer.
constexpr size_t kLargestBufferChars = 16 * 1024 * 1024;

// An empty setting becomes null, so the dialog uses its own default.
const wchar_t* WideOrNull(const XString& text) {
    return text.empty() ? nullptr : win::Wide(text);
}

// Falls back on the main form. A hidden window is not used as owner; the dialog then has none.
HWND OwnerWindow(TForm* owner) {
    HWND window = win::FormHandle(owner ? owner : Application().MainForm());
    return window && IsWindowVisible(window) ? window : nullptr;
}

}  // namespace

// Each filter becomes its description, a zero, then its patterns joined by semicolons. "Text" with
// *.txt and *.log gives "Text\0*.txt;*.log". A filter with no patterns matches *.*.
std::vector<XString> ToolkitNameFilters(const XString& filter) {
    std::vector<XString> result;
    for (const FileFilterPair& pair : ParseFileFilter(filter)) {
        XString entry = pair.description;
        entry += u'\0';
        for (size_t i = 0; i < pair.patterns.size(); ++i) {
            if (i > 0) entry += u';';
            entry += pair.patterns[i];
        }
        if (pair.patterns.empty()) entry += u"*.*";
        result.push_back(std::move(entry));
    }
    return result;
}

bool native::RunFileDialog(const TOpenDialog& config, std::vector<XString>& files,
                           int& filterIndex) {
    const std::u16string filter = win::DialogFilter(config.Filter);
    std::vector<char16_t> buffer(kFirstBufferChars, 0);
    // The preset name leaves at least two zero units at the end, so the buffer always ends in the
    // double zero the dialog expects.
    std::copy_n(config.FileName.c_str(),
                std::min<size_t>(config.FileName.length(), buffer.size() - 2), buffer.begin());
    for (;;) {
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = OwnerWindow(config.Owner());
        dialog.lpstrFilter =
            filter.empty() ? nullptr : reinterpret_cast<const wchar_t*>(filter.c_str());
        // The dialog counts filters from 1, so values below 1 become 1.
        dialog.nFilterIndex = static_cast<DWORD>(std::max(config.FilterIndex, 1));
        dialog.lpstrFile = reinterpret_cast<wchar_t*>(buffer.data());
        dialog.nMaxFile = static_cast<DWORD>(buffer.size());
        dialog.lpstrInitialDir = WideOrNull(config.InitialDir);
        dialog.lpstrTitle = WideOrNull(config.Title);
        dialog.lpstrDefExt = WideOrNull(config.DefaultExt);
        dialog.Flags = win::DialogFlags(config.Options());

        // The modal dialog runs its own message loop, which the application is told about on both
        // sides of the call.
        Application().BeginNestedLoop();
        const BOOL confirmed =
            config.IsSaveDialog() ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
        Application().EndNestedLoop();
        if (confirmed) {
            files = win::ChosenFiles(buffer.data(), buffer.size());
            filterIndex = static_cast<int>(dialog.nFilterIndex);
            return true;
        }
        const DWORD error = CommDlgExtendedError();
        // buffer[0] is zero after the clearing, so a second refusal does not loop again.
        if (error == FNERR_INVALIDFILENAME && buffer[0] != 0) {
            // A preset name the dialog refuses: open it without one rather than not at all.
            buffer.assign(buffer.size(), 0);
            continue;
        }
        // Any other error, or a cancel, returns false. So does running out of room once the buffer
        // has reached its largest size.
        if (error != FNERR_BUFFERTOOSMALL || buffer.size() >= kLargestBufferChars) return false;
        // The first unit holds the size needed (it is cut at 65,535): ask again with room for it.
        const size_t needed = std::max<size_t>(buffer[0] + 2u, buffer.size() * 2);
        buffer.assign(std::min(needed, kLargestBufferChars), 0);
    }
}

}  // namespace vcl
