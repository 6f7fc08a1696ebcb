/*
 * Checks the way from pressure text to a level, and then a source that watches a file and reports
 * changes of level. The first test calls parse and level directly with made-up averages. The
 * second rewrites a temporary file: real sleeps give the source time to notice, and drain runs
 * what it has posted to the main queue.
 */
#include "Posix/PsiMemoryPressure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Sim/ManualRuntime.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane::platform {
namespace {

using Level = MemoryPressureLevel;

// Only the avg10 values vary; to_string writes six decimals, so 9.9 becomes 9.900000.
std::string pressureText(double some, double full) {
    return "some avg10=" + std::to_string(some) + " avg60=0.00 avg300=0.00 total=1\n" +
           "full avg10=" + std::to_string(full) + " avg60=0.00 avg300=0.00 total=1\n";
}

TEST(PsiMemoryPressure, LevelsFromTheTenSecondAveragesWithRoomBeforeTheyDrop) {
    const struct {
        double some, full;
        // The result depends on the level before. A "some" of 10 starts a warning, 6 keeps it and
        // 4.9 ends it; a "full" of 10 starts critical, 3 keeps it and 1.9 ends it. With some still
        // at 30 that last step stops at warning, while 1 and 1 go straight to normal.
        Level previous, expected;
    } cases[] = {
        {0, 0, Level::normal, Level::normal},      {9.9, 0, Level::normal, Level::normal},
        {10, 0, Level::normal, Level::warning},    {6, 0, Level::warning, Level::warning},
        {4.9, 0, Level::warning, Level::normal},   {30, 10, Level::normal, Level::critical},
        {30, 3, Level::critical, Level::critical}, {30, 1.9, Level::critical, Level::warning},
        {1, 1, Level::critical, Level::normal},
    };
    for (const auto& c : cases) {
        const auto averages = PsiMemoryPressure::parse(pressureText(c.some, c.full));
        ASSERT_TRUE(averages);
        EXPECT_EQ(PsiMemoryPressure::level(*averages, c.previous), c.expected)
            << c.some << " " << c.full;
    }
    // Text without the pressure lines gives no averages at all, not zeros, which would pass for a
    // normal level.
    EXPECT_FALSE(PsiMemoryPressure::parse("nothing here\n"));
}

TEST(PsiMemoryPressure, AbsentWithoutTheFileAndReportsChangesOnTheMainQueue) {
    testing::TemporaryDirectory folder;
    ManualRuntime runtime;
    EXPECT_EQ(PsiMemoryPressure::open(runtime.mainQueue(), (folder.path() / "absent").string()),
              nullptr);

    const auto path = folder.path() / "memory";
    testing::writeFileText(path, pressureText(0, 0));
    auto source = PsiMemoryPressure::open(runtime.mainQueue(), path.string(), 0.02);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->hasTriggers());  // not the kernel's file: its averages only
    std::vector<Level> heard;
    auto watch = source->observe([&](Level level) { heard.push_back(level); });
    auto waitFor = [&](std::size_t count) {
        // Up to 400 turns of 5 ms, so about two seconds, ending early once enough levels were
        // heard.
        for (int i = 0; i < 400 && heard.size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runtime.drain();
        }
    };
    testing::writeFileText(path, pressureText(25, 0));
    // Each change has to be heard before the next write, or the source could miss the level in
    // between.
    waitFor(1);
    testing::writeFileText(path, pressureText(25, 12));
    waitFor(2);
    testing::writeFileText(path, pressureText(0, 0));
    waitFor(3);
    // The normal level at the start is not reported, so the list begins with the first change.
    EXPECT_EQ(heard, (std::vector<Level>{Level::warning, Level::critical, Level::normal}));
}

}  // namespace
}  // namespace orvane::platform
