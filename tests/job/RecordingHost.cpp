/*
 * Out-of-line parts of RecordingHost: the shared indicator for hosts that ignore the taskbar, the
 * scripted answers to questions and the status lookup.
 */
#include "tests/job/RecordingHost.h"

#include <algorithm>

namespace pwtest {

TaskbarIndicator& QuietTaskbar() {
    // A single function-local instance with no hook factory, shared by every host built with the
    // default constructor.
    static TaskbarIndicator indicator(nullptr);
    return indicator;
}

RecordingHost::RecordingHost() : ConversionHost(QuietTaskbar()) {}

bool RecordingHost::AskYesNo(const XString& caption, const XString& text) {
    const size_t index = questions.size();
    questions.push_back({caption.ToUtf8(), text.ToUtf8()});
    // The n-th question gets answers[n], and any question past the end of answers gets No.
    return index < answers.size() && answers[index];
}

bool RecordingHost::SawStatus(const std::string& text) const {
    return std::find(statusTexts.begin(), statusTexts.end(), text) != statusTexts.end();
}

}  // namespace pwtest
