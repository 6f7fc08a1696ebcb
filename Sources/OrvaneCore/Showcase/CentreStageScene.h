#pragma once

#include <array>

#include "UnitRect.h"

namespace orvane::showcase {

/// The centre-stage demo at one loop time: a hand double-taps the top-right tile, which
/// springs to the stage rectangle over the dimmed, slightly shrunk desktop, and a second
/// double tap puts it back. Every value follows from t and the stage size alone.
struct CentreStageScene {
    static constexpr double duration = 7.0;
    static constexpr double still = 3.0;
    static constexpr std::array<double, 4> tapStarts{1.0, 1.25, 4.0, 4.25};

    /// Centre progress c: 0 on the tile, 1 on the stage, overshooting both ways.
    double centre = 0;
    /// Dim progress d of the backdrop and of the background tiles' shrink.
    double dim = 0;
    /// Each tap's pulse, rising 0 → 1 over 0.3 s from its start, else 0.
    std::array<double, 4> pulses{};
    /// The largest pulse: the fingers' ripple.
    double ripple = 0;
    /// 1.0 while a tap runs, else 0.4.
    double pressed = 0.4;
    double fingersOpacity = 0;
    UnitPoint fingersAt;
    /// The background tiles' scale about the screen's centre, 98.5 % at full dimming.
    double tilesScale = 1;
    /// The moving window: tile 1 mixed towards the stage by max(c, 0), so it overshoots the
    /// stage but stops exactly at its tile; its lift and emphasis are c, unclamped.
    UnitRect movingWindow;

    /// The stage rectangle: `size` of the screen's width and height, centred.
    static UnitRect stage(double size);
    static CentreStageScene at(double t, double size);
    bool operator==(const CentreStageScene&) const = default;
};

}  // namespace orvane::showcase
