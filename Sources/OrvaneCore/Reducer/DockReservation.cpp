/*
 * Evens out the room left for the Dock across displays. `apply` makes two passes: the first finds
 * the largest usable inset on the Dock's edge, the second shrinks the visible frames that leave
 * less. It works on a copy, and the full frames stay as they were. `edge` and `rawValue` convert
 * between the enum and its text form.
 */
#include "Reducer/DockReservation.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

/// How far the visible frame stays off the frame's edge; may be negative or not a number.
double inset(const DisplayInfo& display, DockReservation::Edge edge) {
    const Rect& frame = display.frame;
    const Rect& visible = display.visibleFrame;
    switch (edge) {
        case DockReservation::Edge::bottom:
            // The y axis grows downward here, so a frame ending at 900 with a visible frame ending
            // at 830 gives an inset of 70.
            return frame.maxY() - visible.maxY();
        case DockReservation::Edge::left:
            return visible.x - frame.x;
        case DockReservation::Edge::right:
            return frame.maxX() - visible.maxX();
    }
    return 0;
}

bool isUsable(double inset) {
    return !std::isnan(inset) && inset >= 0;
}

}  // namespace

std::optional<DockReservation::Edge> DockReservation::edge(std::string_view rawValue) {
    if (rawValue == "bottom") return Edge::bottom;
    if (rawValue == "left") return Edge::left;
    if (rawValue == "right") return Edge::right;
    return std::nullopt;
}

std::string_view DockReservation::rawValue(Edge edge) {
    switch (edge) {
        case Edge::bottom:
            return "bottom";
        case Edge::left:
            return "left";
        case Edge::right:
            return "right";
    }
    return "bottom";
}

std::vector<DisplayInfo> DockReservation::apply(const std::vector<DisplayInfo>& displays, Edge edge,
                                                bool autohide) {
    if (autohide) return displays;
    double largest = 0;
    for (const DisplayInfo& display : displays) {
        const double own = inset(display, edge);
        if (isUsable(own)) largest = std::max(largest, own);
    }
    // Without a positive inset there is nothing to match, so the displays go back unchanged.
    if (displays.empty() || !(largest > 0)) return displays;

    std::vector<DisplayInfo> result = displays;
    for (DisplayInfo& display : result) {
        const double own = inset(display, edge);
        // A visible frame reaching past the frame (or unreadable) gives up the whole inset.
        const double shortfall = isUsable(own) ? largest - own : largest;
        // With a largest inset of 70, a display already leaving 70 is skipped and one leaving 20
        // loses another 50.
        if (!(shortfall > 0)) continue;
        Rect& visible = display.visibleFrame;
        switch (edge) {
            case Edge::bottom:
                visible.height -= shortfall;
                break;
            case Edge::right:
                visible.width -= shortfall;
                break;
            case Edge::left:
                // The origin moves right and the width drops by the same amount, which keeps the
                // right edge in place.
                visible.x += shortfall;
                visible.width -= shortfall;
                break;
        }
    }
    return result;
}

}  // namespace orvane
