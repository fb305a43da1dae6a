/*
 * Keeps the process-wide store health: an atomic flag saying whether changes are kept, and a
 * mutex-guarded set of (file, reason) pairs, so that each report is written only once to standard
 * error and the trace.
 */
#include "platform/settings/StoreHealth.h"

#include <atomic>
#include <mutex>
#include <set>
#include <utility>

#include "foundation/Logger.h"
#include "platform/os/DebugOutput.h"

namespace settings {

namespace {

std::atomic<bool> changesKept{true};
std::mutex reportedMutex;
// The set is a function-local static, built on its first call.
std::set<std::pair<std::string, std::string>>& Reported() {
    static std::set<std::pair<std::string, std::string>> reported;
    return reported;
}

}  // namespace

void ReportFallback(const std::string& file, const std::string& reason) {
    // Cleared before the duplicate check, so every call, repeated or not, marks changes as not
    // kept.
    changesKept = false;
    {
        std::lock_guard<std::mutex> lock(reportedMutex);
        if (!Reported().insert({file, reason}).second) return;
    }
    // Built and written outside the lock, so slow output does not hold other reporters.
    const std::string line = "packwright: settings file " + file + ": " + reason;
    os::DebugOutput(line);
    if (LogEnabled(Warn)) Logger::Instance().Log(Warn, "Settings", "%s", line.c_str());
}

bool ChangesAreKept() {
    return changesKept;
}

void ResetStoreHealth() {
    std::lock_guard<std::mutex> lock(reportedMutex);
    Reported().clear();
    changesKept = true;
}

}  // namespace settings
