/*
 * Turns taskbar state and value calls into launcher entry updates. The state (0 to 4) and the
 * progress fraction are merged into the last shown update, filtered for repeats in Send, and then
 * handed to the test sink or broadcast as a signal on the session bus. Nothing happens until
 * EnableTaskbarProgress(true), and availability is checked on first use and kept once found.
 */
#include "platform/shell/TaskbarProgress.h"

#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include <cmath>
#include <utility>

#include "platform/shell/SessionBus.h"

namespace shell {

namespace {

int32_t taskbarState = 0;
bool taskbarEnabled = false;
// Once found, availability is latched and not checked again until a sink is set or the state is
// reset.
bool interfaceHeld = false;
std::string desktopId = "packwright.desktop";
std::function<void(const LauncherUpdate&)> testSink;
LauncherUpdate shown;
bool anythingSent = false;

// The bus stands in for the taskbar interface: available while enabled and
// a session bus (or a test sink) exists.
bool Available() {
    if (!taskbarEnabled) return false;
    // While false it is checked again on each call; once true it stays true even if the bus later
    // goes away.
    if (!interfaceHeld) interfaceHeld = testSink || SessionBus().has_value();
    return interfaceHeld;
}

// The same repeat filter as the shared launcher updates: equal flags and progress within a
// thousandth are not sent again.
void Send(const LauncherUpdate& update) {
    if (anythingSent && update.progressVisible == shown.progressVisible &&
        update.urgent == shown.urgent && std::fabs(update.progress - shown.progress) < 0.001)
        return;
    shown = update;
    anythingSent = true;
    if (testSink) {
        testSink(update);
        return;
    }
    const auto bus = SessionBus();
    if (!bus) return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/canonical/unity/launcherentry/packwright"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), update.progress);
    properties.insert(QStringLiteral("progress-visible"), update.progressVisible);
    properties.insert(QStringLiteral("urgent"), update.urgent);
    signal << QStringLiteral("application://") + QString::fromStdString(desktopId) << properties;
    bus->send(signal);
}

}  // namespace

void SetTaskbarState(int32_t state) {
    if (state == taskbarState) return;
    // Negative states become large unsigned values, so -1 is rejected along with 5 and above; a
    // rejected or unavailable call leaves taskbarState unchanged.
    if (static_cast<uint32_t>(state) > 4 || !Available()) return;
    // Starts from the last shown update so the progress value carries over; states 2 and 3 both
    // only make progress visible, so they look the same here.
    LauncherUpdate update = shown;
    update.progressVisible = state != 0;
    update.urgent = state == 4;
    Send(update);
    taskbarState = state;
}

void SetTaskbarValue(uint64_t done, uint64_t total) {
    if (taskbarState != 1 || !Available()) return;
    LauncherUpdate update = shown;
    // Example: 3 of 4 gives 0.75, 5 of 4 is capped at 1, and a total of 0 gives 0.
    update.progress = total == 0 ? 0.0 : std::min(1.0, static_cast<double>(done) / total);
    Send(update);
}

void EnableTaskbarProgress(bool enabled) {
    // Clears only when something could have been shown, and before the flag drops, since
    // SetTaskbarState needs Available to pass.
    if (!enabled && taskbarEnabled && interfaceHeld) SetTaskbarState(0);
    taskbarEnabled = enabled;
}

int32_t TaskbarState() {
    return taskbarState;
}
bool TaskbarEnabled() {
    return taskbarEnabled;
}

void SetTaskbarDesktopId(const std::string& id) {
    desktopId = id;
}

void SetLauncherSinkForTesting(std::function<void(const LauncherUpdate&)> sink) {
    testSink = std::move(sink);
    // Drops the cached availability so the new sink, or the bus after the sink is removed, is
    // checked again.
    interfaceHeld = false;
}

void ResetTaskbarForTesting() {
    taskbarState = 0;
    taskbarEnabled = false;
    interfaceHeld = false;
    shown = LauncherUpdate();
    // The first update after a reset always goes out.
    anythingSent = false;
}

}  // namespace shell
