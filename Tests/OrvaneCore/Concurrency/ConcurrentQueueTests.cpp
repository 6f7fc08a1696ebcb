/*
 * Checks that a blocked task does not hold up the pool, that idle workers are taken again and end
 * after a timeout, and that the destructor finishes posted work, with promises and atomic counters
 * as the tasks' reports.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Concurrency/ConcurrentQueue.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

TEST(ConcurrentQueue, ABlockedTaskHoldsUpNoOther) {
    ConcurrentQueue queue("test-pool");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    queue.async([released] { released.wait(); });
    std::promise<void> ran;
    queue.async([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
    release.set_value();
    queue.waitUntilIdle();
}

TEST(ConcurrentQueue, ReusesIdleWorkersAndWaitsForEveryTask) {
    ConcurrentQueue queue("test-pool");
    std::atomic<int> done{0};
    for (int i = 0; i < 200; ++i) {
        queue.async([&] { ++done; });
        // Waiting in each round leaves the worker idle before the next task, so 200 tasks need no
        // second one.
        queue.waitUntilIdle();
    }
    EXPECT_EQ(done.load(), 200);
    EXPECT_EQ(queue.workerCount(), 1u);
    for (int i = 0; i < 100; ++i) queue.async([&] { ++done; });
    queue.waitUntilIdle();
    EXPECT_EQ(done.load(), 300);
}

TEST(ConcurrentQueue, IdleWorkersEndAndTheDestructorDrains) {
    std::atomic<int> done{0};
    {
        ConcurrentQueue queue("test-pool", 20ms);
        queue.async([&] { ++done; });
        queue.waitUntilIdle();
        // Polls for about a second at most (500 times 2 ms) until the worker has passed its 20 ms
        // idle limit.
        for (int i = 0; i < 500 && queue.workerCount() > 0; ++i) std::this_thread::sleep_for(2ms);
        EXPECT_EQ(queue.workerCount(), 0u);
        queue.async([&] {
            // The sleep outlasts the scope's end, so a count of 2 needs a destructor that waits
            // for this task.
            std::this_thread::sleep_for(20ms);
            ++done;
        });
    }
    EXPECT_EQ(done.load(), 2);
}

}  // namespace
}  // namespace orvane
