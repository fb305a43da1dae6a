/*
 * Tests of progress display: ProgressScaleFor's divisor, which fits byte counts into the bar's
 * range of 0 to 2^31 - 1; TaskbarIndicator's rules for passing state and value on to a hook; and
 * ConversionHost::ShowProgress, which drives both. The indicator gets FakeHook objects from a
 * factory, and each hook forwards to one shared FakeTaskbar that logs every call as text and can
 * fail a chosen call. Tests then compare the logs with the calls that should have been made.
 */
#include "job/ConversionHost.h"
#include "job/TaskbarIndicator.h"
#include "tests/job/RecordingHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint64_t GiB = uint64_t{1} << 30;

// Records the hook calls; can be told to fail its n-th call by returning false or throwing.
struct FakeTaskbar {
    std::vector<std::string> calls;
    int made = 0;
    bool initResult = true;
    // Zero-based; -1 means no call fails.
    int failAtCall = -1;  // index into calls
    bool failByThrowing = false;

    bool Record(const std::string& call) {
        calls.push_back(call);
        // The call is logged before the failure check, so a failing call still shows in calls.
        if (static_cast<int>(calls.size()) - 1 != failAtCall) return true;
        if (failByThrowing) throw std::runtime_error("taskbar service gone");
        return false;
    }
};

class FakeHook : public TaskbarHook {
  public:
    explicit FakeHook(FakeTaskbar& target) : fake(target) {}
    // Init fails when either the recorded call fails or initResult is false, and it is logged
    // either way.
    bool Init() override { return fake.Record("init") && fake.initResult; }
    bool SetProgressState(ProgressState state) override {
        return fake.Record("state " + std::to_string(state));
    }
    bool SetProgressValue(uint64_t done, uint64_t total) override {
        return fake.Record("value " + std::to_string(done) + "/" + std::to_string(total));
    }

  private:
    FakeTaskbar& fake;
};

// Each hook made is counted in fake.made; the lambda holds fake by reference, so fake must outlive
// the indicator.
TaskbarIndicator::HookFactory FactoryFor(FakeTaskbar& fake) {
    return [&fake]() -> std::unique_ptr<TaskbarHook> {
        ++fake.made;
        return std::make_unique<FakeHook>(fake);
    };
}

using Calls = std::vector<std::string>;

TEST(ProgressScale, DivisorKeepsPositionsInTheBarsRange) {
    EXPECT_EQ(ProgressScaleFor(0).divisor, 1u);
    // 0x7FFFFFFF is the largest total the bar holds unscaled; one byte more needs divisor 2.
    EXPECT_EQ(ProgressScaleFor(0x7FFFFFFF).divisor, 1u);
    EXPECT_EQ(ProgressScaleFor(0x80000000).divisor, 2u);
    EXPECT_EQ(ProgressScaleFor(3 * GiB).divisor, 2u);
    EXPECT_EQ(ProgressScaleFor(3 * GiB).maximum, 3 * GiB / 2);
    // 5 GiB / 2 is still above 2^31 - 1.
    EXPECT_EQ(ProgressScaleFor(5 * GiB).divisor, 3u);
    EXPECT_EQ(ProgressScaleFor(5 * GiB).maximum, 5 * GiB / 3);
    const ProgressScale huge = ProgressScaleFor(~uint64_t{0});
    EXPECT_LE(huge.maximum, 0x7FFFFFFFu);
    // The maximum is the whole quotient total / divisor, not a value clipped short of it.
    EXPECT_GT(uint64_t{huge.maximum} + 1, ~uint64_t{0} / huge.divisor);
}

TEST(TaskbarIndicator, StateOnceAndValueOnlyWhenNormal) {
    FakeTaskbar fake;
    TaskbarIndicator taskbar(FactoryFor(fake));
    taskbar.SetTaskbarState(kProgressNormal);  // not enabled yet: nothing
    EXPECT_TRUE(fake.calls.empty());

    taskbar.EnableTaskbarProgress(true);
    taskbar.SetTaskbarState(kProgressNormal);
    taskbar.SetTaskbarState(kProgressNormal);  // already shown
    taskbar.SetTaskbarValue(5, 10);
    taskbar.SetTaskbarState(kProgressError);
    taskbar.SetTaskbarValue(6, 10);  // the error state keeps its value
    taskbar.SetTaskbarState(5);      // no such state
    taskbar.SetTaskbarState(kProgressPaused);
    taskbar.SetTaskbarValue(7, 10);
    taskbar.EnableTaskbarProgress(false);
    // Normal, error, paused and off are logged as states 1, 4, 3 and 0; a repeated state, the
    // unknown state 5 and values outside the normal state add nothing.
    EXPECT_EQ(fake.calls,
              (Calls{"init", "state 1", "value 5/10", "state 4", "state 3", "state 0"}));
    // One hook serves the whole enabled period.
    EXPECT_EQ(fake.made, 1);
}

