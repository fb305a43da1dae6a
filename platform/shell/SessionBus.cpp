#include "platform/shell/SessionBus.h"

#include <QByteArray>
#include <QFileInfo>

namespace shell {

std::optional<QDBusConnection> SessionBus() {
    // Without an address the bus library would try to launch a bus of its own.
    bool known = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    if (!known) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        known = !runtime.isEmpty() && QFileInfo::exists(runtime + QLatin1String("/bus"));
    }
    if (!known) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    return bus;
}

}  // namespace shell
