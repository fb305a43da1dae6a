// A program that installs the crash handler and then fails on request, for
// the crash handler tests. Built without sanitizers: they would take the
// fault signals over.
//
//   crash_fault null-write | divide-by-zero | stack-overflow | escaped-exception
//             | float-overflow | sent-segv | fault-twice | caught-exception
//             | thread-stack-overflow (on a second thread, started as the program starts its own)
//   crash_fault /MiniDump:"PATH"   (the report run: records its arguments)
#include <cfenv>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/crash/CrashHandler.h"
#include "platform/os/SignalStack.h"

namespace {

volatile int zero = 0;
volatile int* volatile nullTarget = nullptr;
volatile int recursionLimit = 1 << 30;
sigjmp_buf recovery;
int recoveredFaults = 0;

__attribute__((noinline)) void CrashByNullWrite() {
    *nullTarget = 42;
}

__attribute__((noinline)) int CrashByIntegerDivision(int value) {
    return value / zero;
}

__attribute__((noinline)) int CrashByStackOverflow(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth >= recursionLimit) return frame[0];
    return CrashByStackOverflow(depth + 1) + frame[0];
}

// A floating-point fault outside the table: it takes the unhandled path.
__attribute__((noinline)) double CrashByFloatOverflow() {
    feenableexcept(FE_OVERFLOW);
    volatile double large = 1e308;
    return large * large;
}

// A fault signal that a process sent, not the processor: no fault of the table.
__attribute__((noinline)) void SendSegvToSelf() {
    if (raise(SIGSEGV) != 0) std::abort();  // not a tail call: the frame stays for the backtrace
}

__attribute__((noinline)) void ThrowEscapingException() {
    throw std::runtime_error("escapes every handler");
}

__attribute__((noinline)) void ThrowAndCatch() {
    try {
        throw std::runtime_error("handled where it is thrown");
    } catch (const std::exception&) {
    }
}

// Stands for a handler the program had before the crash handler: it
// recovers from the fault, so the process goes on and can fault again.
void RecoverFromFault(int) {
    siglongjmp(recovery, 1);
}

// The report run: writes its arguments where the test looks for them.
int RecordReportRun(int argc, char** argv) {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state == nullptr) return 2;
    const std::string target = std::string(state) + "/report-run.txt";
    const std::string temporary = target + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) return 2;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : 2;
}

void InstallCrashHandler() {
    crash::SetDumpAppId("PKWR64");
    crash::SetDumpFolder(crash::DefaultDumpFolder().c_str());
    crash::InstallCrashFilter();
    crash::InstallVectoredHandler();
    crash::afterDumpAction = crash::RelaunchForReport;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (std::strncmp(argv[1], "/MiniDump:", 10) == 0) return RecordReportRun(argc, argv);
    const std::string mode = argv[1];

    if (mode == "fault-twice") {
        struct sigaction recover = {};
        recover.sa_handler = RecoverFromFault;
        sigemptyset(&recover.sa_mask);
        sigaction(SIGSEGV, &recover, nullptr);
    }
    InstallCrashHandler();

    if (mode == "null-write") CrashByNullWrite();
    if (mode == "divide-by-zero") return CrashByIntegerDivision(7);
    if (mode == "stack-overflow") return CrashByStackOverflow(0);
    if (mode == "thread-stack-overflow") {
        int result = 0;
        std::thread worker([&result] {
            const os::ThreadSignalStack signalStack;
            result = CrashByStackOverflow(0);
        });
        worker.join();
        return result;
    }
    if (mode == "escaped-exception") ThrowEscapingException();
    if (mode == "float-overflow") return static_cast<int>(CrashByFloatOverflow());
    if (mode == "sent-segv") SendSegvToSelf();
    if (mode == "caught-exception") {
        ThrowAndCatch();
        return 0;
    }
    if (mode == "fault-twice") {
        if (sigsetjmp(recovery, 1) == 0) CrashByNullWrite();
        ++recoveredFaults;
        if (sigsetjmp(recovery, 1) == 0) CrashByNullWrite();
        ++recoveredFaults;
        return recoveredFaults == 2 ? 0 : 3;
    }
    return 2;
}
