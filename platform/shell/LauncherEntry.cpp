// The launcher entry's signal on the session bus.
#include "platform/shell/LauncherEntry.h"

#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include "platform/shell/LauncherReceiver.h"
#include "platform/shell/SessionBus.h"

namespace shell {

namespace {

// Goes into the application address of every signal; changed only by SetLauncherDesktopId.
std::string desktopId = "packwright.desktop";

}  // namespace

void SetLauncherDesktopId(const std::string& id) {
    desktopId = id;
}

namespace detail {

// True as soon as there is a session bus connection, whether or not any dock listens, since the
// signal is broadcast.
bool LauncherReceiverPresent() {
    return SessionBus().has_value();
}

void DeliverLauncherUpdate(const LauncherUpdate& update) {
    const auto bus = SessionBus();
    // Without a bus the update is dropped silently.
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

}  // namespace detail
}  // namespace shell
