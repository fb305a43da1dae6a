// The open and save dialogs on the toolkit's file dialog. Filters are
// written as pairs of description and patterns separated by '|', patterns
// separated by ';' ("MPG|*.MPG|All|*.*"); they match without case, and "*.*"
// matches every file. A hook installed by tests answers in place of the
// dialog. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/XString.h"

namespace vcl {

class TForm;

// Positions in the option set of the dialogs.
enum TOpenOption : uint8_t {
    ofReadOnly = 0,
    ofOverwritePrompt = 1,
    ofHideReadOnly = 2,
    ofNoChangeDir = 3,
    ofShowHelp = 4,
    ofNoValidate = 5,
    ofAllowMultiSelect = 6,
    ofExtensionDifferent = 7,
    ofPathMustExist = 8,
    ofFileMustExist = 9,
    ofCreatePrompt = 10,
    ofShareAware = 11,
    ofNoReadOnlyReturn = 12,
    ofNoTestFileCreate = 13,
    ofNoNetworkButton = 14,
    ofNoLongNames = 15,
    ofOldStyleDialog = 16,
    ofNoDereferenceLinks = 17,
    ofEnableIncludeNotify = 18,
    ofEnableSizing = 19,
    ofDontAddToRecent = 20,
    ofForceShowHidden = 21,
};

class TOpenDialog {
  public:
    explicit TOpenDialog(TForm* owner = nullptr) : owner_(owner) {}
    virtual ~TOpenDialog() = default;
    TOpenDialog(const TOpenDialog&) = delete;
    TOpenDialog& operator=(const TOpenDialog&) = delete;

    XString Title;
    XString Filter;
    int FilterIndex = 1;  // 1-based
    XString InitialDir;
    // Added (after a dot) to a chosen name without an extension; empty adds none.
    XString DefaultExt;
    // Preset before, the first chosen file after Execute.
    XString FileName;
    // The chosen files after Execute, in the dialog's order.
    std::vector<XString> Files;

    void SetOptions(std::initializer_list<TOpenOption> options);
    void AddOption(TOpenOption option) { options_ |= 1u << option; }
    bool HasOption(TOpenOption option) const { return (options_ >> option) & 1u; }
    uint32_t Options() const { return options_; }
    virtual bool IsSaveDialog() const { return false; }
    TForm* Owner() const { return owner_; }

    // Shows the dialog modally; true when the user confirmed. In terminal
    // mode (no display) it counts as cancelled at once.
    bool Execute();

  private:
    // Adds DefaultExt to each chosen name that has no extension.
    void AddDefaultExtension();
    TForm* owner_;
    uint32_t options_ = 1u << ofHideReadOnly | 1u << ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
  public:
    using TOpenDialog::TOpenDialog;
    bool IsSaveDialog() const override { return true; }
};

// Answers Execute in place of the toolkit: fills Files (and whatever else it
// likes) and returns whether the user confirmed. An empty function removes it.
using FileDialogHook = std::function<bool(TOpenDialog& dialog)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// The filter as the toolkit writes it, one entry per pair: "Description (*.a *.b)"
// for the Qt widgets, description and patterns with a NUL between on Windows.
std::vector<XString> ToolkitNameFilters(const XString& filter);

}  // namespace vcl
