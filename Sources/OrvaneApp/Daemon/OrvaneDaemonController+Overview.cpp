/*
 * Opens the command palette for the window under the pointer. The pointer is converted to model
 * coordinates and tested against the frames that the published state wants on screen. The result
 * is traced first; then the palette opens on a new tab for that window, or with an empty query
 * when no frame matched.
 */
#include <cmath>

#include "Coordinates.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Diagnostics/InputTrace.h"
#include "Palette/CommandPalette.h"
#include "Reconcile/LayoutReconciler.h"

namespace orvane {

// Where frames overlap (a floating window over a tiled one), the lowest window number wins:
// the desired layout's order, no stacking order.
void OrvaneDaemonController::newTabUnderPointer() {
    if (parts_->newTabUnderPointer) parts_->newTabUnderPointer();
    platform::Point point{0, 0};
    // With no pointer the point stays at (0, 0) and is looked up all the same.
    if (platform::Pointer* pointer = parts_->services.platform.pointer) {
        platform::DisplayServer& displays = parts_->services.platform.displays;
        point = ui::toModel(pointer->location(), displays.bounds(displays.mainDisplay()).height);
    }
    std::optional<uint32_t> window;
    // The bounds are half-open: a frame at x 0 with width 100 holds 99.9 but not 100, so of two
    // touching frames just one matches.
    for (const auto& [id, frame] : LayoutReconciler::desiredVisibleFrames(publishedState()))
        if (frame.x <= point.x && point.x < frame.x + frame.width && frame.y <= point.y &&
            point.y < frame.y + frame.height) {
            window = id;
            break;
        }
    InputTrace& trace = parts_->services.trace ? *parts_->services.trace : InputTrace::shared();
    trace.log([&] {
        auto whole = [](double v) { return std::to_string(static_cast<long long>(std::trunc(v))); };
        return "four-finger tap at " + whole(point.x) + "," + whole(point.y) + " \u2192 " +
               (window ? std::to_string(*window) : std::string("no window"));
    });
    if (!parts_->palette) return;
    if (window)
        parts_->palette->showNewTab(*window);
    else
        parts_->palette->show("");
}

}  // namespace orvane
