/*
 * Wraps a TaskbarHook made on demand by a factory: Hook() builds and initialises it on first use
 * while enabled, and Call() passes each request through it. A false result or an exception
 * switches the indicator off for good through SwitchOff. The process-wide instance reads the
 * installed factory each time it makes a hook, so InstallFactory takes effect as long as no hook
 * has been made yet.
 */
#include "job/TaskbarIndicator.h"

#include <utility>

namespace {

TaskbarIndicator::HookFactory& InstalledFactory() {
    static TaskbarIndicator::HookFactory factory;
    return factory;
}

}  // namespace

TaskbarIndicator::TaskbarIndicator(HookFactory hookFactory) : factory(std::move(hookFactory)) {}

TaskbarIndicator::~TaskbarIndicator() = default;

TaskbarIndicator& TaskbarIndicator::Instance() {
    static TaskbarIndicator indicator([]() -> std::unique_ptr<TaskbarHook> {
        const HookFactory& installed = InstalledFactory();
        return installed ? installed() : nullptr;
    });
    return indicator;
}

void TaskbarIndicator::InstallFactory(HookFactory hookFactory) {
    InstalledFactory() = std::move(hookFactory);
}

void TaskbarIndicator::SwitchOff() {
    enabled = false;
    failed = true;
    hook.reset();
}

TaskbarHook* TaskbarIndicator::Hook() {
    if (!enabled) return nullptr;
    if (hook) return hook.get();
    try {
        if (factory) hook = factory();
        // A hook whose Init fails is dropped without switching off, so the next call asks the
        // factory again.
        if (hook && !hook->Init()) hook.reset();
    } catch (...) {
        SwitchOff();
    }
    return hook.get();
}

bool TaskbarIndicator::Call(const std::function<bool(TaskbarHook&)>& call) {
    TaskbarHook* target = Hook();
    if (target == nullptr) return false;
    bool ok = false;
    try {
        ok = call(*target);
    } catch (...) {
        ok = false;
    }
    if (!ok) SwitchOff();
    return ok;
}

void TaskbarIndicator::SetTaskbarState(int32_t newState) {
    // A repeated or out-of-range state makes no hook call; the stored state changes only when the
    // hook accepts it.
    if (newState == state || newState < kProgressNone || newState > kProgressError) return;
    const auto flag = static_cast<ProgressState>(newState);
    if (Call([flag](TaskbarHook& h) { return h.SetProgressState(flag); })) state = newState;
}

void TaskbarIndicator::SetTaskbarValue(uint64_t done, uint64_t total) {
    if (state != kProgressNormal) return;
    Call([done, total](TaskbarHook& h) { return h.SetProgressValue(done, total); });
}

void TaskbarIndicator::EnableTaskbarProgress(bool enable) {
    // The state is cleared only when a hook already exists, so disabling before first use never
    // makes one.
    if (!enable && enabled && hook) SetTaskbarState(kProgressNone);
    enabled = enable && !failed;
}
