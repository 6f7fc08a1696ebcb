/*
 * Checks a queue that runs its tasks one at a time on a named worker thread. Immediate tasks run
 * in posting order and delayed ones by due time, and sync blocks the caller until its task has
 * run, unless the caller is already on that queue. The tests also cover the end of a queue's life:
 * tasks not yet started are dropped with what they hold, and a task may release the queue it runs
 * on.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Concurrency/SerialQueue.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

/// Waits (bounded) until the queue has run everything posted before.
void drain(SerialQueue& queue) {
    // The queue is serial, so an empty task that has finished means the immediate tasks posted
    // before it have finished too.
    ASSERT_TRUE(queue.sync([] {}));
}

TEST(SerialQueue, RunsTasksOneAtATimeInPostingOrder) {
    SerialQueue queue("com.kelvora.orvane.test");
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // fetch_add returns the count before the addition, so anything but 0 means that
            // another task was still between its two counter steps. The vector needs no lock as
            // long as this holds.
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    drain(queue);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(overlapped);
}

TEST(SerialQueue, DelayedTasksRunByDueTimeAndCanBeCancelled) {
    SerialQueue queue("com.kelvora.orvane.test");
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(what));
    };
    // Hold the worker so that nothing runs before everything is posted and cancelled.
    std::promise<void> gate;
    queue.async([opened = gate.get_future().share()] { opened.wait(); });
    std::promise<void> last;
    queue.asyncAfter(60ms, [&] {
        note("late");
        last.set_value();
    });
    queue.asyncAfter(20ms, [&] { note("early"); });
    auto cancelled = queue.asyncAfter(10ms, [&] { note("cancelled"); });
    cancelled->cancel();
    queue.async([&] { note("now"); });
    // From here the worker goes on: "now" was due when posted, "early" after 20 ms and "late"
    // after 60 ms, although "late" was posted first.
    gate.set_value();
    ASSERT_EQ(last.get_future().wait_for(10s), std::future_status::ready);
    // The lambdas of note write the vector on the worker thread, so it is read under the same
    // mutex.
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "early", "late"}));
    EXPECT_TRUE(cancelled->isCancelled());
}

TEST(SerialQueue, SyncWaitsForTheTaskAndRefusesItsOwnQueue) {
    SerialQueue queue("com.kelvora.orvane.test");
    EXPECT_FALSE(queue.isCurrent());
    int value = 0;
    bool inner = true;
    bool onQueue = false;
    ASSERT_TRUE(queue.sync([&] {
        value = 1;
        onQueue = queue.isCurrent();
        // Would wait for itself forever: caught and refused instead.
        inner = queue.sync([&] { value = 2; });
    }));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(inner);
    EXPECT_TRUE(onQueue);

    // Onto another queue from inside one works.
    SerialQueue other("com.kelvora.orvane.other");
    bool crossed = false;
    ASSERT_TRUE(queue.sync([&] { crossed = other.sync([] {}); }));
    EXPECT_TRUE(crossed);
}

TEST(SerialQueue, DestroyingDiscardsTasksNotStarted) {
    std::atomic<bool> ran{false};
    auto shared = std::make_shared<int>(0);
    std::weak_ptr<int> watch = shared;
    {
        SerialQueue queue("com.kelvora.orvane.test");
        queue.asyncAfter(1h, [&ran, shared] { ran = true; });
        // Leaves the waiting task as the owner of the int. The weak pointer then expires only when
        // the queue destroys the task, and the one-hour delay shows that the destructor does not
        // wait for it.
        shared.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

TEST(SerialQueue, CanBeReleasedFromOneOfItsOwnTasks) {
    auto queue = std::make_shared<SerialQueue>("com.kelvora.orvane.test");
    std::promise<void> released;
    // Taken before the move: once the capture is made, queue is empty and cannot be used for the
    // call.
    auto* raw = queue.get();
    raw->async([holder = std::move(queue), &released]() mutable {
        // Gives up the task's hold on the queue while its own worker is running, so the destructor
        // cannot simply join that thread.
        holder.reset();
        released.set_value();
    });
    EXPECT_EQ(released.get_future().wait_for(10s), std::future_status::ready);
}

TEST(SerialQueue, ThreadNameIsTheLastLabelComponentWithinFifteenBytes) {
    EXPECT_EQ(SerialQueue::threadName("com.kelvora.orvane.checkpoint"), "checkpoint");
    EXPECT_EQ(SerialQueue::threadName("com.kelvora.orvane.socket-accept"), "socket-accept");
    // Cut to its first 15 bytes. Linux thread names hold 15 bytes and a terminating zero, which is
    // also why the buffer below has 16.
    EXPECT_EQ(SerialQueue::threadName("averyveryverylongqueuename"), "averyveryverylo");
    EXPECT_EQ(SerialQueue::threadName("queue"), "queue");

    SerialQueue queue("com.kelvora.orvane.model", QualityOfService::userInitiated);
    EXPECT_EQ(queue.label(), "com.kelvora.orvane.model");
    EXPECT_EQ(label(queue.qualityOfService()), "userInitiated");
    char name[16] = {};
    ASSERT_TRUE(queue.sync([&] { pthread_getname_np(pthread_self(), name, sizeof name); }));
    EXPECT_STREQ(name, "model");
}

}  // namespace
}  // namespace orvane
