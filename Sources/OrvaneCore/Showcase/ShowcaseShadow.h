#pragma once

namespace orvane::showcase {

/// A black drop shadow: its opacity, blur radius and offset in points.
struct ShowcaseShadow {
    double opacity = 0;
    double radius = 0;
    double offsetX = 0;
    double offsetY = 0;

    /// The shadow of a placed window lifted by `lift`: faint at rest (14 %, radius 1.5, 1 pt
    /// down), deep when fully lifted (46 %, 17.5, 8 pt down), following a spring's overshoot.
    static ShowcaseShadow forLift(double lift) {
        return {0.14 + 0.32 * lift, 1.5 + 16 * lift, 0, 1 + 7 * lift};
    }
    bool operator==(const ShowcaseShadow&) const = default;
};

}  // namespace orvane::showcase
