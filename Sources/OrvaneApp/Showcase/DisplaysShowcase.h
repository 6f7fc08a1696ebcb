#pragma once

#include "Showcase/Desk.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The looping demo of unplugging a display: the external display goes dark, a pill says
/// so, and its windows move onto the laptop beside it (one joining the laptop's window as a
/// tab); then it comes back and they return. It lays out its own desk on the whole canvas
/// rather than a miniature screen. Loop 8.0 s; still time 3.2 s.
struct DisplaysShowcase {
    static constexpr SystemTint blue = SystemTint::blue;
    static constexpr SystemTint orange = SystemTint::orange;
    static constexpr SystemTint green = SystemTint::green;

    void draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const;
    /// The scene on a canvas of `size` points, drawn from the canvas's origin.
    void frame(ShowcaseDrawing& d, double t, Size size) const;
};

/// One screen of the desk with its base: a stand for the display, a keyboard edge for the
/// laptop. `off` darkens it and shows the unplugged symbol.
struct DeskScreen {
    PointRect rect;
    double off = 0;
    bool stand = true;

    void draw(ShowcaseDrawing& d) const;
};

/// The status capsule under the display: "Monitor connected" with a green dot, or "Monitor
/// unplugged" with an orange one, cross-faded by `change` (0 as it turns, 1 settled).
struct StatusPill {
    bool connected = true;
    double change = 1;

    void draw(ShowcaseDrawing& d, Point centre) const;
};

}  // namespace orvane::showcase
