// XOpenDialog: asks the user for one or more existing files without the streams knowing the
// window toolkit. The application installs a factory at start-up (SetOpenDialogFactory); the
// name prefix "\\#\ofd(...)" then creates a dialog through it. Without a factory no dialog can
// be shown and the prompt counts as cancelled.
//
// Ownership and lifetime: an object lives for one dialog run; CreateOpenDialog hands it to the
// caller. Threading: dialogs are modal and run on the user-interface thread; the factory may be
// installed or replaced from any thread.
#pragma once

#include "foundation/XString.h"

#include <cstdint>
#include <functional>
#include <memory>

class XOpenDialog {
  public:
    static constexpr uint8_t kAllowMultiSelect = 6;  // option number of AddOption
    static constexpr uint8_t kLastOption = 21;       // larger option numbers are ignored

    XOpenDialog() = default;
    virtual ~XOpenDialog() = default;
    XOpenDialog(const XOpenDialog&) = delete;
    XOpenDialog& operator=(const XOpenDialog&) = delete;

    virtual void SetTitle(const XString& title) = 0;
    virtual void SetInitialDir(const XString& path) = 0;
    // All chosen paths in the dialog's order joined with "|"; empty when nothing was chosen.
    virtual XString GetFiles() = 0;
    virtual void SetFileName(const XString& name) = 0;
    // Pairs of description and pattern separated by "|"; implementations call MarkFilterSet.
    virtual void SetFilter(const XString& filter) = 0;
    virtual void SetFilterIndex(int index) = 0;  // 1-based
    virtual int GetFilterIndex() = 0;
    virtual bool FilterWasSet() { return filterSet; }
    virtual void ClearFilterWasSet() { filterSet = false; }
    virtual void AddOption(uint8_t bit) = 0;
    // Shows the dialog modally; true when the user confirmed.
    virtual bool Execute() = 0;

  protected:
    void MarkFilterSet() { filterSet = true; }

  private:
    bool filterSet = false;
};

using OpenDialogFactory = std::function<std::unique_ptr<XOpenDialog>()>;

// Installs (or with an empty function removes) the factory; returns the previous one.
OpenDialogFactory SetOpenDialogFactory(OpenDialogFactory factory);
// A new dialog from the installed factory; null when none is installed.
std::unique_ptr<XOpenDialog> CreateOpenDialog();
