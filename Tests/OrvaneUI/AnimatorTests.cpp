/*
 * Runs an Animator on a ManualRuntime whose clock the tests move by hand, so frame times and
 * animated values can be checked against plain arithmetic. The timing curves and springs are
 * tested first on their own, as functions of time. The fixture tests then start animations by key,
 * advance the clock, and watch two callbacks: one receives each value, the other receives true
 * when the animation ran to its end and false when it was replaced. Later tests cover changes made
 * from inside a callback, transactions, and when the shared frame timer starts and stops.
 */
#include <gtest/gtest.h>

#include "Animator.h"
#include "Sim/ManualRuntime.h"

namespace orvane::ui {
namespace {

TEST(TimingCurve, SolvesTheCubicExactly) {
    EXPECT_DOUBLE_EQ(TimingCurve::linear().value(0.3), 0.3);
    EXPECT_DOUBLE_EQ(TimingCurve::easeInEaseOut().value(0.5), 0.5);  // symmetric curve
    EXPECT_EQ(TimingCurve::easeIn().value(0), 0);
    EXPECT_EQ(TimingCurve::easeIn().value(1), 1);
    // Time past the end is held at the end value, so 7 gives 1.
    EXPECT_EQ(TimingCurve::easeIn().value(7), 1);
    // easeOut at t = x(0.5) = 0.3425 has progress y(0.5) = 0.5; (0.25, 0.1, 0.25, 1) at
    // x(0.5) = 0.3125 has y(0.5) = 0.5375.
    EXPECT_NEAR(TimingCurve::easeOut().value(0.3425), 0.5, 1e-14);
    EXPECT_NEAR(TimingCurve::defaultCurve().value(0.3125), 0.5375, 1e-14);
    EXPECT_LT(TimingCurve::easeIn().value(0.25), 0.25);
}

TEST(Spring, UnderdampedOvershootsAndSettles) {
    // The damping ratio is 15 / (2·√300) ≈ 0.43, below 1, so the value must pass 1 before it
    // settles.
    const Spring spring{1, 300, 15, 0};
    const double settle = spring.settlingDuration();
    EXPECT_GT(settle, 0.2);
    EXPECT_LT(settle, 2);
    double peak = 0;
    for (double t = 0; t < settle; t += 0.001) peak = std::max(peak, spring.value(t));
    EXPECT_GT(peak, 1.0);
    EXPECT_NEAR(spring.value(settle), 1, 0.001);
    EXPECT_NEAR(Spring({1, 100, 20, 0}).value(3), 1, 1e-6);  // critically damped
    // The slower decay rate is 20 − √300 ≈ 2.68 a second, which leaves an error of about 1.6e-6
    // after 5 seconds.
    EXPECT_NEAR(Spring({1, 100, 40, 0}).value(5), 1, 1e-4);  // overdamped
}

class AnimatorTest : public testing::Test {
  protected:
    // Declared before the animator, which is constructed with it, so it is built first and
    // destroyed last.
    platform::ManualRuntime runtime;
    Animator animator{runtime};
};

TEST_F(AnimatorTest, ValuesFollowTheVirtualClockAndCompleteOnce) {
    double alpha = -1;
    std::vector<bool> completions;
    animator.animateValue(
        "alpha:7", 0, 1, 0.5, TimingCurve::linear(), [&](double v) { alpha = v; },
        [&](bool f) { completions.push_back(f); });
    // The start value is applied inside animateValue itself, before the clock moves; -1 would
    // still show otherwise.
    EXPECT_EQ(alpha, 0);
    runtime.advance(0.25);
    EXPECT_GT(alpha, 0.4);  // frames ran on the way
    // A timer frame may lie a little before the present; step() evaluates at the clock's own time,
    // 0.25 of 0.5 seconds.
    animator.step();
    EXPECT_NEAR(alpha, 0.5, 1e-12);
    runtime.advance(0.3);
    EXPECT_EQ(alpha, 1);
    // A further second would expose a second completion call.
    runtime.advance(1);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(animator.isAnimating("alpha:7"));
    EXPECT_EQ(runtime.pendingCount(), 0u);  // the frame timer stops when idle
}

TEST_F(AnimatorTest, ANewAnimationReplacesTheOldOneByKey) {
    double x = 0;
    std::vector<std::string> log;
    animator.animateValue(
        "frame:1", 0, 100, 1, TimingCurve::linear(), [&](double v) { x = v; },
        [&](bool f) { log.push_back(f ? "first done" : "first replaced"); });
    runtime.advance(0.5);
    animator.animateValue(
        "frame:1", x, 0, 0.2, TimingCurve::easeOut(), [&](double v) { x = v; },
        [&](bool f) { log.push_back(f ? "second done" : "second replaced"); });
    // The replaced animation hears false during the second animateValue call, before the clock
    // moves again.
    EXPECT_EQ(log, std::vector<std::string>{"first replaced"});
    runtime.advance(1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"first replaced", "second done"}));
}

