// The crash handler on POSIX: fault signals handled on an alternate stack
// write one minidump per process into the dump folder, then an after-dump
// action runs (normally RelaunchForReport) and the fault takes its normal
// course: the handler that was installed before, or the default action.
//
// Paths here are operating-system names (UTF-8 bytes). Set-up (SetDumpFolder,
// SetDumpAppId, Install*, afterDumpAction) happens on one thread before the
// first fault; everything after runs on the faulting thread and is
// async-signal-safe.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
struct _EXCEPTION_POINTERS;
#else
#include <ucontext.h>
#include <csignal>
#endif

namespace crash {

#ifdef _WIN32
// The fault as the exception handlers saw it (windows/CrashHandler.cpp: the
// vectored handler, the unhandled-exception filter, MiniDumpWriteDump).
struct CrashContext {
    _EXCEPTION_POINTERS* pointers = nullptr;
};
#else
// The fault as a signal handler saw it. `info` may be null (std::terminate).
struct CrashContext {
    int signalNumber = 0;
    const siginfo_t* info = nullptr;
    const ucontext_t* context = nullptr;
};
#endif

// MiniDumpWithDataSegs | MiniDumpWithIndirectlyReferencedMemory | MiniDumpWithThreadInfo.
inline constexpr uint32_t kDumpType = 0x1041;
inline constexpr char kUnhandledTag[] = "UNH";
inline constexpr char kVectoredTag[] = "VEH";

using AfterDumpAction = void (*)(const char* dumpPath, const char* reasonTag);
// Runs after a dump was written; null for none.
extern std::atomic<AfterDumpAction> afterDumpAction;

// An empty folder means the executable's folder; an empty id means the
// executable's file name without its extension. Longer values than a path
// can hold are refused (false) and leave the setting unchanged.
bool SetDumpFolder(const char* folder);
bool SetDumpAppId(const char* appId);
// The folder as the dump writer will use it (before any SetDumpFolder: the default).
std::string CurrentDumpFolder();

// The unhandled path: std::terminate and SIGABRT, tag "UNH".
void InstallCrashFilter();
// The vectored path: SIGSEGV, SIGBUS, SIGILL and SIGFPE, tag "VEH" for the
// faults of the table, "UNH" for the rest.
void InstallVectoredHandler();

// Writes PREFIX_TAG_yyyymmdd_hhmmss_mmm.dmp into the dump folder (created
// with its parents). With a null context the calling thread is dumped as it
// is, without an exception. On success the path goes to `outPath` (when it
// fits) and afterDumpAction runs; a failed dump is deleted.
bool WriteMiniDump(const CrashContext* context, const char* reasonTag, char* outPath = nullptr,
                   size_t outPathSize = 0);

// Starts /proc/self/exe with the argument /MiniDump:"PATH", detached, with
// the current environment and folder and no other open files; does not wait.
void RelaunchForReport(const char* dumpPath, const char* reasonTag);

// The dump folder: $XDG_STATE_HOME/Packwright/CrashDumps, with
// ~/.local/state when the variable is unset or not absolute; on Windows
// "%LOCALAPPDATA%\Packwright\CrashDumps", expanded when a dump is written.
std::string DefaultDumpFolder();

}  // namespace crash
