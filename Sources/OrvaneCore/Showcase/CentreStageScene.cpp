/*
 * Computes the centre-stage demo as a pure function of loop time, so frames can be drawn in any
 * order. Paired curves, one added and one subtracted, raise a value and later bring it back.
 */
#include "CentreStageScene.h"

#include <algorithm>

#include "ShowcaseCurves.h"
#include "TileLayout.h"

namespace orvane::showcase {

UnitRect CentreStageScene::stage(double size) {
    return {(1 - size) / 2, (1 - size) / 2, size, size};
}

CentreStageScene CentreStageScene::at(double t, double size) {
    CentreStageScene s;
    s.centre = spring(phase(t, 1.35, 2.1)) - spring(phase(t, 4.35, 5.05));
    s.dim = easeInOut(phase(t, 1.35, 1.8)) - easeInOut(phase(t, 4.4, 4.9));
    for (std::size_t i = 0; i < tapStarts.size(); ++i) {
        const double a = tapStarts[i];
        s.pulses[i] = t >= a && t < a + 0.3 ? (t - a) / 0.3 : 0;
    }
    // Taps overlap, so the largest pulse wins: at 1.28 s the first is at 0.93 and the second at
    // 0.1.
    s.ripple = *std::max_element(s.pulses.begin(), s.pulses.end());
    s.pressed = s.ripple > 0 ? 1.0 : 0.4;
    s.fingersOpacity = easeInOut(phase(t, 0.6, 0.85)) - easeInOut(phase(t, 1.4, 1.6)) +
                       easeInOut(phase(t, 3.6, 3.85)) - easeInOut(phase(t, 4.4, 4.6));
    // The hand jumps to the screen's centre at 3.0 s, between its fade-out by 1.6 s and its return
    // from 3.6 s.
    s.fingersAt = t < 3.0 ? UnitPoint{0.7425, 0.27} : UnitPoint{0.5, 0.5};
    s.tilesScale = 1 - 0.015 * s.dim;
    s.movingWindow = TileLayout::all[1].mixed(stage(size), std::max(s.centre, 0.0));
    return s;
}

}  // namespace orvane::showcase
