#include "Sim/ManualRuntime.h"

#include <gtest/gtest.h>

#include <csignal>

namespace orvane::platform {
namespace {

TEST(ManualRuntime, TasksOfAllQueuesRunInDueOrderOnVirtualTime) {
    ManualRuntime runtime;
    auto serial = runtime.serialQueue("com.kelvora.orvane.model", QualityOfService::userInitiated);
    auto& global = runtime.globalQueue(QualityOfService::userInteractive);
    std::vector<std::string> ran;
    auto note = [&](std::string what) {
        return [&, what] { ran.push_back(what + "@" + std::to_string(runtime.clock().uptimeSeconds())); };
    };
    runtime.mainQueue().asyncAfter(delayFromSeconds(0.3), note("main"));
    serial->asyncAfter(delayFromSeconds(0.1), note("serial"));
    global.asyncAfter(delayFromSeconds(0.2), note("global"));
    auto cancelled = global.asyncAfter(delayFromSeconds(0.15), note("cancelled"));
    cancelled->cancel();
    global.async(note("now"));

    runtime.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"now@0.000000"}));
    runtime.advance(0.25);
    EXPECT_EQ(ran, (std::vector<std::string>{"now@0.000000", "serial@0.100000", "global@0.200000"}));
    EXPECT_DOUBLE_EQ(runtime.clock().uptimeSeconds(), 0.25);
    runtime.advance(1);
    EXPECT_EQ(ran.back(), "main@0.300000");
    EXPECT_EQ(runtime.pendingCount(), 0u);
}

TEST(ManualRuntime, SyncAndCurrentQueue) {
    ManualRuntime runtime;
    auto serial = runtime.serialQueue("serial", QualityOfService::utility);
    bool innerRefused = false;
    bool ranOnSerial = false;
    runtime.mainQueue().async([&] {
        EXPECT_TRUE(runtime.mainQueue().isCurrent());
        innerRefused = !runtime.mainQueue().sync([] {});
        EXPECT_TRUE(serial->sync([&] { ranOnSerial = serial->isCurrent(); }));
    });
    runtime.drain();
    EXPECT_TRUE(innerRefused);
    EXPECT_TRUE(ranOnSerial);
    EXPECT_TRUE(runtime.onMainThread());

    // A queue that is gone drops what was posted to it.
    bool ran = false;
    serial->async([&] { ran = true; });
    serial.reset();
    runtime.drain();
    EXPECT_FALSE(ran);
}

TEST(ManualRuntime, SleepForMovesTheClockAndIsRecorded) {
    ManualRuntime runtime;
    bool fired = false;
    runtime.mainQueue().asyncAfter(delayFromSeconds(0.01), [&] { fired = true; });
    runtime.sleepFor(0.015);
    runtime.sleepFor(0.015);
    EXPECT_EQ(runtime.sleeps(), (std::vector<double>{0.015, 0.015}));
    EXPECT_DOUBLE_EQ(runtime.clock().uptimeSeconds(), 0.03);
    EXPECT_FALSE(fired);  // a sleep runs nothing; what fell due runs at the next turn
    runtime.drain();
    EXPECT_TRUE(fired);
}

TEST(ManualRuntime, RepeatingTimerKeepsItsCadenceUntilCancelled) {
    ManualRuntime runtime;
    std::vector<double> firings;
    auto timer = runtime.repeatingTimer(runtime.mainQueue(), 0.25, 0.25, [&] {
        firings.push_back(runtime.clock().uptimeSeconds());
        runtime.sleepFor(0.1);  // a slow handler does not push later firings back
    });
    runtime.advance(1.0);
    EXPECT_EQ(firings, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    timer.reset();
    runtime.advance(1.0);
    EXPECT_EQ(firings.size(), 4u);
}

TEST(ManualRuntime, MainLoopRunsUntilStoppedOrIdleAndSignalsArriveOnIt) {
    ManualRuntime runtime;
    std::vector<std::string> heard;
    auto term = runtime.onSignal(SIGTERM, [&] {
        heard.push_back("term");
        runtime.stopMainLoop();
    });
    runtime.mainQueue().asyncAfter(delayFromSeconds(5), [&] { runtime.deliverSignal(SIGTERM); });
    runtime.mainQueue().asyncAfter(delayFromSeconds(9), [&] { heard.push_back("late"); });
    runtime.runMainLoop();
    EXPECT_EQ(heard, (std::vector<std::string>{"term"}));
    EXPECT_DOUBLE_EQ(runtime.clock().uptimeSeconds(), 5);
    term.reset();
    runtime.deliverSignal(SIGTERM);  // nobody listens any more
    runtime.runMainLoop();           // returns once nothing is left
    EXPECT_EQ(heard, (std::vector<std::string>{"term", "late"}));
}

}  // namespace
}  // namespace orvane::platform
