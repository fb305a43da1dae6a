// The parts of the open and save dialogs every toolkit shares: the options,
// the tests' hook, terminal mode and the default extension.
#include <utility>

#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/NativeUi.h"

namespace vcl {

namespace {

FileDialogHook installedHook;

}  // namespace

void TOpenDialog::SetOptions(std::initializer_list<TOpenOption> options) {
    options_ = 0;
    for (TOpenOption option : options)
        AddOption(option);
}

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    return std::exchange(installedHook, std::move(hook));
}

void TOpenDialog::AddDefaultExtension() {
    if (DefaultExt.empty()) return;
    for (XString& file : Files) {
        const XString name = file.FileName();
        if (name.empty()) continue;
        // Only a name without an extension (none, or a bare trailing dot) gets one.
        const uint32_t dot = name.RFind(u'.');
        if (dot == XString::npos || dot + 1 == name.length()) file += u'.' + DefaultExt;
    }
}

bool TOpenDialog::Execute() {
    if (installedHook) {
        Files.clear();
        const bool confirmed = installedHook(*this);
        AddDefaultExtension();
        if (confirmed && !Files.empty()) FileName = Files.front();
        return confirmed;
    }
    // Without a display nobody could answer: a dialog would wait for ever.
    if (Application().TerminalMode()) return false;

    std::vector<XString> files;
    int filterIndex = FilterIndex;
    if (!native::RunFileDialog(*this, files, filterIndex)) return false;
    Files = std::move(files);
    AddDefaultExtension();
    if (Files.empty()) return false;
    FileName = Files.front();
    FilterIndex = filterIndex < 1 ? 1 : filterIndex;
    return true;
}

}  // namespace vcl
