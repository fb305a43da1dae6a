// RelaunchForReport: starts the report run from inside a signal handler.
// fork() runs the atfork handlers and takes the allocator's locks, which a
// crashed process may hold, so the fork is the raw system call; the child
// touches nothing but system calls until execve.
#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/crash/CrashHandler.h"
#include "platform/crash/SignalSafe.h"

extern char** environ;

namespace crash {
namespace {

constexpr size_t kPathCapacity = 4096;
constexpr uint64_t kMaxFilesClosed = 65536;

long RawFork() {
    return syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
}

[[noreturn]] void RawExit(int code) {
    for (;;)
        syscall(SYS_exit_group, code);
}

// The report run gets no open files of ours but the standard three.
void CloseInheritedFiles() {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0) return;
#endif
    struct rlimit limit = {};
    uint64_t last = kMaxFilesClosed;
    if (syscall(SYS_getrlimit, RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < last)
        last = limit.rlim_cur;
    for (uint64_t fd = 3; fd < last; ++fd)
        syscall(SYS_close, static_cast<int>(fd));
}

[[noreturn]] void ExecReportRun(char* const argv[]) {
    // The handler runs with signals blocked; execve would pass that mask on.
    const uint64_t emptyMask = 0;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &emptyMask, nullptr, sizeof emptyMask);
    CloseInheritedFiles();
    syscall(SYS_execve, "/proc/self/exe", argv, environ);
    RawExit(127);
}

}  // namespace

void RelaunchForReport(const char* dumpPath, const char* /*reasonTag*/) {
    static char argument[kPathCapacity + 16];
    FixedText switchText(argument, sizeof argument);
    switchText.Append("/MiniDump:\"").Append(dumpPath).AppendChar('"');
    if (!switchText.ok()) return;

    static char executable[kPathCapacity];
    const long n = SysReadLink("/proc/self/exe", executable, sizeof executable - 1);
    if (n > 0 && static_cast<size_t>(n) < sizeof executable - 1)
        executable[n] = '\0';
    else
        FixedText(executable, sizeof executable).Append("/proc/self/exe");
    char* const argv[] = {executable, argument, nullptr};

    // Fork twice, so the report run is not left as a child of a dying process.
    const long child = RawFork();
    if (child == 0) {
        if (RawFork() == 0) ExecReportRun(argv);
        RawExit(0);
    }
    if (child > 0) {
        while (syscall(SYS_wait4, child, nullptr, 0, nullptr) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace crash
