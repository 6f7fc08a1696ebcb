/*
 * Checks a scheduler whose tasks run on the calling thread's demand, in the virtual time of a
 * ManualClock. Posting runs nothing; advance moves the clock from one due time to the next and
 * runs what is due, and sync runs the due tasks before its own. The tasks record the clock as they
 * run, which shows that it stands at their due time and not at the end of the advance.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Concurrency/ManualScheduler.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

double seconds(const ManualClock& clock) {
    return clock.uptimeSeconds();
}

TEST(ManualScheduler, RunsTasksOnlyWhenVirtualTimeReachesThem) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    std::vector<std::pair<std::string, double>> runs;
    scheduler.asyncAfter(300ms, [&] { runs.emplace_back("a", seconds(clock)); });
    scheduler.asyncAfter(100ms, [&] {
        runs.emplace_back("b", seconds(clock));
        // Posted while running and due within the span: runs in the same advance.
        scheduler.asyncAfter(100ms, [&] { runs.emplace_back("c", seconds(clock)); });
    });
    auto dropped = scheduler.asyncAfter(50ms, [&] { runs.emplace_back("x", seconds(clock)); });
    dropped->cancel();
    scheduler.async([&] { runs.emplace_back("now", seconds(clock)); });
    EXPECT_TRUE(runs.empty());

    // Runs "now" at 0, "b" at 0.1 and "c" at 0.1 + 0.1 = 0.2, then leaves the clock at 0.25. "a"
    // is due at 0.3 and stays as the one pending task; the cancelled one is not counted.
    scheduler.advance(0.25);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, "now");
    EXPECT_DOUBLE_EQ(runs[0].second, 0.0);
    EXPECT_EQ(runs[1].first, "b");
    EXPECT_DOUBLE_EQ(runs[1].second, 0.1);
    EXPECT_EQ(runs[2].first, "c");
    EXPECT_DOUBLE_EQ(runs[2].second, 0.2);
    EXPECT_DOUBLE_EQ(seconds(clock), 0.25);
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    scheduler.advance(0.05);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[3].first, "a");
    EXPECT_DOUBLE_EQ(runs[3].second, 0.3);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ManualScheduler, SyncRunsDueTasksFirstAndRefusesItself) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    std::vector<std::string> order;
    scheduler.async([&] { order.push_back("posted"); });
    scheduler.asyncAfter(1s, [&] { order.push_back("later"); });
    bool inner = true;
    ASSERT_TRUE(scheduler.sync([&] {
        order.push_back("sync");
        EXPECT_TRUE(scheduler.isCurrent());
        // A sync from inside a task of the same scheduler returns false and does not run its body,
        // so "inner" is missing from the order below.
        inner = scheduler.sync([&] { order.push_back("inner"); });
    }));
    EXPECT_FALSE(inner);
    EXPECT_FALSE(scheduler.isCurrent());
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "sync"}));
}

}  // namespace
}  // namespace orvane
