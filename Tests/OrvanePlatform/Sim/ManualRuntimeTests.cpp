/*
 * Checks a runtime whose clock is virtual, so that delays, timers and waits need no real time.
 * drain runs what is due without moving the clock, advance moves it by a given span and runs tasks
 * at their due times, and runMainLoop moves it from task to task until stopped or idle. Tasks note
 * the virtual time at which they ran, which lets the tests compare exact orders and times.
 */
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
        // The name is copied because the parameter is gone when the task runs; the list and the
        // runtime outlive it and are used by reference. to_string gives six decimals, hence
        // 0.100000.
        return [&, what] {
            ran.push_back(what + "@" + std::to_string(runtime.clock().uptimeSeconds()));
        };
    };
    runtime.mainQueue().asyncAfter(delayFromSeconds(0.3), note("main"));
    serial->asyncAfter(delayFromSeconds(0.1), note("serial"));
    global.asyncAfter(delayFromSeconds(0.2), note("global"));
    auto cancelled = global.asyncAfter(delayFromSeconds(0.15), note("cancelled"));
    // Due at 0.15, this would run within the first advance of 0.25, so its absence there shows
    // that the cancel worked.
    cancelled->cancel();
    global.async(note("now"));

    runtime.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"now@0.000000"}));
    runtime.advance(0.25);
    EXPECT_EQ(ran,
              (std::vector<std::string>{"now@0.000000", "serial@0.100000", "global@0.200000"}));
    // The clock ends at the full span, past the last task that ran at 0.2.
    EXPECT_DOUBLE_EQ(runtime.clock().uptimeSeconds(), 0.25);
    runtime.advance(1);
    // The task sees its own due time of 0.3, although this advance goes on to 1.25.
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
        // sync to another queue runs the task inside the call, and during it that queue counts as
        // the current one.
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
    // The next firing is counted from when the last was due, not from the end of its handler: the
    // first handler sleeps from 0.25 to 0.35, yet the second firing comes at 0.5 and not 0.6. A
    // firing due exactly at the end of the span still runs.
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
    // The loop moves the clock to 5 by itself, where the signal's handler stops it. The task due
    // at 9 stays queued for the second run below.
    runtime.runMainLoop();
    EXPECT_EQ(heard, (std::vector<std::string>{"term"}));
    EXPECT_DOUBLE_EQ(runtime.clock().uptimeSeconds(), 5);
    term.reset();
    runtime.deliverSignal(SIGTERM);  // nobody listens any more
    runtime.runMainLoop();           // returns once nothing is left
    EXPECT_EQ(heard, (std::vector<std::string>{"term", "late"}));
}

TEST(ManualRuntime, GlobalWorkTakesTurnsOnVirtualTimeWhileItsCallerWaits) {
    ManualRuntime runtime;
    auto axQueue = runtime.serialQueue("com.kelvora.orvane.ax", QualityOfService::userInteractive);
    auto& lanes = runtime.globalQueue(QualityOfService::userInteractive);
    std::vector<std::string> story;
    auto at = [&](const std::string& what) {
        // Adding 0.5 rounds to the nearest millisecond; sums of 0.1 are not exact in binary and
        // could otherwise be cut to one less.
        story.push_back(
            what + "@" +
            std::to_string(static_cast<int>(runtime.clock().uptimeSeconds() * 1000 + 0.5)));
    };
    axQueue->async([&] {
        auto group = runtime.makeGroup();
        for (int lane = 0; lane < 2; ++lane) {
            // Entered before the lane is posted, so the wait below cannot find the group empty
            // before the lanes have started.
            group->enter();
            // The lane number is copied because the loop variable changes and ends before the task
            // runs.
            lanes.async([&, group, lane] {
                const int steps = lane == 0 ? 4 : 1;  // lane 0 takes 400 ms, lane 1 100 ms
                for (int i = 0; i < steps; ++i) runtime.sleepFor(0.1);
                at("lane " + std::to_string(lane) + " placed");
                runtime.mainQueue().async(
                    [&, lane] { at("main heard lane " + std::to_string(lane)); });
                group->leave();
            });
        }
        // While this task waits, the lanes take turns on the virtual clock: lane 1 is done at 100
        // ms, the wait gives up at 250, and lane 0 needs until 400.
        at(group->wait(0.25) ? "all placed" : "gave up waiting");
        // A second wait ends as soon as the last lane leaves.
        at(group->wait(10) ? "all placed" : "gave up waiting");
    });
    runtime.advance(1.0);
    // The main queue gets no turn while the outer task is waiting, so both of its tasks run at
    // 400, in the order they were posted: lane 1 posted first, at 100.
    EXPECT_EQ(story, (std::vector<std::string>{"lane 1 placed@100", "gave up waiting@250",
                                               "lane 0 placed@400", "all placed@400",
                                               "main heard lane 1@400", "main heard lane 0@400"}));
    EXPECT_EQ(runtime.pendingCount(), 0u);
    EXPECT_DOUBLE_EQ(runtime.clock().uptimeSeconds(), 1.0);
}

TEST(ManualRuntime, GlobalWorkPostedToTheMainQueueRunsAtItsTime) {
    ManualRuntime runtime;
    std::vector<double> heard;
    runtime.globalQueue(QualityOfService::utility).asyncAfter(delayFromSeconds(0.2), [&] {
        runtime.mainQueue().async([&] { heard.push_back(runtime.clock().uptimeSeconds()); });
        // The sleep holds up only this piece of global work. The first advance ends at 0.5, in the
        // middle of a sleep from 0.2 to 0.7, so the main queue has heard just the first post by
        // then.
        runtime.sleepFor(0.5);
        runtime.mainQueue().async([&] { heard.push_back(runtime.clock().uptimeSeconds()); });
    });
    runtime.advance(0.5);
    EXPECT_EQ(heard, (std::vector<double>{0.2}));
    runtime.advance(0.5);
    // With no task blocking the main queue, each post is heard at the time it was made.
    EXPECT_EQ(heard, (std::vector<double>{0.2, 0.7}));
}

}  // namespace
}  // namespace orvane::platform
