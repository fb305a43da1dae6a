/*
 * Wraps a platform open dialog for code that knows only the dialog interface of the streams. Every
 * setter writes straight into the wrapped dialog. GetFiles turns the dialog's selection into the
 * program's bar-separated list. Each object may or may not own its dialog, as the constructors
 * decide.
 */
#include "app/VCLXOpenDialog.h"

#include "app/MyApplication.h"

VCLXOpenDialog::VCLXOpenDialog() : dialog(new vcl::TOpenDialog(nullptr)), ownsDialog(true) {}

// A null pointer gives a new dialog owned by the taskbar window and deleted here. A given dialog
// stays the caller's.
VCLXOpenDialog::VCLXOpenDialog(vcl::TOpenDialog* given)
    : dialog(given ? given : new vcl::TOpenDialog(MyVCLApplication::taskbarWindow)),
      ownsDialog(given == nullptr) {}

VCLXOpenDialog::~VCLXOpenDialog() {
    if (ownsDialog) delete dialog;
}

void VCLXOpenDialog::SetTitle(const XString& title) {
    dialog->Title = title;
}
void VCLXOpenDialog::SetInitialDir(const XString& path) {
    dialog->InitialDir = path;
}

// Uses the same '|' separator as the input fields, for example "a.vob|b.vob". It returns an empty
// string when nothing was chosen.
XString VCLXOpenDialog::GetFiles() {
    XString files;
    for (const XString& file : dialog->Files) {
        if (!files.empty()) files += u'|';
        files += file;
    }
    return files;
}

void VCLXOpenDialog::SetFileName(const XString& name) {
    dialog->FileName = name;
}

void VCLXOpenDialog::SetFilter(const XString& filter) {
    dialog->Filter = filter;
    MarkFilterSet();
}

void VCLXOpenDialog::SetFilterIndex(int index) {
    dialog->FilterIndex = index;
}
int VCLXOpenDialog::GetFilterIndex() {
    return dialog->FilterIndex;
}

void VCLXOpenDialog::AddOption(uint8_t bit) {
    // Only in-range bit numbers are cast to the option type.
    if (bit <= kLastOption) dialog->AddOption(static_cast<vcl::TOpenOption>(bit));
}

bool VCLXOpenDialog::Execute() {
    return dialog->Execute();
}

void InstallOpenDialogFactory() {
    // Each request gets a fresh wrapper that owns a dialog without an owner window.
    SetOpenDialogFactory([] { return std::make_unique<VCLXOpenDialog>(); });
}
