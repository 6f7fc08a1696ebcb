/*
 * Gathers what is drawn over the panes from a state. Tab bars are either handed in or worked out
 * here, while single-window panes and away placeholders are derived from the state, which is
 * copied into the frame. Both derivations walk the displays in order, match layouts by display
 * UUID and resolve them against the display's visible frame.
 */
#include "Chrome/OverlayFrame.h"

#include <functional>
#include <set>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"

namespace orvane {

OverlayFrame OverlayFrame::make(std::vector<TabBarSpec> bars, const OrvaneState& state) {
    return OverlayFrame{std::move(bars), singlePaneTargets(state),
                        StateReducer::awayPlaceholders(state), state};
}

OverlayFrame OverlayFrame::make(const OrvaneState& state) {
    return make(shownTabBars(state), state);
}

std::vector<TabBarSpec> OverlayFrame::shownTabBars(const OrvaneState& state) {
    std::vector<TabBarSpec> bars;
    const std::optional<DisplayLayouts> shown = state.shownLayouts();
    // No shown layouts means no bars, not an error.
    if (!shown) return bars;
    for (const auto& display : state.displays) {
        auto found = shown->find(display.uuid);
        // Bars need tiled mode exactly, whereas the single-pane search below only rules out
        // floating mode.
        if (found == shown->end() || found->second.mode != DisplayMode::tiled) continue;
        auto resolved = PaneLayoutEngine::computeLayout(found->second, display.visibleFrame);
        // A layout that cannot be resolved is skipped, and the other displays still give their
        // bars.
        if (resolved) bars.insert(bars.end(), resolved->tabBars.begin(), resolved->tabBars.end());
    }
    return bars;
}

std::vector<SinglePaneTarget> OverlayFrame::singlePaneTargets(const OrvaneState& state) {
    std::vector<SinglePaneTarget> targets;
    const DisplayLayouts layouts = state.activeLayouts();
    for (const auto& display : state.displays) {
        auto found = layouts.find(display.uuid);
        if (found == layouts.end() || found->second.mode == DisplayMode::floating) continue;
        auto resolved = PaneLayoutEngine::computeLayout(found->second, display.visibleFrame);
        if (!resolved) continue;
        std::set<std::string> barred;
        // Panes that already have a bar are noted by ID, so a pane with one window and a bar is
        // not listed twice as a target.
        for (const auto& bar : resolved->tabBars) barred.insert(bar.paneID);
        // A std::function because the walk calls itself by name. It captures this iteration's
        // locals by reference and is used only within it.
        std::function<void(const PaneNode&)> walk = [&](const PaneNode& node) {
            if (const PaneSplit* split = node.splitIfAny()) {
                walk(split->firstNode());
                walk(split->secondNode());
                return;
            }
            const PaneLeaf& leaf = node.asLeaf();
            if (barred.count(leaf.id) || leaf.windowIDs.size() != 1) return;
            // A window without a resolved visible frame gives no target, since there would be no
            // rectangle to drop on.
            auto frame = resolved->visibleWindowFrames.find(leaf.windowIDs.front());
            if (frame != resolved->visibleWindowFrames.end())
                targets.push_back({leaf.id, frame->second});
        };
        for (const PaneNode* tree : found->second.panes()) walk(*tree);
    }
    return targets;
}

}  // namespace orvane
