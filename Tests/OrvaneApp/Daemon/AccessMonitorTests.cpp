/*
 * Counts how often the access monitor runs its check, over a simulated desktop and a clock moved
 * by hand. A check follows the start, a switch to or from the settings app, a wake and the
 * permission notice; checks repeat while that app is in front. The work is queued on the runtime,
 * so the tests drain or advance it before they read the count.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Daemon/AccessMonitor.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"

namespace orvane {
namespace {

class AccessMonitorTest : public ::testing::Test {
  protected:
    AccessMonitorTest() {
        settings = desktop.launchApp({.bundleID = AccessMonitor::settingsBundleID});
        editor = desktop.launchApp({.bundleID = "com.example.editor"});
        // Brings the editor to the front, so that the monitor starts without polling.
        desktop.activate(editor);
        runtime.drain();
    }
    std::shared_ptr<AccessMonitor> start() {
        auto monitor = AccessMonitor::start(desktop, runtime, [this] { ++checks; });
        runtime.drain();
        return monitor;
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::Pid settings = 0;
    platform::Pid editor = 0;
    std::atomic<int> checks{0};
};

TEST_F(AccessMonitorTest, PollsOnlyWhileTheSettingsAppIsFrontmost) {
    auto monitor = start();
    EXPECT_EQ(checks, 1);  // the first refresh
    EXPECT_FALSE(monitor->isPolling());

    desktop.activate(settings);
    runtime.drain();
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(monitor->isPolling());
    runtime.advance(1.0);
    // Four polls fall within one second, about one each quarter second, which takes the count from
    // 2 to 6.
    EXPECT_EQ(checks, 6);

    desktop.activate(editor);
    runtime.drain();
    // Leaving the settings app gives one last check before the polling ends.
    EXPECT_EQ(checks, 7);
    EXPECT_FALSE(monitor->isPolling());
    runtime.advance(1.0);
    EXPECT_EQ(checks, 7);
}

TEST_F(AccessMonitorTest, WakeAndThePermissionNoticeCheckOnce) {
    auto monitor = start();
    desktop.postSystemEvent(platform::SystemEvent::didWake);
    runtime.drain();
    EXPECT_EQ(checks, 2);
    desktop.postDistributed(AccessMonitor::permissionNotice);
    runtime.drain();
    EXPECT_EQ(checks, 3);
    runtime.advance(1.0);
    EXPECT_EQ(checks, 3);
}

TEST_F(AccessMonitorTest, NothingRunsAfterStop) {
    auto monitor = start();
    desktop.activate(settings);
    runtime.drain();
    ASSERT_TRUE(monitor->isPolling());
    monitor->stop();
    // Stopping a second time is allowed and changes nothing.
    monitor->stop();
    EXPECT_FALSE(monitor->isPolling());
    const int before = checks;
    runtime.advance(1.0);
    desktop.activate(editor);
    desktop.activate(settings);
    desktop.postSystemEvent(platform::SystemEvent::didWake);
    runtime.advance(1.0);
    EXPECT_EQ(checks, before);
    EXPECT_FALSE(monitor->isPolling());
}

TEST_F(AccessMonitorTest, AFirstRefreshQueuedBeforeStopDoesNothing) {
    // Skips the fixture's start(), which drains the runtime: the first refresh must still be
    // queued when stop() comes.
    auto monitor = AccessMonitor::start(desktop, runtime, [this] { ++checks; });
    monitor->stop();
    runtime.drain();
    EXPECT_EQ(checks, 0);
}

}  // namespace
}  // namespace orvane
