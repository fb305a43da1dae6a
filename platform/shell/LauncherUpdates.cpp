/*
 * Filters launcher updates before delivery. An update equal to the last one sent is dropped; the
 * rest go to the test sink when one is set, else to the platform's receiver. lastSent and
 * anythingSent are shared by both paths, and setting a sink clears anythingSent, so the next
 * update always goes through.
 */
#include "platform/shell/LauncherEntry.h"
#include "platform/shell/LauncherReceiver.h"

#include <cmath>
#include <utility>

namespace shell {

namespace {

std::function<void(const LauncherUpdate&)> testSink;
LauncherUpdate lastSent;
bool anythingSent = false;

}  // namespace

bool LauncherAvailable() {
    return testSink || detail::LauncherReceiverPresent();
}

void SendLauncherUpdate(const LauncherUpdate& update) {
    // Example: after 0.5, a progress of 0.5004 with the same flags is dropped, while 0.501 is
    // sent.
    if (anythingSent && update.progressVisible == lastSent.progressVisible &&
        update.urgent == lastSent.urgent && std::fabs(update.progress - lastSent.progress) < 0.001)
        return;
    lastSent = update;
    anythingSent = true;
    if (testSink)
        testSink(update);
    else
        detail::DeliverLauncherUpdate(update);
}

void SetLauncherSinkForTesting(std::function<void(const LauncherUpdate&)> sink) {
    testSink = std::move(sink);
    // The next update is sent even if it equals the last, so a new sink sees the current state.
    anythingSent = false;
}

}  // namespace shell