TEST_F(AnimatorTest, AnApplyMayStartAndCancelOtherAnimations) {
    double b = 0;
    bool started = false;
    animator.animateValue("victim", 0, 1, 1, TimingCurve::linear(), [](double) {});
    animator.animateValue("a", 0, 1, 1, TimingCurve::linear(), [&](double v) {
        // The first call, with 0, comes from animateValue itself. Waiting for v > 0 makes the
        // cancel and the start happen during a frame, while the animator is working through its
        // animations.
        if (v > 0 && !started) {
            started = true;
            animator.cancel("victim");
            animator.animateValue("b", 0, 1, 0.1, TimingCurve::linear(), [&](double x) { b = x; });
        }
    });
    runtime.advance(1.5);
    EXPECT_TRUE(started);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(animator.activeCount(), 0u);
}

TEST_F(AnimatorTest, SpringsSettleOnTheirTarget) {
    double v = 0;
    bool done = false;
    // The duration of 0 does not end a spring; it runs until it settles.
    animator.animateValue(
        "spring", 10, 20, 0, Spring{1, 200, 12, 0}, [&](double p) { v = p; },
        [&](bool f) { done = f; });
    double peak = 0;
    for (int i = 0; i < 120 && !done; ++i) {
        runtime.advance(1.0 / 60);
        peak = std::max(peak, v);
    }
    EXPECT_TRUE(done);
    // Exact equality: the last value is the target itself, not merely close to it.
    EXPECT_EQ(v, 20);
    EXPECT_GT(peak, 20);
}

TEST_F(AnimatorTest, TransactionsCompleteAfterTheirLastAnimation) {
    int completed = 0;
    animator.beginTransaction();
    animator.animateValue("a", 0, 1, 0.2, TimingCurve::linear(), [](double) {});
    animator.animateValue("b", 0, 1, 0.6, TimingCurve::linear(), [](double) {});
    animator.commitTransaction([&] { ++completed; });
    // At 0.3 "a" has ended but "b" has not; at 0.7 both have.
    runtime.advance(0.3);
    EXPECT_EQ(completed, 0);
    runtime.advance(0.4);
    EXPECT_EQ(completed, 1);

    animator.beginTransaction();
    animator.commitTransaction([&] { ++completed; });
    runtime.drain();
    EXPECT_EQ(completed, 2);

    // A replaced member still ends the transaction.
    animator.beginTransaction();
    animator.animateValue("c", 0, 1, 5, TimingCurve::linear(), [](double) {});
    animator.commitTransaction([&] { ++completed; });
    animator.cancel("c");
    runtime.drain();
    EXPECT_EQ(completed, 3);
}

TEST_F(AnimatorTest, AnIdleTimerStartsWithAFrameAtOnceAndARunningOneAtItsNextFrame) {
    std::vector<double> frames;
    auto subscription = animator.onFrame(0, [&](double now) { frames.push_back(now); });
    runtime.drain();
    ASSERT_EQ(frames.size(), 1u);  // at once, not an interval later
    const double interval = 1.0 / 60;
    // An animation added between two frames gets its first at the next one.
    runtime.advance(0.01);
    std::vector<double> values;
    animator.animateValue("late", 0, 1, 0.1, TimingCurve::linear(),
                          [&](double v) { values.push_back(v); });
    EXPECT_EQ(values, std::vector<double>{0});
    // Together the two advances make one interval; the extra 1e-6 keeps rounding from stopping
    // just short of the frame.
    runtime.advance(interval - 0.01 + 1e-6);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(values.size(), 2u);
    // The animation began 0.01 after the first frame, so its progress is (0.01667 − 0.01) / 0.1 ≈
    // 0.067.
    EXPECT_NEAR(values[1], (frames[1] - frames[0] - 0.01) / 0.1, 1e-6);
    EXPECT_NEAR(frames[1] - frames[0], interval, 1e-6);

    // Idle again, a new animation's first frame comes at once.
    subscription.reset();
    runtime.advance(1);
    ASSERT_EQ(animator.activeCount(), 0u);
    values.clear();
    animator.animateValue("again", 0, 1, 0.1, TimingCurve::linear(),
                          [&](double v) { values.push_back(v); });
    runtime.advance(interval / 2);
    // One 0 comes from animateValue, the other from the immediate frame, when no time has passed.
    EXPECT_EQ(values, (std::vector<double>{0, 0}));
    runtime.advance(interval / 2 + 1e-6);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[2], interval / 0.1, 1e-6);
}

TEST_F(AnimatorTest, FrameCallbacksKeepTheirMinimumInterval) {
    std::vector<double> times;
    auto subscription = animator.onFrame(0.1, [&](double now) { times.push_back(now); });
    runtime.advance(0.5);
    // Even if each gap slipped to seven frames, about 0.117 seconds, there would be enough calls
    // in half a second.
    ASSERT_GE(times.size(), 4u);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.1 - 1e-9);
    subscription.reset();
    const auto count = times.size();
    runtime.advance(0.5);
    EXPECT_EQ(times.size(), count);
}

}  // namespace
}  // namespace orvane::ui