TEST(TaskbarIndicator, HookThatCannotStartIsTriedAgainLater) {
    FakeTaskbar fake;
    fake.initResult = false;
    TaskbarIndicator taskbar(FactoryFor(fake));
    taskbar.EnableTaskbarProgress(true);
    taskbar.SetTaskbarState(kProgressNormal);
    // A failed Init leaves the state at none, and the next SetTaskbarState makes a new hook and
    // tries again, so made reaches 2.
    EXPECT_EQ(taskbar.State(), kProgressNone);
    fake.initResult = true;
    taskbar.SetTaskbarState(kProgressNormal);
    EXPECT_EQ(fake.calls, (Calls{"init", "init", "state 1"}));
    EXPECT_EQ(fake.made, 2);
}

TEST(TaskbarIndicator, FailingHookSwitchesOffForGood) {
    for (bool throwing : {false, true}) {
        FakeTaskbar fake;
        fake.failByThrowing = throwing;
        fake.failAtCall = 2;  // init, state 1, then the value fails
        TaskbarIndicator taskbar(FactoryFor(fake));
        taskbar.EnableTaskbarProgress(true);
        taskbar.SetTaskbarState(kProgressNormal);
        taskbar.SetTaskbarValue(1, 2);
        // A false return and an exception both switch the indicator off; enabling it again makes
        // no new hook and sends nothing more.
        EXPECT_FALSE(taskbar.Enabled()) << "throwing " << throwing;
        taskbar.EnableTaskbarProgress(true);
        taskbar.SetTaskbarState(kProgressError);
        taskbar.SetTaskbarValue(2, 2);
        EXPECT_FALSE(taskbar.Enabled());
        EXPECT_EQ(fake.calls, (Calls{"init", "state 1", "value 1/2"})) << "throwing " << throwing;
        EXPECT_EQ(fake.made, 1);
    }
}

TEST(ShowProgress, ScalesTheBarAndDrivesTheTaskbar) {
    FakeTaskbar fake;
    TaskbarIndicator taskbar(FactoryFor(fake));
    taskbar.EnableTaskbarProgress(true);
    pwtest::RecordingHost host(taskbar);
    // 5 GiB needs divisor 3, so positions are bytes / 3 and the maximum is 5 GiB / 3.
    host.SetProgressScale(ProgressScaleFor(5 * GiB));

    host.ShowProgress(3 * GiB, kProgressNormal);
    // 3 GiB + 1 divided by 3 gives the same position as 3 GiB, whose division is exact.
    host.ShowProgress(3 * GiB + 1, kProgressPaused);
    host.ShowProgress(6 * GiB, kProgressError);  // beyond the total: the bar stops at its end
    host.ShowProgress(0, kProgressNormal);

    const uint32_t max = static_cast<uint32_t>(5 * GiB / 3);
    const uint32_t at3 = static_cast<uint32_t>(3 * GiB / 3);
    ASSERT_EQ(host.bars.size(), 4u);
    EXPECT_EQ(host.bars[0].state, kProgressNormal);
    EXPECT_EQ(host.bars[0].position, at3);
    EXPECT_EQ(host.bars[0].maximum, max);
    EXPECT_EQ(host.bars[1].state, kProgressPaused);
    EXPECT_EQ(host.bars[2].state, kProgressError);
    EXPECT_EQ(host.bars[2].position, max);
    EXPECT_EQ(host.bars[3].state, kProgressNormal);
    EXPECT_EQ(host.bars[3].position, 0u);
    // Nonzero: state, then value (kept in paused and error); zero: value, then state 0.
    const std::string value = "value " + std::to_string(at3) + "/" + std::to_string(max);
    EXPECT_EQ(fake.calls, (Calls{"init", "state 1", value, "state 3", "state 4", "state 0"}));
    // Each ShowProgress call runs ProcessMessages once.
    EXPECT_EQ(host.messageRuns, 4);
}

}  // namespace
