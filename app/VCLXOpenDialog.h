// XOpenDialog on the layer's open dialog: how code below the windows (the
// stream names' dialog prefix) asks the user for files. Installed as the
// streams' dialog factory at start-up (InstallOpenDialogFactory).
//
// Ownership: a dialog made here is destroyed with this object; one handed
// in belongs to the caller and must outlive this object. Main thread only.
#pragma once

#include <memory>

#include "platform/vcl/Dialogs.h"
#include "streams/XOpenDialog.h"

class VCLXOpenDialog : public XOpenDialog {
  public:
    // A new dialog without owner window.
    VCLXOpenDialog();
    // Uses `dialog`; with null, a new dialog owned by the main window.
    explicit VCLXOpenDialog(vcl::TOpenDialog* dialog);
    ~VCLXOpenDialog() override;

    void SetTitle(const XString& title) override;
    void SetInitialDir(const XString& path) override;
    XString GetFiles() override;
    void SetFileName(const XString& name) override;
    void SetFilter(const XString& filter) override;
    void SetFilterIndex(int index) override;
    int GetFilterIndex() override;
    // Option numbers above 21 are ignored.
    void AddOption(uint8_t bit) override;
    bool Execute() override;

    vcl::TOpenDialog& Dialog() { return *dialog; }
    bool OwnsDialog() const { return ownsDialog; }

  private:
    vcl::TOpenDialog* dialog;
    bool ownsDialog;
};

// Makes every dialog the streams ask for a VCLXOpenDialog without owner.
void InstallOpenDialogFactory();
