#include "Gestures/SwipePhysics.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(SwipePhysics, Progress) {
    struct Case {
        float travel;
        bool towardsLeft, hasTarget;
        double expected;
    };
    const Case cases[] = {
        {0.33f, false, true, 1.0},
        {0.5f, false, true, 1.06},  // a little past the neighbour, no further
        {-0.1f, false, true, 0.0},  // against the swipe's direction
        {-0.1f, true, true, 0.30303},
        {0.066f, false, false, 0.09139},
        {0.33f, false, false, 0.11999},
        {-0.066f, true, false, 0.09139},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SwipePhysics::progress(c.travel, c.towardsLeft, c.hasTarget), c.expected, 1e-5)
            << c.travel << " left " << c.towardsLeft << " target " << c.hasTarget;
    }
    // One screen is exactly 1, the division done in single precision.
    EXPECT_EQ(SwipePhysics::progress(0.33f, false, true), 1.0);
    // The rubber band flattens towards its bound but never reaches it.
    for (float travel : {0.33f, 0.66f, 1.0f})
        EXPECT_LT(SwipePhysics::progress(travel, false, false), SwipePhysics::rubberBand) << travel;
}

TEST(SwipePhysics, CommitsOnDistanceOrAForwardFlick) {
    struct Case {
        double progress;
        float velocity;
        bool towardsLeft, hasTarget;
        bool expected;
    };
    const Case cases[] = {
        {0.36, -0.29f, false, true, true},
        {0.36, -0.3f, false, true, false},  // a flick back, exactly at the bound
        {0.36, 0.3f, true, true, false},    // towards the left the velocity is negated
        {0.05, 0.46f, false, true, true},
        {0.05, -0.46f, true, true, true},
        {0.04, 0.46f, false, true, false},
        {0.05, 0.45f, false, true, false},
        {0.35, 0.0f, false, true, false},
        {1.0, 5.0f, false, false, false},  // nothing to go to
        {0.9, 0.0f, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SwipePhysics::commits(c.progress, c.velocity, c.towardsLeft, c.hasTarget),
                  c.expected)
            << c.progress << " at " << c.velocity << " left " << c.towardsLeft << " target "
            << c.hasTarget;
    }
}

TEST(SwipePhysics, FinishDuration) {
    struct Case {
        double from, to, speed, expected;
    };
    const Case cases[] = {
        {0.5, 1, 0, 0.16},    {0, 1, 0, 0.28},       // clamped from 0.32
        {0, 1, 2.4, 0.16},                           // twice the speed that starts to shorten it
        {0.5, 1, 2.4, 0.12},                         // clamped from 0.08
        {0.6, 1, 1.2, 0.128}, {0.6, 1, 1.1, 0.128},  // below 1.2 the speed has no effect
        {1, 0, 0, 0.28},                             // a spring back the whole way
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SwipePhysics::finishDuration(c.from, c.to, c.speed), c.expected, 1e-12)
            << c.from << " to " << c.to << " at " << c.speed;
}

}  // namespace
}  // namespace orvane
