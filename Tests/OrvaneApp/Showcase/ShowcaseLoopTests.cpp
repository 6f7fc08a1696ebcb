#include <gtest/gtest.h>

#include <vector>

#include "Animator.h"
#include "Showcase/ShowcaseLoop.h"
#include "Sim/ManualRuntime.h"

namespace orvane::showcase {
namespace {

class ShowcaseLoopTest : public testing::Test {
  protected:
    ShowcaseLoopTest() {
        // The loop counts from its first showing, not from the runtime's start.
        runtime.advance(5);
    }
    ShowcaseLoop& makeLoop(double duration, double still) {
        loop = std::make_unique<ShowcaseLoop>(duration, still, runtime, animator,
                                              [this](double t) { times.push_back(t); });
        return *loop;
    }

    platform::ManualRuntime runtime;
    ui::Animator animator{runtime};
    std::vector<double> times;
    std::unique_ptr<ShowcaseLoop> loop;
};

TEST_F(ShowcaseLoopTest, PlaysAtMostSixtyFramesASecondAndWraps) {
    auto& l = makeLoop(8.0, 1.5);
    runtime.advance(1);
    EXPECT_TRUE(times.empty());
    EXPECT_FALSE(l.asksForFrames());

    l.setShown(true);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], 0);
    EXPECT_TRUE(l.asksForFrames());
    runtime.advance(1);
    EXPECT_GE(times.size(), 55u);
    EXPECT_LE(times.size(), 62u);
    // Half a frame past 8.5 s after the first showing: the frame at 8.5 s drew 0.5.
    runtime.advance(7.5 + 1.0 / 120);
    EXPECT_NEAR(times.back(), 0.5, 1e-6);

    // Hidden, it asks for nothing; shown again, it keeps its start.
    l.setShown(false);
    EXPECT_FALSE(l.asksForFrames());
    const auto count = times.size();
    runtime.advance(1);
    EXPECT_EQ(times.size(), count);
    l.setShown(true);
    EXPECT_NEAR(times.back(), 1.5 + 1.0 / 120, 1e-6);
}

TEST_F(ShowcaseLoopTest, APauseHoldsThePictureAndResumesWhereTheClockIs) {
    auto& l = makeLoop(7.0, 3.0);
    l.setShown(true);
    runtime.advance(1);
    l.setShowcasePaused(true);
    EXPECT_FALSE(l.asksForFrames());
    const auto count = times.size();
    runtime.advance(2);
    EXPECT_EQ(times.size(), count);
    l.setShowcasePaused(false);
    EXPECT_TRUE(l.asksForFrames());
    EXPECT_NEAR(times.back(), 3.0, 1e-6);

    // A loop first shown paused draws its first picture once and waits.
    auto& paused = makeLoop(7.0, 3.0);
    times.clear();
    paused.setShowcasePaused(true);
    paused.setShown(true);
    runtime.advance(1);
    EXPECT_EQ(times, (std::vector<double>{0.0}));
    EXPECT_FALSE(paused.asksForFrames());
}

TEST_F(ShowcaseLoopTest, ReducedAndPinnedLoopsDrawOnceWithoutFrames) {
    auto& l = makeLoop(7.0, 3.0);
    l.setReduceMotion(true);
    l.setShown(true);
    EXPECT_EQ(times, (std::vector<double>{3.0}));
    EXPECT_FALSE(l.asksForFrames());
    runtime.advance(1);
    EXPECT_EQ(times.size(), 1u);

    // A pinned time wins over reduce motion and the pause, wrapped into the loop, and is
    // drawn again only when the host changes it.
    l.setShowcasePaused(true);
    l.setShowcaseTime(10.5);
    l.setShowcaseTime(10.5);
    l.setShowcaseTime(7.0);
    EXPECT_EQ(times, (std::vector<double>{3.0, 3.5, 0.0}));
    EXPECT_EQ(l.mode(), ShowcaseLoopMode::pinned);
    EXPECT_FALSE(l.asksForFrames());
    runtime.advance(1);
    EXPECT_EQ(times.size(), 3u);

    // Unpinned, unpaused and not reduced, it plays again.
    l.setShowcaseTime(std::nullopt);
    l.setShowcasePaused(false);
    l.setReduceMotion(false);
    EXPECT_TRUE(l.asksForFrames());
}

}  // namespace
}  // namespace orvane::showcase
