#pragma once

namespace orvane {

/// The numbers that make every four-finger swipe feel the same, whatever it moves (the
/// workspace strip, the Overview's pages): how far the fingers travel for one screen, how the
/// movement resists where there is nothing to swipe to, when a released swipe commits, and
/// how the rest of the movement is animated. Pure; any thread.
///
/// Travel and velocity are the recognizer's: normalised trackpad units (per second), single
/// precision. Progress is the share of the way from the current position (0) to the
/// neighbour (1). With `towardsLeft` the swipe advances as the fingers move to smaller x:
/// travel and velocity are negated, so positive always means towards the neighbour.
struct SwipePhysics {
    /// Finger travel that moves the content by one full screen.
    static constexpr float travelPerScreen = 0.33f;
    /// The most progress a swipe without a neighbour ever shows.
    static constexpr double rubberBand = 0.12;

    /// The cubic Bézier timing curve of every finishing animation: a fast start that eases
    /// out without overshoot.
    struct TimingCurve {
        float x1, y1, x2, y2;
    };
    static constexpr TimingCurve finishCurve{0.25f, 1.0f, 0.4f, 1.0f};

    /// The shortest and the longest finishing animation, in seconds (both included).
    struct DurationRange {
        double lowerBound, upperBound;
    };
    static constexpr DurationRange finishRange{0.12, 0.28};

    /// Where the content stands for this much travel: 0 to 1.06, at most `rubberBand`
    /// without a target; a movement against the swipe's direction shows as 0.
    static double progress(float travel, bool towardsLeft, bool hasTarget);
    /// Whether a swipe released here goes on to the neighbour (else it springs back).
    static bool commits(double progress, float velocity, bool towardsLeft, bool hasTarget);
    /// Seconds the finishing animation from `from` to `to` takes at release `speed` (the
    /// absolute velocity), within `finishRange`.
    static double finishDuration(double from, double to, double speed);
};

}  // namespace orvane
