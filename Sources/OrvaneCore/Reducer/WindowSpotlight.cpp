/*
 * Picks the window that should take the focus and finds the rectangle a window occupies, reading
 * the state without changing it. Both searches start from the shown layouts and treat their
 * absence as an empty map, so there is then no landing window, while a rectangle falls back to the
 * window's record. The landing search goes display by display and tries one tab per candidate
 * pane; the rectangle search asks PaneLayoutEngine where the layout puts the window.
 */
#include "Reducer/WindowSpotlight.h"

#include <algorithm>
#include <vector>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/TopologyReconciler.h"

namespace orvane {

namespace {

// An id without a record is refused too, so a stale id in a layout is never chosen.
bool eligible(uint32_t windowID, const OrvaneState& state) {
    const WindowRecord* record = state.windows.record(windowID);
    return record && !record->isAway();
}

/// The tab at the active index when that index is in range and the window may land.
std::optional<uint32_t> activeTab(const std::vector<uint32_t>& windowIDs, int64_t activeIndex,
                                  const OrvaneState& state) {
    // Compared while still signed: cast first, an index of -1 would turn into a huge one.
    if (activeIndex < 0 || activeIndex >= static_cast<int64_t>(windowIDs.size()))
        return std::nullopt;
    uint32_t windowID = windowIDs[static_cast<std::size_t>(activeIndex)];
    if (!eligible(windowID, state)) return std::nullopt;
    return windowID;
}

}  // namespace

std::optional<uint32_t> WindowSpotlight::landingWindow(
    const OrvaneState& state, const std::optional<std::string>& preferredDisplay) {
    DisplayLayouts shown = state.shownLayouts().value_or(DisplayLayouts{});
    std::vector<std::string> order;
    for (const auto& display : state.displays) order.push_back(display.uuid);
    // Sorting makes the result independent of the order of state.displays. With B preferred, C, A,
    // B becomes B, A, C; a preferred UUID that isn't in the list changes nothing.
    std::sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        bool aFirst = preferredDisplay && a == *preferredDisplay;
        bool bFirst = preferredDisplay && b == *preferredDisplay;
        if (aFirst != bFirst) return aFirst;
        return a < b;
    });
    for (const auto& uuid : order) {
        auto found = shown.find(uuid);
        if (found == shown.end()) continue;
        const DisplayLayout& layout = found->second;

        // A centred pane takes precedence outright: if its active tab can't land, the tiled layout
        // is tried next, not the floating pane.
        std::optional<std::string> containerID = layout.centeredPaneID;
        if (!containerID && layout.floatingPane && !layout.isFloatingPutAway())
            containerID = layout.floatingPane->id();
        if (containerID) {
            if (const PaneNode* leaf = layout.leaf(*containerID); leaf && leaf->isLeaf()) {
                const PaneLeaf& tabs = leaf->asLeaf();
                if (auto windowID = activeTab(tabs.windowIDs, tabs.activeIndex, state))
                    return windowID;
            }
        }

        if (layout.mode == DisplayMode::tiled && layout.rootPane) {
            auto leaves = TopologyReconciler::leaves(*layout.rootPane);
            if (leaves.empty()) continue;
            // The first leaf stands in when no pane is active or the active id matches no leaf. If
            // the chosen leaf's active tab can't land, the search goes on to the next display
            // without trying other tabs or leaves.
            auto chosen = leaves.begin();
            if (layout.activePaneID) {
                auto match = std::find_if(leaves.begin(), leaves.end(), [&](const auto& leaf) {
                    return leaf.id == *layout.activePaneID;
                });
                if (match != leaves.end()) chosen = match;
            }
            if (auto windowID = activeTab(chosen->windowIDs, chosen->activeIndex, state))
                return windowID;
        }
    }
    return std::nullopt;
}

std::optional<Rect> WindowSpotlight::visibleRect(uint32_t windowID, const OrvaneState& state) {
    const WindowRecord* record = state.windows.record(windowID);
    if (!record) return std::nullopt;
    DisplayLayouts shown = state.shownLayouts().value_or(DisplayLayouts{});
    for (const auto& display : state.displays) {
        auto found = shown.find(display.uuid);
        if (found == shown.end() || found->second.mode != DisplayMode::tiled) continue;
        const DisplayLayout& layout = found->second;
        bool holds = false;
        for (const PaneNode* pane : layout.panes()) {
            auto ids = PaneLayoutEngine::allWindowIDs(*pane);
            if (std::find(ids.begin(), ids.end(), windowID) != ids.end()) holds = true;
        }
        if (!holds) continue;
        auto resolved = PaneLayoutEngine::computeLayout(layout, display.visibleFrame);
        if (!resolved) continue;
        // Tab bars come before single frames so that a tabbed window, even one behind the active
        // tab, yields its whole group's rectangle.
        for (const auto& bar : resolved->tabBars) {
            if (std::find(bar.windowIDs.begin(), bar.windowIDs.end(), windowID) !=
                bar.windowIDs.end()) {
                return bar.containerFrame;
            }
        }
        auto frame = resolved->visibleWindowFrames.find(windowID);
        if (frame != resolved->visibleWindowFrames.end()) return frame->second;
        // The layout holds the window but gave it neither a bar nor a frame; later displays aren't
        // searched.
        return record->frame;
    }
    return record->frame;
}

}  // namespace orvane
