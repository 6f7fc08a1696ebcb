/*
 * Answers where a window sits in the shown tiled layouts, and changes the zoom, centring and
 * put-away settings of one display's shown layout. Lookups return copied values, so a location
 * does not follow later edits. The setters share one helper that edits a copy and stores it back.
 * A separate filter strips focus requests from a list of effects.
 */
#include <algorithm>

#include "Reducer/StateReducer.h"

namespace orvane {

// Searches the tiled displays in map order and stops at the first tree holding the window. Without
// shown layouts or a match the result is empty.
std::optional<PaneLocation> StateReducer::locatePane(uint32_t containing, const OrvaneState& in) {
    const std::optional<DisplayLayouts> shown = in.shownLayouts();
    if (!shown) return std::nullopt;
    for (const auto& [uuid, layout] : *shown) {
        if (layout.mode != DisplayMode::tiled) continue;
        for (const PaneNode* tree : layout.panes()) {
            const PaneNode* found = leafNode(containing, *tree);
            if (found == nullptr) continue;
            const PaneLeaf& leaf = found->asLeaf();
            const auto count = static_cast<int64_t>(leaf.windowIDs.size());
            const auto position =
                std::find(leaf.windowIDs.begin(), leaf.windowIDs.end(), containing);
            PaneLocation location;
            location.displayUUID = uuid;
            location.paneID = leaf.id;
            location.index = position - leaf.windowIDs.begin();
            // The stored index may be out of range: with three tabs, 5 becomes 2 and -1 becomes 0.
            // The leaf contains the searched window, so the count is at least one and the bounds
            // are valid.
            location.activeIndex = std::clamp<int64_t>(leaf.activeIndex, 0, count - 1);
            location.zoomedPaneID = layout.zoomedPaneID;
            location.centeredPaneID = layout.centeredPaneID;
            // True only when the floating container is a single leaf and that leaf is the one
            // found. The next field describes the layout's container, even if the window sits in
            // the main tree.
            location.isFloating = layout.floatingPane && layout.floatingPane->isLeaf() &&
                                  layout.floatingPane->id() == leaf.id;
            location.floatingShown = layout.showsFloatingPane();
            return location;
        }
    }
    return std::nullopt;
}

// Null when no leaf holds the window, which locatePane takes as the signal to try the next tree.
const PaneNode* StateReducer::leafNode(uint32_t containing, const PaneNode& in) {
    return in.findLeafContaining(containing);
}

namespace {

/// Edits the shown layout of one display, when the active workspace resolves and the
/// display shows a layout.
template <class Edit>
void editShownLayout(OrvaneState& state, std::string_view displayUUID, Edit edit) {
    if (!StateReducer::resolveWorkspaceIndex(state, state.activeWorkspaceID)) return;
    std::optional<DisplayLayout> layout = state.shownLayout(displayUUID);
    // The edit works on a copy, so returning false leaves the state as it was.
    if (!layout || !edit(*layout)) return;
    state.setShownLayout(layout, displayUUID);
}

}  // namespace

// An empty ID ends the zoom. The ID is not checked against the panes of the layout, and the
// centred pane is left alone.
void StateReducer::setZoomedPane(const std::optional<std::string>& paneID,
                                 std::string_view displayUUID, OrvaneState& in) {
    editShownLayout(in, displayUUID, [&](DisplayLayout& layout) {
        layout.zoomedPaneID = paneID;
        return true;
    });
}

void StateReducer::setCenteredPane(const std::optional<std::string>& paneID,
                                   std::string_view displayUUID, OrvaneState& in) {
    editShownLayout(in, displayUUID, [&](DisplayLayout& layout) {
        layout.centeredPaneID = paneID;
        return true;
    });
}

void StateReducer::setFloatingPutAway(bool putAway, std::string_view displayUUID, OrvaneState& in) {
    editShownLayout(in, displayUUID, [&](DisplayLayout& layout) {
        // Without a floating container there is nothing to put away, so the edit is abandoned and
        // nothing is written.
        if (!layout.floatingPane) return false;
        layout.setFloatingPutAway(putAway);
        return true;
    });
}

}  // namespace orvane

namespace orvane {

// The remaining effects keep their relative order.
StateReducer::Effects StateReducer::withoutFocusEffects(Effects effects) {
    std::erase_if(effects, [](const SideEffect& effect) {
        return std::holds_alternative<effects::FocusWindow>(effect);
    });
    return effects;
}

}  // namespace orvane
