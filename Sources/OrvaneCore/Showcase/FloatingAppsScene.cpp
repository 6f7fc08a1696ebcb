/*
 * Computes the floating-apps demo from loop time alone: two springs, a dimming and a dismissal
 * curve drive the windows, icons and backdrop, while the pointer runs on its own timing.
 */
#include "FloatingAppsScene.h"

#include "ShowcaseCurves.h"

namespace orvane::showcase {

// The centre stays at (0.5, 0.5) for any s2, overshoot included: x = 0.38 with width 0.24 becomes
// 0.28 with width 0.44.
UnitRect FloatingAppsScene::floatingFrameFor(double s2) {
    return {0.38 - 0.1 * s2, 0.24 - 0.07 * s2, 0.24 + 0.2 * s2, 0.52 + 0.14 * s2};
}

double FloatingAppsScene::popIn(double t, double a) {
    return easeOut((t - a) / 0.3);
}

std::optional<FloatingAppsScene::FloatingWindow> FloatingAppsScene::calculatorWindowFor(double s1,
                                                                                        double s2,
                                                                                        double e) {
    if (s1 <= 0) return std::nullopt;
    // Dismissal fades the window and shrinks it to 92 %, but the value stays present at opacity 0.
    return FloatingWindow{
        calculatorIcon.mixed(floatingFrameFor(s2), s1), s1, 1 - e, 1 - 0.08 * e, s2 > 0, s2 > 0.5};
}

FloatingAppsScene FloatingAppsScene::at(double t) {
    FloatingAppsScene s;
    const double s1 = spring(phase(t, 0.9, 1.6)), s2 = spring(phase(t, 2.7, 3.4));
    const double d = easeInOut(phase(t, 0.9, 1.35)), e = easeInOut(phase(t, 5.2, 5.8));
    s.calculatorProgress = s1;
    s.settingsProgress = s2;
    s.dim = d;
    s.dismiss = e;
    s.backdrop = (1 - e) * d;
    s.calculatorIconShown = popIn(t, 0.4) - easeInOut(phase(t, 1.0, 1.3));
    s.settingsIconShown = popIn(t, 2.0) - easeInOut(phase(t, 2.75, 2.95));
    s.floatingFrame = floatingFrameFor(s2);
    s.calculatorWindow = calculatorWindowFor(s1, s2, e);
    if (s2 > 0 && s2 < 1)
        s.settingsInFlight = FlyingWindow{settingsIcon.mixed(s.floatingFrame, s2), 1 - s2};
    const double g = easeInOut(phase(t, 4.3, 4.9));
    // The pointer ends at (0.86, 0.2), right of the grown window's edge at 0.72, before the click
    // at 5.0 s.
    s.pointer = {0.62 + 0.24 * g, 0.7 - 0.5 * g};
    s.click = t >= 5.0 && t < 5.45 ? (t - 5.0) / 0.45 : 0;
    s.pointerOpacity = easeInOut(phase(t, 4.1, 4.3)) - easeInOut(phase(t, 5.5, 5.8));
    return s;
}

}  // namespace orvane::showcase
