/*
 * Maps byte counts onto the progress bar's 31-bit range and drives both the window's bar and the
 * taskbar indicator from one call. ProgressScaleFor picks the divisor that SetProgressScale
 * stores, and ShowProgress divides each count by it, clamps the result and ends by running pending
 * events.
 */
#include "job/ConversionHost.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint64_t kBarLimit = 0x7FFFFFFF;

// Any state other than paused or error, including none, shows as normal on the bar.
ProgressState BarState(int32_t state) {
    if (state == kProgressPaused || state == kProgressError)
        return static_cast<ProgressState>(state);
    return kProgressNormal;
}

}  // namespace

// For 5 GiB (5368709120 bytes): divisor = 2 + 1 = 3, maximum = 1789569706.
ProgressScale ProgressScaleFor(uint64_t totalBytes) {
    ProgressScale scale;
    // The smallest divisor that brings the total within the bar's range.
    scale.divisor = totalBytes / (kBarLimit + 1) + 1;
    scale.maximum = static_cast<uint32_t>(totalBytes / scale.divisor);
    return scale;
}

XString BytesDoneText(uint64_t bytes) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f MiB read", static_cast<double>(bytes) / (1 << 20));
    return XString::FromUtf8(text);
}

ConversionHost::ConversionHost(TaskbarIndicator& indicator) : taskbar(indicator) {}

ConversionHost::~ConversionHost() = default;

void ConversionHost::SetProgressScale(const ProgressScale& newScale) {
    scale = newScale;
    // A zero divisor would make ShowProgress divide by zero.
    if (scale.divisor == 0) scale.divisor = 1;
}

void ConversionHost::SetProgressAmount(ProgressState state, uint64_t) {
    SetProgressBar(state, 0, 0);
}

void ConversionHost::ShowProgress(uint64_t bytes, int32_t state) {
    if (!scale.totalKnown) {
        SetProgressAmount(BarState(state), bytes);
        taskbar.SetTaskbarState(bytes != 0 ? state : kProgressNone);
        ProcessMessages();
        return;
    }
    // Clamped because the caller may pass a chunk beyond the bytes done, or inputs may have grown
    // past the measured total.
    const uint32_t position =
        static_cast<uint32_t>(std::min<uint64_t>(bytes / scale.divisor, scale.maximum));
    SetProgressBar(BarState(state), position, scale.maximum);
    if (bytes != 0) {
        taskbar.SetTaskbarState(state);
        taskbar.SetTaskbarValue(position, scale.maximum);
    } else {
        taskbar.SetTaskbarValue(position, scale.maximum);
        taskbar.SetTaskbarState(kProgressNone);
    }
    ProcessMessages();
}

bool ConversionHost::AskOverwrite(const XString& caption, const XString& text, int32_t,
                                  bool& forTheRest) {
    forTheRest = false;
    return AskYesNo(caption, text);
}
