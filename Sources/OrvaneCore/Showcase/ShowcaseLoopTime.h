#pragma once

#include <optional>

namespace orvane::showcase {

/// What a host asks of a showcase's clock: the system's reduce motion, the host's pause
/// (`showcasePaused`) and the one instant it pins (`showcaseTime`).
struct ShowcaseLoopInputs {
    bool reduceMotion = false;
    bool paused = false;
    std::optional<double> fixedTime;
    bool operator==(const ShowcaseLoopInputs&) const = default;
};

/// How the clock runs: only `playing` asks for frames; the others draw once and hold.
enum class ShowcaseLoopMode { playing, paused, reduced, pinned };

/// The loop time of a showcase of `duration` seconds that shows `still` when motion is
/// reduced. A pinned time wins over reduce motion and the pause.
struct ShowcaseLoopTime {
    double duration = 1;
    double still = 0;

    static ShowcaseLoopMode mode(const ShowcaseLoopInputs& inputs);
    /// The time to draw `elapsed` seconds after the loop was first shown: the pinned time
    /// wrapped into the loop (`fmod`: 10.5 on a 7.0 s loop is 3.5), else the still time
    /// unwrapped under reduce motion, else the elapsed time wrapped. A paused loop gives the
    /// time its clock has reached; the loop itself holds the last frame while paused.
    /// REQUIRES: duration > 0.
    double at(const ShowcaseLoopInputs& inputs, double elapsed) const;
};

}  // namespace orvane::showcase
