// The file dialogs on Windows. (A first cut: only the test hook answers.)
#include "platform/vcl/Dialogs.h"

#include <utility>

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

std::vector<XString> ToolkitNameFilters(const XString&) {
    return {};
}

void TOpenDialog::AddDefaultExtension() {}

bool TOpenDialog::Execute() {
    if (!installedHook) return false;
    Files.clear();
    const bool confirmed = installedHook(*this);
    if (confirmed && !Files.empty()) FileName = Files.front();
    return confirmed;
}

}  // namespace vcl
