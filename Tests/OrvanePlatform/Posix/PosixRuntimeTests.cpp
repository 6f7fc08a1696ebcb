/*
 * Drives PosixRuntime with real threads, signals and time. Each test posts its work, runs the main
 * loop on its own thread until a task calls stopMainLoop, and then checks what the tasks noted in
 * local variables. A watchdog is set up before the loop starts, and its flag tells a stop by the
 * time limit from one by the test's own task.
 */
#include "Posix/PosixRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <future>
#include <thread>

namespace orvane::platform {
namespace {

/// Stops the loop after five seconds whatever happens, so a broken test cannot hang.
Subscription watchdog(PosixRuntime& runtime, std::atomic<bool>& timedOut) {
    auto item = runtime.mainQueue().asyncAfter(std::chrono::seconds(5), [&] {
        timedOut = true;
        runtime.stopMainLoop();
    });
    // In each test the guard is declared after the runtime and the flag, so it is destroyed before
    // them and the item is cancelled while both still exist.
    return Subscription([item] { item->cancel(); });
}

TEST(PosixRuntime, ANestedLoopRunsTheMainQueueInsideATaskUntilItsConditionHolds) {
    PosixRuntime runtime;
    std::atomic<bool> timedOut{false};
    auto guard = watchdog(runtime, timedOut);
    std::vector<std::string> ran;
    auto& main = runtime.mainQueue();
    main.async([&] {
        bool answered = false;
        main.async([&] { ran.push_back("queued"); });
        main.asyncAfter(std::chrono::milliseconds(10), [&] {
            ran.push_back("answer");
            answered = true;
        });
        main.asyncAfter(std::chrono::milliseconds(40), [&] {
            ran.push_back("after");
            runtime.stopMainLoop();
        });
        // The task that calls this is itself running on the main queue, so the queue has to go on
        // working underneath it. The flag is a local of this task; the 10 ms item may write to it
        // because the call does not return before that has happened.
        runtime.runNestedLoop([&] { return answered; });
        ran.push_back("answered");
    });
    runtime.runMainLoop();
    EXPECT_FALSE(timedOut);
    // The nested loop ends with the answer at 10 ms and does not wait for the 40 ms item, so
    // "answered" comes before "after".
    EXPECT_EQ(ran, (std::vector<std::string>{"queued", "answer", "answered", "after"}));
}

TEST(PosixRuntime, MainLoopRunsTasksFromAnyThreadInOrderUntilStopped) {
    PosixRuntime runtime;
    std::atomic<bool> timedOut{false};
    auto guard = watchdog(runtime, timedOut);
    // Only tasks on the main queue append to this, including those posted by the other thread, so
    // it needs no lock.
    std::vector<std::string> ran;
    auto& main = runtime.mainQueue();
    // Posted first but due last: delayed tasks run by their due time, not by the order of posting.
    main.asyncAfter(std::chrono::milliseconds(30), [&] {
        ran.push_back("later");
        runtime.stopMainLoop();
    });
    main.asyncAfter(std::chrono::milliseconds(10), [&] { ran.push_back("soon"); });
    std::thread poster([&] {
        main.async(
            [&] { ran.push_back(runtime.onMainThread() ? "from thread, on main" : "off main"); });
        // sync from another thread waits for the loop to run the task.
        EXPECT_TRUE(main.sync([&] { ran.push_back("sync"); }));
    });
    // Waiting here could never end, as the loop that would run the inner task is busy with this
    // one.
    main.async([&] { EXPECT_FALSE(main.sync([] {})); });  // sync onto itself refuses
    runtime.runMainLoop();
    // The thread uses the runtime and the list by reference, so it must be finished before they
    // are read and destroyed.
    poster.join();
    EXPECT_FALSE(timedOut);
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[0], "from thread, on main");
    EXPECT_EQ(ran[1], "sync");
    EXPECT_EQ(ran[2], "soon");
    EXPECT_EQ(ran[3], "later");
}

TEST(PosixRuntime, SignalsArriveAsMainQueueTasks) {
    PosixRuntime runtime;
    std::atomic<bool> timedOut{false};
    auto guard = watchdog(runtime, timedOut);
    int heard = 0;
    bool onMain = false;
    auto usr2 = runtime.onSignal(SIGUSR2, [&] {
        ++heard;
        onMain = runtime.mainQueue().isCurrent();
        runtime.stopMainLoop();
    });
    // Raised from a task, so the loop is already running when the signal comes. The handler then
    // runs as an ordinary task, free of the limits on code inside a real signal handler.
    runtime.mainQueue().async([] { ::raise(SIGUSR2); });
    runtime.runMainLoop();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(onMain);

    // Once the subscription ends the signal has its earlier disposition again.
    usr2.reset();
    struct sigaction now {};
    ::sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(PosixRuntime, ASignalIsHeardWhileWorkIsAlwaysDue) {
    // Frames that take longer than their interval keep an item due at every turn; SIGTERM
    // must still end the loop.
    PosixRuntime runtime;
    std::atomic<bool> timedOut{false};
    auto guard = watchdog(runtime, timedOut);
    bool heard = false;
    auto usr2 = runtime.onSignal(SIGUSR2, [&] {
        heard = true;
        runtime.stopMainLoop();
    });
    int turns = 0;
    std::function<void()> frame = [&] {
        // Each turn posts the next until the signal is heard, so the queue never runs empty.
        // Raised in turn 3, the signal may let one more frame through, which gives the limit of 4
        // below.
        if (++turns == 3) ::raise(SIGUSR2);
        if (!heard) runtime.mainQueue().async(frame);
    };
    runtime.mainQueue().async(frame);
    runtime.runMainLoop();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(heard);
    EXPECT_LE(turns, 4);
}

TEST(PosixRuntime, GlobalQueuesRunConcurrentlyAndTimersRepeat) {
    PosixRuntime runtime;
    std::atomic<bool> timedOut{false};
    auto guard = watchdog(runtime, timedOut);
    // Two tasks that each wait for the other can finish only side by side.
    std::promise<void> first, second;
    auto& global = runtime.globalQueue(QualityOfService::userInteractive);
    std::atomic<int> finished{0};
    global.async([&] {
        first.set_value();
        second.get_future().wait();
        ++finished;
    });
    global.async([&] {
        second.set_value();
        first.get_future().wait();
        ++finished;
    });
    std::atomic<bool> delayed{false};
    global.asyncAfter(std::chrono::milliseconds(5), [&] { delayed = true; });

    int firings = 0;
    auto timer = runtime.repeatingTimer(runtime.mainQueue(), 0.001, 0.002, [&] {
        // The timer polls for the work on the other threads and stops the loop only when all of it
        // is done. The counter is a plain int because it is touched on the main queue alone; the
        // flags set by global tasks are atomic.
        if (++firings >= 3 && finished == 2 && delayed) runtime.stopMainLoop();
    });
    auto serial = runtime.serialQueue("com.kelvora.orvane.test", QualityOfService::utility);
    std::atomic<bool> serialRan{false};
    serial->async([&] { serialRan = true; });
    runtime.runMainLoop();
    timer.reset();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(finished, 2);
    EXPECT_GE(firings, 3);
    // An empty sync on a serial queue waits behind the task posted earlier, so serialRan is
    // settled by the next line.
    EXPECT_TRUE(serial->sync([] {}));
    EXPECT_TRUE(serialRan);

    auto group = runtime.makeGroup();
    EXPECT_TRUE(group->wait(0));  // nothing entered
    group->enter();
    EXPECT_FALSE(group->wait(0.001));
    std::promise<void> release;
    global.async([&] {
        // The task cannot leave the group before the promise is set. The last wait returns only
        // after leave, or after its limit.
        release.get_future().wait();
        group->leave();
    });
    release.set_value();
    EXPECT_TRUE(group->wait(5));
}

}  // namespace
}  // namespace orvane::platform
