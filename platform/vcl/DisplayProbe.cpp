#include "platform/vcl/DisplayProbe.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vcl {

namespace {

// The probe's X connection, kept until the toolkit has its own: an X server whose last client
// leaves resets itself, and a connection made during the reset fails.
void* keptConnection = nullptr;
void (*keptDisconnect)(void*) = nullptr;

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The X display through the same library the toolkit's X plugin uses, loaded only here: a
// machine without it cannot show X windows either.
bool ConnectX(std::string& reason) {
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        reason = "the X client library is missing";
        return false;
    }
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
    bool usable = false;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        void* connection = connect(nullptr, nullptr);
        usable = connection != nullptr && hasError(connection) == 0;
        if (!usable) reason = "the X server refused the connection or is not running";
        if (usable) {
            ReleaseDisplayProbe();
            keptConnection = connection;
            keptDisconnect = disconnect;
        } else if (connection != nullptr) {
            disconnect(connection);
        }
    }
    // Stays loaded: the toolkit loads it next, and unloading it in between breaks its start.
    return usable;
}

bool ConnectWayland(const char* display, std::string& reason) {
    std::string path = display;
    if (path.front() != '/') {
        const char* runtime = Variable("XDG_RUNTIME_DIR");
        if (runtime == nullptr) {
            reason = "XDG_RUNTIME_DIR is not set";
            return false;
        }
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        reason = "the socket path is too long";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const bool usable =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!usable) reason = std::strerror(errno);
    close(fd);
    return usable;
}

}  // namespace

void ReleaseDisplayProbe() {
    if (keptConnection != nullptr) keptDisconnect(keptConnection);
    keptConnection = nullptr;
}

DisplayProbe ProbeDisplay() {
    DisplayProbe probe;
    const char* wayland = Variable("WAYLAND_DISPLAY");
    const char* x11 = Variable("DISPLAY");
    probe.named = wayland != nullptr || x11 != nullptr;
    if (!probe.named) return probe;
    probe.name = wayland != nullptr ? wayland : x11;
    std::string waylandReason;
    std::string x11Reason;
    if (wayland != nullptr) probe.wayland = ConnectWayland(wayland, waylandReason);
    if (x11 != nullptr) probe.x11 = ConnectX(x11Reason);
    if (!probe.Usable()) probe.reason = x11 != nullptr ? x11Reason : waylandReason;
    if (x11 != nullptr && !probe.x11) probe.name = x11;
    return probe;
}

}  // namespace vcl
