#include "platform/shell/LauncherEntry.h"

#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include <cmath>
#include <utility>

#include "platform/shell/SessionBus.h"

namespace shell {

namespace {

std::string desktopId = "packwright.desktop";
std::function<void(const LauncherUpdate&)> testSink;
LauncherUpdate lastSent;
bool anythingSent = false;

}  // namespace

bool LauncherAvailable() {
    return testSink || SessionBus().has_value();
}

void SendLauncherUpdate(const LauncherUpdate& update) {
    if (anythingSent && update.progressVisible == lastSent.progressVisible &&
        update.urgent == lastSent.urgent && std::fabs(update.progress - lastSent.progress) < 0.001)
        return;
    lastSent = update;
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

void SetLauncherDesktopId(const std::string& id) {
    desktopId = id;
}

void SetLauncherSinkForTesting(std::function<void(const LauncherUpdate&)> sink) {
    testSink = std::move(sink);
    anythingSent = false;
}

}  // namespace shell
