#pragma once

#include <optional>

#include "UnitRect.h"

namespace orvane::showcase {

/// The floating-apps demo at one loop time: a calculator springs out of its icon into a
/// floating window over the dimmed tiles, a settings window flies into it as a second,
/// active tab, and a click beside it sends the floating window away.
struct FloatingAppsScene {
    static constexpr double duration = 8.0;
    static constexpr double still = 3.8;
    static constexpr UnitRect calculatorIcon{0.38, 0.86, 0.05, 0.08};
    static constexpr UnitRect settingsIcon{0.57, 0.86, 0.05, 0.08};

    /// The calculator's floating window; absent until its spring starts.
    struct FloatingWindow {
        UnitRect frame;
        double lift = 0;
        double opacity = 1;
        double scale = 1;
        /// The settings tab joins at once when s2 > 0 ...
        bool hasSettingsTab = false;
        /// ... and becomes the active tab, with the settings accent, when s2 > 0.5.
        bool settingsActive = false;
        bool operator==(const FloatingWindow&) const = default;
    };
    /// The settings window on its way from its icon; present only while 0 < s2 < 1.
    struct FlyingWindow {
        UnitRect frame;
        double opacity = 1;
        bool operator==(const FlyingWindow&) const = default;
    };

    /// s1, the calculator's spring.
    double calculatorProgress = 0;
    /// s2, the settings window's spring.
    double settingsProgress = 0;
    /// d, the dimming.
    double dim = 0;
    /// e, the dismissal after the click.
    double dismiss = 0;
    /// The backdrop's amount, (1 − e)·d.
    double backdrop = 0;
    /// Each icon's shown value: 1 fully shown; 0 or less hidden (and at 60 % scale).
    double calculatorIconShown = 0;
    double settingsIconShown = 0;
    /// The floating frame for the current s2: the calculator's alone at s2 = 0, grown to hold
    /// both apps at s2 = 1.
    UnitRect floatingFrame;
    std::optional<FloatingWindow> calculatorWindow;
    std::optional<FlyingWindow> settingsInFlight;
    UnitPoint pointer;
    double click = 0;
    double pointerOpacity = 0;

    static UnitRect floatingFrameFor(double settingsProgress);
    /// An icon's pop-in at time `a`: a cubic ease out over 0.3 s.
    static double popIn(double t, double a);
    /// The calculator's window for s1, s2 and e: none while s1 ≤ 0.
    static std::optional<FloatingWindow> calculatorWindowFor(double s1, double s2, double e);
    static FloatingAppsScene at(double t);
    bool operator==(const FloatingAppsScene&) const = default;
};

}  // namespace orvane::showcase
