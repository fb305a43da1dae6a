// The progress shown on the program's taskbar button (or the desktop's launcher entry): a state
// and, in the normal state, a value.
//
// TaskbarHook is the platform's side: one object per process, made on first use by the factory
// the indicator was given. A hook call may fail by returning false or by throwing; either
// switches the indicator off for the rest of the process, so a broken desktop service never
// disturbs a conversion.
//
// Threading: the user-interface thread only. The process-wide indicator lives until exit and
// releases its hook then.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// Progress states shared by the progress bar and the taskbar button.
enum ProgressState : int32_t {
    kProgressNone = 0,
    kProgressNormal = 1,
    kProgressIndeterminate = 2,
    kProgressPaused = 3,
    kProgressError = 4,
};

class TaskbarHook {
  public:
    virtual ~TaskbarHook() = default;
    // Called once after the hook is made; false: the hook is dropped and made anew next time.
    virtual bool Init() = 0;
    virtual bool SetProgressState(ProgressState state) = 0;
    virtual bool SetProgressValue(uint64_t done, uint64_t total) = 0;
};

class TaskbarIndicator {
  public:
    // Returns the hook, or null when the platform has none right now.
    using HookFactory = std::function<std::unique_ptr<TaskbarHook>()>;

    explicit TaskbarIndicator(HookFactory factory);
    ~TaskbarIndicator();
    TaskbarIndicator(const TaskbarIndicator&) = delete;
    TaskbarIndicator& operator=(const TaskbarIndicator&) = delete;

    // The process-wide indicator; without a factory installed it shows nothing.
    static TaskbarIndicator& Instance();
    // Installs the platform's factory for the process-wide indicator (at start-up, before use).
    static void InstallFactory(HookFactory factory);

    // Nothing when the state is already shown, when state is beyond kProgressError, or while
    // the indicator is unavailable.
    void SetTaskbarState(int32_t state);
    // Only in the normal state; the error and paused states keep the last value.
    void SetTaskbarValue(uint64_t done, uint64_t total);
    // Switching off clears the state first. After a hook failure it stays off.
    void EnableTaskbarProgress(bool enable);

    int32_t State() const { return state; }
    bool Enabled() const { return enabled; }

  private:
    TaskbarHook* Hook();
    // Runs one hook call; a false result or an exception switches the indicator off.
    bool Call(const std::function<bool(TaskbarHook&)>& call);
    void SwitchOff();

    HookFactory factory;
    std::unique_ptr<TaskbarHook> hook;
    int32_t state = kProgressNone;
    bool enabled = false;
    bool failed = false;
};
