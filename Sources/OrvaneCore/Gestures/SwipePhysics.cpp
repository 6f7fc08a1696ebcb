#include "Gestures/SwipePhysics.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

/// The slope at which a swipe without a neighbour starts to follow the fingers.
constexpr double rubberBandStiffness = 0.6;
/// The furthest the content goes, slightly past the neighbour.
constexpr double largestProgress = 1.06;
/// Seconds for a full screen of remaining distance released at rest.
constexpr double secondsPerScreen = 0.32;
/// Release speed from which the finishing animation gets proportionally shorter.
constexpr double fastRelease = 1.2;

}  // namespace

double SwipePhysics::progress(float travel, bool towardsLeft, bool hasTarget) {
    const float towardsNeighbour = towardsLeft ? -travel : travel;
    // Divided in single precision, as the travel is measured, and only then widened.
    double result = static_cast<double>(towardsNeighbour / travelPerScreen);
    if (!hasTarget) result = rubberBand * std::tanh(result / rubberBand * rubberBandStiffness);
    result = std::min(result, largestProgress);
    return std::max(result, 0.0);
}

bool SwipePhysics::commits(double progress, float velocity, bool towardsLeft, bool hasTarget) {
    if (!hasTarget) return false;
    const float towardsNeighbour = towardsLeft ? -velocity : velocity;
    if (towardsNeighbour <= -0.3f) return false;  // flicked back
    if (progress > 0.35) return true;
    // A flick forward after a small movement.
    return towardsNeighbour > 0.45f && progress > 0.04;
}

double SwipePhysics::finishDuration(double from, double to, double speed) {
    double duration = std::abs(to - from) * secondsPerScreen;
    const double ratio = speed / fastRelease;
    if (ratio >= 1) duration /= ratio;
    return std::min(std::max(duration, finishRange.lowerBound), finishRange.upperBound);
}

}  // namespace orvane
