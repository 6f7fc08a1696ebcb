/*
 * Filters an overlay frame for one pass. Displays are first split into full-screen and ordinary
 * ones, then bars, panes and placeholders are kept only if their centre lies on no full-screen
 * display.
 */
#include "Chrome/ChromePlan.h"

namespace orvane {

bool ChromePlan::centreLiesIn(const Rect& rect, const Rect& r) {
    const double cx = rect.x + rect.width * 0.5, cy = rect.y + rect.height * 0.5;
    // Half-open bounds give a centre on a shared edge to one display: with displays spanning 0 to
    // 1440 and 1440 to 2880, a centre at x 1440 belongs to the second.
    return r.x <= cx && cx < r.x + r.width && r.y <= cy && cy < r.y + r.height;
}

bool ChromePlan::onFullScreenDisplay(const Rect& rect) const {
    for (const Rect& r : fullScreenRects)
        if (centreLiesIn(rect, r)) return true;
    return false;
}

ChromePlan ChromePlan::make(const OverlayFrame& frame, const std::set<std::string>& fullScreen,
                            const std::optional<std::string>& lastWorkspaceID) {
    ChromePlan plan;
    const OrvaneState& state = frame.state;
    // This loop must finish before the filters below, which test against the full-screen
    // rectangles it collects.
    for (const auto& display : state.displays) {
        if (fullScreen.count(display.uuid))
            plan.fullScreenRects.push_back(display.frame);
        else
            plan.displays.push_back({display.uuid, display.visibleFrame});
    }
    // The first operand guards the dereference: with no earlier workspace the result is false.
    plan.workspaceChanged = lastWorkspaceID && *lastWorkspaceID != state.activeWorkspaceID;
    for (const auto& bar : frame.bars)
        if (!plan.onFullScreenDisplay(bar.containerFrame)) plan.bars.push_back(bar);
    for (const auto& pane : frame.singlePanes)
        if (!plan.onFullScreenDisplay(pane.frame)) plan.singlePanes.push_back(pane);
    for (const auto& placeholder : frame.placeholders)
        if (!plan.onFullScreenDisplay(placeholder.frame)) plan.placeholders.push_back(placeholder);
    return plan;
}

}  // namespace orvane
