#pragma once

// A conversion host for tests: records what the window would show and answers questions from
// a script. onMessages runs at every ProcessMessages call (a test presses "Abort" there).

#include "job/ConversionHost.h"

#include <functional>
#include <string>
#include <vector>

namespace pwtest {

struct ShownBar {
    ProgressState state;
    uint32_t position;
    uint32_t maximum;
};

struct ShownBox {
    std::string caption;
    std::string text;
};

class RecordingHost : public ConversionHost {
  public:
    explicit RecordingHost(TaskbarIndicator& indicator) : ConversionHost(indicator) {}
    RecordingHost();

    void SetStatusText(const XString& text) override { statusTexts.push_back(text.ToUtf8()); }
    void SetProgressBar(ProgressState state, uint32_t position, uint32_t maximum) override {
        bars.push_back({state, position, maximum});
    }
    void SetProgressAmount(ProgressState, uint64_t bytes) override { amounts.push_back(bytes); }
    void ShowWarning(const XString& caption, const XString& text) override {
        warnings.push_back({caption.ToUtf8(), text.ToUtf8()});
    }
    bool AskYesNo(const XString& caption, const XString& text) override;
    void ProcessMessages() override {
        ++messageRuns;
        if (onMessages) onMessages();
    }
    bool TakeAbortRequest() override {
        const bool requested = abortRequested;
        abortRequested = false;
        return requested;
    }
    ExtractOptions Switches() override { return switches; }

    std::string LastStatus() const { return statusTexts.empty() ? "" : statusTexts.back(); }
    bool SawStatus(const std::string& text) const;

    std::vector<std::string> statusTexts;
    std::vector<ShownBar> bars;
    std::vector<uint64_t> amounts;  // bytes done shown for inputs without a known size
    std::vector<ShownBox> warnings;
    std::vector<ShownBox> questions;
    std::vector<bool> answers;  // answers to the questions in turn; No once they run out
    int messageRuns = 0;
    bool abortRequested = false;
    ExtractOptions switches;
    std::function<void()> onMessages;
};

// An indicator that is never enabled, for hosts that do not look at the taskbar.
TaskbarIndicator& QuietTaskbar();

}  // namespace pwtest
