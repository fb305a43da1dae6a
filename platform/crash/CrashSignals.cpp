// The fault signal handlers, the terminate handler and the once-per-process
// dump flag.
#include <cerrno>
#include <cstdlib>
#include <exception>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/crash/CrashHandler.h"
#include "platform/crash/CrashSetup.h"
#include "platform/crash/ExceptionCodes.h"
#include "platform/crash/SignalSafe.h"
#include "platform/os/SignalStack.h"

namespace crash {
namespace {

// A second fault waits this long for the first one's dump before it goes on.
constexpr unsigned kWaitForDumpMilliseconds = 10000;
constexpr unsigned kWaitStepMilliseconds = 10;

// One handled signal and what was installed for it before.
struct ChainedSignal {
    int signalNumber;
    bool installed;
    struct sigaction previous;
};
ChainedSignal chain[] = {
    {SIGSEGV, false, {}}, {SIGBUS, false, {}},  {SIGILL, false, {}},
    {SIGFPE, false, {}},  {SIGABRT, false, {}},
};

std::atomic<uint32_t> dumpWritten{0};
std::atomic<int> dumpWriterThread{0};
std::atomic<bool> dumpFinished{false};
std::terminate_handler previousFilter = nullptr;
bool terminateInstalled = false;

ChainedSignal* Find(int signalNumber) {
    for (ChainedSignal& link : chain)
        if (link.signalNumber == signalNumber) return &link;
    return nullptr;
}

bool IsDefaultOrIgnore(const struct sigaction& action) {
    return action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN;
}

// Only the first caller writes; a fault on another thread meanwhile waits
// for that dump, so the process does not end with half a file.
void DumpOnce(const CrashContext& crash, const char* reasonTag) {
    uint32_t expected = 0;
    if (dumpWritten.compare_exchange_strong(expected, 1)) {
        dumpWriterThread.store(SysGetTid());
        WriteMiniDump(&crash, reasonTag);
        dumpFinished.store(true);
        return;
    }
    if (dumpWriterThread.load() == SysGetTid()) return;  // a fault inside the writer itself
    for (unsigned waited = 0; !dumpFinished.load() && waited < kWaitForDumpMilliseconds;
         waited += kWaitStepMilliseconds)
        SysSleepMilliseconds(kWaitStepMilliseconds);
}

// The fault's normal course: the handler installed before ours, or the
// default action. A processor fault comes again when the instruction runs
// again; a signal that was sent is sent once more and arrives on return.
void PassOn(const ChainedSignal* link, int signalNumber, siginfo_t* info, void* context) {
    if (link != nullptr && link->installed && !IsDefaultOrIgnore(link->previous)) {
        if (link->previous.sa_flags & SA_SIGINFO)
            link->previous.sa_sigaction(signalNumber, info, context);
        else
            link->previous.sa_handler(signalNumber);
        return;
    }
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    if (info == nullptr || info->si_code <= 0)
        syscall(SYS_tgkill, SysGetPid(), SysGetTid(), signalNumber);
}

void OnSignal(int signalNumber, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const ChainedSignal* link = Find(signalNumber);
    const bool sent = info == nullptr || info->si_code <= 0;
    // A signal that another process sent and that was ignored before stays ignored.
    if (sent && link != nullptr && link->installed && link->previous.sa_handler == SIG_IGN) {
        errno = savedErrno;
        return;
    }
    const bool vectored = info != nullptr && IsTableFault(signalNumber, info->si_code);
    CrashContext crash;
    crash.signalNumber = signalNumber;
    crash.info = info;
    crash.context = static_cast<const ucontext_t*>(context);
    DumpOnce(crash, vectored ? kVectoredTag : kUnhandledTag);
    PassOn(link, signalNumber, info, context);
    errno = savedErrno;
}

[[noreturn]] void OnTerminate() {
    ucontext_t here;
    getcontext(&here);
    CrashContext crash;
    crash.signalNumber = SIGABRT;
    crash.context = &here;
    DumpOnce(crash, kUnhandledTag);
    if (previousFilter != nullptr) previousFilter();
    std::abort();
}

void Install(int signalNumber) {
    ChainedSignal* link = Find(signalNumber);
    struct sigaction action = {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    struct sigaction previous = {};
    if (sigaction(signalNumber, &action, &previous) != 0) return;
    // Installing twice must not chain the handler to itself.
    if (!link->installed) {
        link->previous = previous;
        link->installed = true;
    }
}

void PrepareForFaults() {
    CacheLocalTimeOffset();
    UseDefaultDumpFolderIfUnset();
    // The handler runs on a stack of its own, so a stack overflow can be handled. Threads the
    // program starts make their own (os::ThreadSignalStack).
    os::ThreadSignalStack::EnsureForThisThread();
}

}  // namespace

void InstallCrashFilter() {
    PrepareForFaults();
    if (!terminateInstalled) {
        previousFilter = std::set_terminate(OnTerminate);
        terminateInstalled = true;
    }
    Install(SIGABRT);
}

void InstallVectoredHandler() {
    PrepareForFaults();
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        Install(signalNumber);
}

}  // namespace crash
