/*
 * Drives the focus transition guard with a clock moved by hand, so that deadlines are hit exactly
 * and without sleeping. begin takes a window, a process and a duration in seconds. Until the time
 * is up, deferral gives any other window the seconds left; wasFrontmostAtStart still answers after
 * the end.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "Reconcile/FocusTransitionGuard.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

class FocusTransitionGuardTest : public ::testing::Test {
  protected:
    // Declared before the guard because members are built in declaration order and the guard takes
    // this clock in its constructor.
    ManualClock clock;
    FocusTransitionGuard guard{clock};
};

TEST_F(FocusTransitionGuardTest, ANewGuardIsIdle) {
    EXPECT_FALSE(guard.isActive());
    EXPECT_FALSE(guard.deferral(0).has_value());
    EXPECT_FALSE(guard.deferral(7).has_value());
    EXPECT_FALSE(guard.wasFrontmostAtStart(0));
    EXPECT_FALSE(guard.wasFrontmostAtStart(501));
}

TEST_F(FocusTransitionGuardTest, DefersOtherWindowsUntilTheEnd) {
    guard.begin(7, 501, 0.7);
    clock.advance(200ms);
    EXPECT_TRUE(guard.isActive());
    ASSERT_TRUE(guard.deferral(9).has_value());
    EXPECT_NEAR(*guard.deferral(9), 0.5, 1e-9);
    EXPECT_FALSE(guard.deferral(7).has_value());
    EXPECT_TRUE(guard.wasFrontmostAtStart(501));
    EXPECT_FALSE(guard.wasFrontmostAtStart(502));

    clock.advance(500ms);  // exactly 0.7 s
    EXPECT_FALSE(guard.isActive());
    EXPECT_FALSE(guard.deferral(9).has_value());
    EXPECT_TRUE(guard.wasFrontmostAtStart(501));
}

TEST_F(FocusTransitionGuardTest, BeginDuringATransitionMovesItsEndOnly) {
    guard.begin(7, 501, 0.7);
    clock.advance(500ms);
    // The new end counts from this call: 0.5 + 0.7 = 1.2 s. The two empty arguments leave window 7
    // and process 501 in force.
    guard.begin(std::nullopt, std::nullopt, 0.7);
    clock.advance(650ms);  // 1.15 s: still open until 1.2 s
    EXPECT_TRUE(guard.isActive());
    EXPECT_TRUE(guard.wasFrontmostAtStart(501));
    EXPECT_FALSE(guard.deferral(7).has_value());
    EXPECT_NEAR(*guard.deferral(8), 0.05, 1e-9);
    clock.advance(50ms);
    EXPECT_FALSE(guard.isActive());

    // After the end: the new process is noted, the old expectation stays.
    guard.begin(std::nullopt, 600, 0.7);
    EXPECT_TRUE(guard.wasFrontmostAtStart(600));
    EXPECT_FALSE(guard.wasFrontmostAtStart(501));
    EXPECT_FALSE(guard.deferral(7).has_value());
    EXPECT_TRUE(guard.deferral(8).has_value());

    // A shorter duration shortens the open transition.
    clock.advance(100ms);  // 0.6 s left
    guard.begin(std::nullopt, std::nullopt, 0.1);
    clock.advance(99ms);
    EXPECT_TRUE(guard.isActive());
    clock.advance(1ms);
    EXPECT_FALSE(guard.isActive());
}

TEST_F(FocusTransitionGuardTest, NonsenseDurationsCloseTheTransition) {
    // NaN fails every ordered comparison, so a check written for zero and negative values can miss
    // it.
    for (double duration : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        guard.begin(7, 501, duration);
        EXPECT_FALSE(guard.isActive()) << duration;
    }
    // Infinity has no tick count, so it can't simply be cast to clock units; the transition must
    // still be open a year later.
    guard.begin(7, 501, std::numeric_limits<double>::infinity());
    clock.advance(24h * 365);
    EXPECT_TRUE(guard.isActive());
}

}  // namespace
}  // namespace orvane
