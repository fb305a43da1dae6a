// The desktop's session bus, when there is one. Internal to the shell layer.
#pragma once

#include <QDBusConnection>

#include <optional>

namespace shell {

// The connection, or nothing when the process has no session bus (a server,
// a test run): then no bus is started or searched for, and callers do nothing.
std::optional<QDBusConnection> SessionBus();

}  // namespace shell
