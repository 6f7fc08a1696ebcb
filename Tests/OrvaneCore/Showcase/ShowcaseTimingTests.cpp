/*
 * Checks the curves that shape the showcase's movements and the rule that turns a clock reading
 * into a time within a loop. A scene's time is first chosen from the pinned, reduced or running
 * clock, then phase maps a stretch of it to progress, and a curve bends that progress. Since phase
 * does not clamp, the curves have to hold their end values outside 0 to 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Showcase/ShowcaseCurves.h"
#include "Showcase/ShowcaseLoopTime.h"

namespace orvane::showcase {
namespace {

TEST(ShowcaseCurves, EaseInOutClampsAndIsSymmetric) {
    // The halves mirror each other: 4 · 0.25³ = 0.0625 and 1 − 0.0625 = 0.9375.
    const std::pair<double, double> cases[] = {
        {-0.2, 0}, {0, 0}, {0.25, 0.0625}, {0.5, 0.5}, {0.75, 0.9375}, {1, 1}, {1.3, 1},
    };
    for (const auto& [p, value] : cases) {
        SCOPED_TRACE(p);
        EXPECT_DOUBLE_EQ(easeInOut(p), value);
    }
}

TEST(ShowcaseCurves, SpringOvershootsOnceAndSettlesExactlyOnOne) {
    const std::pair<double, double> cases[] = {
        {-0.5, 0}, {0, 0}, {0.5, 1 - std::exp(-4) * std::cos(2.5)}, {1, 1}, {2, 1},
    };
    for (const auto& [p, value] : cases) {
        SCOPED_TRACE(p);
        // The value at 0.5 fits 1 − e^(−8p) · cos(5p). At p = 1 that formula still falls short of
        // 1 by about 0.0001, so the exact 1 has to come from an end clamp.
        EXPECT_DOUBLE_EQ(spring(p), value);
    }
    EXPECT_NEAR(spring(0.5), 1.01467, 1e-5);
    double peak = 0, peakAt = 0;
    // The step of 0.0005 is finer than the 0.001 allowed for the peak's position.
    for (double p = 0; p < 1; p += 0.0005)
        if (spring(p) > peak) peak = spring(p), peakAt = p;
    EXPECT_NEAR(peakAt, 0.426, 0.001);
    EXPECT_NEAR(peak, 1.0176, 0.0001);
    EXPECT_NEAR(spring(0.75), 1, 0.003);
    EXPECT_NEAR(spring(0.9), 1, 0.0002);
}

TEST(ShowcaseCurves, PhaseIsUnclampedAndTheEaseOutClamps) {
    // The arguments are time, start and end: (0.5 − 1) / (2 − 1) = −0.5.
    EXPECT_DOUBLE_EQ(phase(0.5, 1.0, 2.0), -0.5);
    EXPECT_DOUBLE_EQ(phase(3.0, 1.0, 2.0), 2.0);
    EXPECT_DOUBLE_EQ(easeOut(-1), 0);
    EXPECT_DOUBLE_EQ(easeOut(0.5), 0.875);
    EXPECT_DOUBLE_EQ(easeOut(4), 1);
}

TEST(ShowcaseLoopTime, APinnedTimeWinsAndWraps) {
    const ShowcaseLoopTime loop{7.0, 3.0};
    // A pinned time beats the other two flags. Without one, reduced motion gives the still time 3,
    // and otherwise the clock wraps: 12 − 7 = 5.
    const std::pair<ShowcaseLoopInputs, double> cases[] = {
        {{false, false, 4.0}, 4.0},          {{false, false, 7.0}, 0.0},
        {{false, false, 10.5}, 3.5},         {{true, false, 4.0}, 4.0},
        {{true, true, 10.5}, 3.5},           {{true, false, std::nullopt}, 3.0},
        {{false, false, std::nullopt}, 5.0},
    };
    for (const auto& [inputs, t] : cases) {
        SCOPED_TRACE(t);
        EXPECT_DOUBLE_EQ(loop.at(inputs, 12.0), t);
    }
    // The still time is shown as it is, never wrapped into the loop.
    EXPECT_DOUBLE_EQ((ShowcaseLoopTime{2.0, 3.0}.at({true, false, std::nullopt}, 9)), 3.0);
    EXPECT_DOUBLE_EQ((ShowcaseLoopTime{8.0, 1.5}.at({}, 8.5)), 0.5);
}

TEST(ShowcaseLoopTime, OnlyAnUnpinnedUnreducedRunningLoopPlays) {
    // The order of precedence is pinned, reduced, paused, playing; the rows with two inputs set
    // decide between neighbours.
    const std::pair<ShowcaseLoopInputs, ShowcaseLoopMode> cases[] = {
        {{false, false, std::nullopt}, ShowcaseLoopMode::playing},
        {{false, true, std::nullopt}, ShowcaseLoopMode::paused},
        {{true, true, std::nullopt}, ShowcaseLoopMode::reduced},
        {{false, true, 1.0}, ShowcaseLoopMode::pinned},
        {{true, false, 1.0}, ShowcaseLoopMode::pinned},
    };
    for (const auto& [inputs, mode] : cases) EXPECT_EQ(ShowcaseLoopTime::mode(inputs), mode);
}

}  // namespace
}  // namespace orvane::showcase
