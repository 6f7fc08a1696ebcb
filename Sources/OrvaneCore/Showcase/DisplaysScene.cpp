/*
 * Turns loop time into two progress values, off and move, and derives the rest of the scene from
 * them, apart from the pill's change, which needs the time itself. The return therefore retraces
 * the same positions backwards.
 */
#include "DisplaysScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ShowcaseCurves.h"

namespace orvane::showcase {

DisplaysScene DisplaysScene::at(double t, const Desk& desk) {
    auto s = forProgress(easeInOut(phase(t, 1.0, 1.6)) - easeInOut(phase(t, 4.6, 5.0)),
                         spring(t - 1.5) - spring(t - 4.9), desk);
    // off passes 0.5 halfway through its two phases: unplugged from 1.3 s, connected again
    // after 4.8 s.
    const double changedAt = t > 4.8 ? 4.8 : t >= 1.3 ? 1.3 : -1;
    if (changedAt >= 0) s.pillChange = easeOut((t - changedAt) / 0.25);
    return s;
}

DisplaysScene DisplaysScene::forProgress(double off, double move, const Desk& desk) {
    DisplaysScene s;
    s.off = off;
    s.move = move;
    s.hop = std::sin(std::numbers::pi * s.move);
    const double m = s.move;
    const PointRect& monitor = desk.monitor;
    const PointRect& laptop = desk.laptop;
    s.windowA = desk.inside(laptop, 0.03, 0.06, 0.94, 0.88)
                    .mixed(desk.inside(laptop, 0.505, 0.06, 0.465, 0.88), m);
    s.windowB = desk.inside(monitor, 0.025, 0.05, 0.465, 0.9)
                    .mixed(desk.inside(laptop, 0.03, 0.06, 0.465, 0.88), m);
    s.windowC = desk.inside(monitor, 0.51, 0.05, 0.465, 0.9)
                    .mixed(desk.inside(laptop, 0.505, 0.06, 0.23, 0.1), m);
    // Fades from m = 0.55 to 0.85, with 0.5 at m = 0.7. The min keeps the opacity from going
    // negative as m rises further.
    s.windowCOpacity = m <= 0.55 ? 1 : 1 - std::min((m - 0.55) / 0.3, 1.0);
    s.windowATabbed = m > 0.6;
    s.connected = s.off < 0.5;
    return s;
}

}  // namespace orvane::showcase
