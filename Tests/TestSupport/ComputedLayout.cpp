/*
 * Runs the layout engine over each display with an active layout and merges the results into one
 * set of frames and hidden tabs. Tests can then compare these frames with the server's, allowing
 * for rounding.
 */
#include "TestSupport/ComputedLayout.h"

#include <cmath>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane::testing {

ComputedLayout computedLayout(const OrvaneState& state) {
    ComputedLayout computed;
    const DisplayLayouts layouts = state.activeLayouts();
    for (const auto& display : state.displays) {
        auto layout = layouts.find(display.uuid);
        // A display without a layout, or whose layout cannot be resolved, adds nothing.
        if (layout == layouts.end()) continue;
        auto resolved = PaneLayoutEngine::computeLayout(layout->second, display.visibleFrame);
        if (!resolved) continue;
        computed.frames.insert(resolved->visibleWindowFrames.begin(),
                               resolved->visibleWindowFrames.end());
        computed.hiddenTabs.insert(resolved->hiddenTabWindowIDs.begin(),
                                   resolved->hiddenTabWindowIDs.end());
    }
    return computed;
}

bool samePixels(const Rect& laidOut, const Rect& onServer) {
    // Strictly below one pixel: 100.5 matches 100, but 101 does not.
    auto near = [](double a, double b) { return std::fabs(a - b) < 1; };
    return near(laidOut.x, onServer.x) && near(laidOut.y, onServer.y) &&
           near(laidOut.width, onServer.width) && near(laidOut.height, onServer.height);
}

}  // namespace orvane::testing
