// ConversionHost: what the conversion job needs from the window that runs it. The window
// implements the pure virtual operations (status bar, progress bar, message boxes, running
// pending events, the abort request, the packet-kind switches); the progress display built on
// them (ShowProgress with its divisor, the taskbar button) is shared by every window and lives
// here.
//
// Ownership and lifetime: the host does not own the taskbar indicator; the process-wide one is
// used unless another is given. Threading: the user-interface thread only. ProcessMessages may
// run any window event, so a host must expect TakeAbortRequest to change between calls.
#pragma once

#include "analyzer/ExtractOptions.h"
#include "foundation/XString.h"
#include "job/TaskbarIndicator.h"

#include <cstdint>

// Progress positions fit the bar's 32-bit range: maximum = total / divisor <= 2^31 - 1.
struct ProgressScale {
    uint64_t divisor = 1;
    uint32_t maximum = 100;
    // False for inputs read to an end nobody knows beforehand (a pipe, a FIFO, a device): the
    // bar then shows the bytes done instead of a share.
    bool totalKnown = true;
};
ProgressScale ProgressScaleFor(uint64_t totalBytes);
// The bytes done of an input without a known size, as the bar shows them: "12.5 MiB read".
XString BytesDoneText(uint64_t bytes);

class ConversionHost {
  public:
    explicit ConversionHost(TaskbarIndicator& taskbar = TaskbarIndicator::Instance());
    virtual ~ConversionHost();
    ConversionHost(const ConversionHost&) = delete;
    ConversionHost& operator=(const ConversionHost&) = delete;

    // One line of status text.
    virtual void SetStatusText(const XString& text) = 0;
    // The progress bar as it is to be shown; state is kProgressNormal, kProgressPaused or
    // kProgressError, and position never exceeds maximum.
    virtual void SetProgressBar(ProgressState state, uint32_t position, uint32_t maximum) = 0;
    // The bar for an input without a known size: no share, but the bytes done. By default an
    // empty bar.
    virtual void SetProgressAmount(ProgressState state, uint64_t bytes);
    // A message box with a warning icon and an OK button.
    virtual void ShowWarning(const XString& caption, const XString& text) = 0;
    // A message box with an exclamation icon and the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const XString& caption, const XString& text) = 0;
    // Asks whether an existing output may be overwritten (Yes and No). With othersLeft > 0 it
    // also offers to give the same answer for those outputs; forTheRest says whether the user
    // took that. By default the plain question, never for the rest.
    virtual bool AskOverwrite(const XString& caption, const XString& text, int32_t othersLeft,
                              bool& forTheRest);
    // Lets pending window events run; a second press of the convert button arrives this way.
    virtual void ProcessMessages() = 0;
    // Whether an abort was requested since the last call; the request is cleared.
    virtual bool TakeAbortRequest() = 0;
    // The nine packet-kind switches of the options window.
    virtual ExtractOptions Switches() = 0;

    // The bar shows bytes / divisor (or the bytes themselves where the total is unknown) in the bar
    // state of `state` (paused for 3, error for 4, normal otherwise). Nonzero bytes put the taskbar
    // into `state` and then show the value; 0 shows the value and then clears the taskbar state.
    // Ends by running pending events.
    void ShowProgress(uint64_t bytes, int32_t state);
    void SetProgressScale(const ProgressScale& scale);
    const ProgressScale& Scale() const { return scale; }
    TaskbarIndicator& Taskbar() { return taskbar; }

  private:
    TaskbarIndicator& taskbar;
    ProgressScale scale;
};
