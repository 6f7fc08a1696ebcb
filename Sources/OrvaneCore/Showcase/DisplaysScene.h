#pragma once

#include "Desk.h"
#include "UnitRect.h"

namespace orvane::showcase {

/// The displays demo at one loop time: the external display goes dark and its two windows
/// move onto the laptop (the orange one joining the laptop's window as a tab), then the
/// display comes back and they return. Window rectangles are units of the whole canvas.
struct DisplaysScene {
    static constexpr double duration = 8.0;
    static constexpr double still = 3.2;

    /// 0 = the display on, 1 = dark and unplugged.
    double off = 0;
    /// Move progress m: 0 with the windows on the display, 1 on the laptop; springs past.
    double move = 0;
    /// sin(π·m): the lift of the windows that hop between the screens.
    double hop = 0;
    /// The laptop's own window.
    UnitRect windowA;
    /// The display's left window, hopping to the laptop's left half.
    UnitRect windowB;
    /// The display's right window, flying into window A's tab corner and fading there.
    UnitRect windowC;
    double windowCOpacity = 1;
    /// From m > 0.6 window A shows window C's accent (orange) with two tabs, orange and
    /// green; until then it is green without tabs.
    bool windowATabbed = false;
    /// The status pill's state: connected while off < 0.5.
    bool connected = true;
    /// The pill's last change of state eased out over 0.25 s: 0 as it turns, 1 once
    /// settled (and before the first change of a loop).
    double pillChange = 1;

    static DisplaysScene at(double t, const Desk& desk);
    /// The scene for given values of off and m (hop and everything else follow from them).
    static DisplaysScene forProgress(double off, double move, const Desk& desk);
    bool operator==(const DisplaysScene&) const = default;
};

}  // namespace orvane::showcase
