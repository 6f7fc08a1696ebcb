/*
 * Remembers where closed windows sat and puts later windows of the same app back there. Recording,
 * restoring, expecting and cancelling all work on one list of slots in the state, in which newer
 * entries come first. Closing windows add slots that hold the pane, the tab index and, for a pane
 * that vanished, a neighbour to rebuild it beside. Restoring matches untracked windows to slots
 * and uses up each slot it fills. An expected tab is a slot made in advance, and it is preferred
 * over the others when a window of that app is restored.
 */
#include <algorithm>
#include <tuple>
#include <utility>

#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

// Applied when closed windows are recorded; as newer slots lead the list, the oldest ones fall off
// the end.
constexpr std::size_t maximumClosedSlots = 40;

// What is needed to rebuild a vanished pane: whom to split, on which side, and at what ratio.
struct Neighbour {
    std::string paneID;
    SplitEdge edge;
    double ratio;
};

// Follows second children down to a leaf. The reference points into the given tree and is valid
// only as long as that tree is.
const std::string& lastLeafID(const PaneNode& in) {
    const PaneNode* node = &in;
    while (const PaneSplit* split = node->splitIfAny()) node = &split->secondNode();
    return node->id();
}

bool isLeafWithID(const PaneNode& node, std::string_view id) {
    return node.isLeaf() && node.id() == id;
}

/// The pane next to the leaf, the side of it on which the leaf sits and the ratio of the
/// split that joins them.
std::optional<Neighbour> neighbour(std::string_view paneID, const PaneNode& in) {
    // Example: in a horizontal split of ratio 0.3 with leaf A first and a split of B and C second,
    // A's neighbour is B, with edge left and ratio 0.3. A tree that is a single leaf has no
    // neighbour to offer.
    const PaneSplit* split = in.splitIfAny();
    if (split == nullptr) return std::nullopt;
    const bool horizontal = split->axis == SplitAxis::horizontal;
    if (isLeafWithID(split->firstNode(), paneID)) {
        return Neighbour{StateReducer::firstLeafID(split->secondNode()),
                         horizontal ? SplitEdge::left : SplitEdge::top, split->ratio};
    }
    if (isLeafWithID(split->secondNode(), paneID)) {
        // The leaf comes second here, so the nearest pane in tree order is the last leaf of the
        // first subtree.
        return Neighbour{lastLeafID(split->firstNode()),
                         horizontal ? SplitEdge::right : SplitEdge::bottom, split->ratio};
    }
    if (auto found = neighbour(paneID, split->firstNode())) return found;
    return neighbour(paneID, split->secondNode());
}

/// The split one of whose children is the leaf.
std::optional<std::string> parentSplitID(std::string_view paneID, const PaneNode& in) {
    // After a pane has been rebuilt, this finds the split that joins it to its sibling, so the
    // remembered ratio is applied there and other splits keep theirs.
    const PaneSplit* split = in.splitIfAny();
    if (split == nullptr) return std::nullopt;
    if (isLeafWithID(split->firstNode(), paneID) || isLeafWithID(split->secondNode(), paneID))
        return split->id;
    if (auto found = parentSplitID(paneID, split->firstNode())) return found;
    return parentSplitID(paneID, split->secondNode());
}

/// The tree with the window in the slot's pane, or in that pane rebuilt beside its
/// neighbour; with the identifier of the pane that holds the window.
std::optional<std::pair<PaneNode, std::string>> place(uint32_t windowID, const ClosedTabSlot& slot,
                                                      const PaneNode& in) {
    if (const PaneNode* pane = in.findLeaf(slot.paneID)) {
        const auto count = static_cast<int64_t>(pane->asLeaf().windowIDs.size());
        // The pane may have lost tabs since the slot was made: index 5 in a pane of two tabs
        // becomes 2, the end of the row.
        const int64_t index = std::min(slot.index, count);
        PaneNode tree = PaneLayoutEngine::moveTab(in, windowID, slot.paneID, index);
        tree = PaneLayoutEngine::selectTab(tree, slot.paneID, index);
        return std::pair{std::move(tree), slot.paneID};
    }
    // With the pane gone, the slot is usable only if it learned a neighbour and that neighbour
    // still exists as a leaf. Otherwise nothing is placed.
    if (!slot.neighbourPaneID || !slot.edge || in.findLeaf(*slot.neighbourPaneID) == nullptr)
        return std::nullopt;
    // The rebuilt pane takes its old identifier again, so other slots that name the same pane find
    // it directly from then on.
    std::optional<PaneNode> tree =
        PaneLayoutEngine::splitPane(in, *slot.neighbourPaneID, slot.paneID, windowID, *slot.edge);
    if (!tree) return std::nullopt;
    if (slot.ratio) {
        if (auto split = parentSplitID(slot.paneID, *tree)) {
            tree = PaneLayoutEngine::resizeSplit(*tree, *split, *slot.ratio);
        }
    }
    return std::pair{std::move(*tree), slot.paneID};
}

/// The slots one layout's tree yields for the closed windows it holds, in ascending window
/// number; tabs of one pane that close together all learn the pane's neighbour.
void recordLayout(const std::set<uint32_t>& closed, const OrvaneState& in,
                  const std::string& workspaceID, const std::string& topologyKey,
                  const std::string& displayUUID, const PaneNode& root,
                  std::vector<ClosedTabSlot>& slots) {
    std::vector<ClosedTabSlot> made;
    // A working copy that shrinks with each closed window. Indexes and neighbours are therefore
    // measured against the tabs and panes left at that moment.
    PaneNode tree = root;
    for (uint32_t windowID : closed) {
        const WindowRecord* record = in.window(windowID);
        // The app and title come from the window's record, so slots must be recorded while the
        // state still has the records of the closed windows.
        if (record == nullptr) continue;
        const std::optional<std::string> paneID = StateReducer::findPaneID(windowID, tree);
        if (!paneID) continue;
        const PaneNode* pane = tree.findLeaf(*paneID);
        if (pane == nullptr) continue;
        const std::vector<uint32_t>& tabs = pane->asLeaf().windowIDs;
        const auto index =
            static_cast<int64_t>(std::find(tabs.begin(), tabs.end(), windowID) - tabs.begin());

        ClosedTabSlot slot{record->bundleID, record->title, workspaceID, topologyKey,
                           displayUUID,      *paneID,       index,       std::nullopt,
                           std::nullopt,     std::nullopt,  std::nullopt};
        // Only the last remaining tab takes the pane with it. If tabs 5 and 6 both close, 5 is
        // recorded at index 0 without a neighbour; then 6 is alone, finds the neighbour, and the
        // slot of 5 is completed from it.
        if (tabs.size() == 1) {
            if (std::optional<Neighbour> next = neighbour(*paneID, tree)) {
                slot.neighbourPaneID = next->paneID;
                slot.edge = next->edge;
                slot.ratio = next->ratio;
                for (ClosedTabSlot& earlier : made) {
                    if (earlier.paneID == slot.paneID && !earlier.neighbourPaneID)
                        earlier = earlier.withNeighbour(slot);
                }
            }
        }
        made.push_back(std::move(slot));
        // Must follow the uses of the pane and its tab list, since both refer into the tree that
        // is replaced here.
        std::optional<PaneNode> rest = PaneLayoutEngine::removeWindow(windowID, tree);
        // An empty tree cannot hold any of the closed windows still to come.
        if (!rest) break;
        tree = std::move(*rest);
    }
    slots.insert(slots.end(), made.begin(), made.end());
}

}  // namespace

// Collects slots from the tiled trees of the layouts visited, then merges them into the stored
// list. If none of the closed windows is found, the list stays as it was.
void StateReducer::recordClosedSlots(const std::set<uint32_t>& closed, OrvaneState& in) {
    if (closed.empty()) return;
    std::vector<ClosedTabSlot> slots;
    std::as_const(in).forEachLayout([&](const Workspace& workspace, const std::string& topologyKey,
                                        const std::string& displayUUID,
                                        const DisplayLayout& layout) {
        if (layout.rootPane)
            recordLayout(closed, in, workspace.id, topologyKey, displayUUID, *layout.rootPane,
                         slots);
    });
    if (slots.empty()) return;

    const std::vector<ClosedTabSlot>& existing = in.closedTabSlots();
    // New slots go in front. The filter below keeps the first of several equals, so a new slot
    // replaces an older one for the same app, workspace and pane, and the list stays newest first.
    slots.insert(slots.end(), existing.begin(), existing.end());
    std::vector<ClosedTabSlot> kept;
    for (ClosedTabSlot& slot : slots) {
        const bool replaced =
            std::any_of(kept.begin(), kept.end(), [&](const ClosedTabSlot& newer) {
                return std::tie(newer.bundleID, newer.workspaceID, newer.paneID) ==
                       std::tie(slot.bundleID, slot.workspaceID, slot.paneID);
            });
        if (replaced) continue;
        kept.push_back(std::move(slot));
        if (kept.size() == maximumClosedSlots) break;
    }
    in.setClosedTabSlots(std::move(kept));
}

// Places windows that are in the state but not yet tracked, and reports which were placed and
// which ones they displaced as the shown tab. The state is edited in place; a window without a
// usable slot is left alone.
StateReducer::RestoredSlots StateReducer::restoreClosedSlots(OrvaneState& state) {
    RestoredSlots result;
    if (state.closedTabSlots().empty() || !resolveWorkspaceIndex(state, state.activeWorkspaceID))
        return result;
    const std::string key = state.currentTopology().rawValue;
    const std::set<uint32_t> tracked = tiledTrackedWindowIDs(state, true);

    std::vector<uint32_t> candidates;
    for (const auto& [windowID, record] : state.windows) {
        // Only windows whose workspace is the one shown on their display qualify, as the slots are
        // filled into shown layouts.
        if (record.pinnedAllWorkspaces ||
            record.workspaceID != state.shownWorkspaceID(record.displayUUID))
            continue;
        if (tracked.count(windowID) > 0 || !record.isDocument() || record.isMinimized()) continue;
        candidates.push_back(windowID);
    }

    for (uint32_t windowID : candidates) {
        const WindowRecord& record = std::as_const(state.windows).at(windowID);
        // Read again for each window, because an earlier placement has removed its slot and one
        // slot must not serve two windows.
        std::vector<ClosedTabSlot> slots = state.closedTabSlots();
        std::vector<std::size_t> matching;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const ClosedTabSlot& slot = slots[i];
            if (slot.bundleID == record.bundleID && slot.workspaceID == record.workspaceID &&
                slot.topologyKey == key) {
                matching.push_back(i);
            }
        }
        if (matching.empty()) continue;
        // An expected slot wins, then one with the same title, then the first match, which is the
        // newest. If slots 1, 4 and 6 match, none is expected and only 4 has the title, 4 is
        // taken; without a title match it is 1. An unset expected flag does not equal true.
        auto chosenAt = std::find_if(matching.begin(), matching.end(),
                                     [&](std::size_t i) { return slots[i].expected == true; });
        if (chosenAt == matching.end()) {
            chosenAt = std::find_if(matching.begin(), matching.end(),
                                    [&](std::size_t i) { return slots[i].title == record.title; });
        }
        const std::size_t chosen = chosenAt == matching.end() ? matching.front() : *chosenAt;
        const ClosedTabSlot slot = slots[chosen];

        const DisplayLayouts shown = state.activeLayouts();
        auto found = shown.find(slot.displayUUID);
        // Skipping here keeps the slot in the list, so it can still be used once the display is
        // shown with a layout that is not floating.
        if (found == shown.end() || found->second.mode == DisplayMode::floating) continue;
        DisplayLayout layout = found->second;

        std::optional<uint32_t> displaced;
        bool placed = false;
        // The floating pane is tried first, and only if it is itself the slot's pane; a slot that
        // names a pane elsewhere falls through to the tiled tree.
        if (layout.floatingPane && isLeafWithID(*layout.floatingPane, slot.paneID)) {
            if (auto into = place(windowID, slot, *layout.floatingPane)) {
                // The shown window has to be read before the tree is overwritten, since the new
                // tab becomes the active one.
                displaced = layout.floatingPane->shownWindowID();
                layout.floatingPane = std::move(into->first);
                layout.centeredPaneID.reset();
                layout.floatingAway.reset();
                placed = true;
            }
        }
        if (!placed && layout.rootPane) {
            if (auto into = place(windowID, slot, *layout.rootPane)) {
                displaced = findActiveWindow(*layout.rootPane, slot.paneID);
                layout.rootPane = std::move(into->first);
                layout.activePaneID = std::move(into->second);
                placed = true;
            }
        }
        if (!placed) continue;

        state.setShownLayout(layout, slot.displayUUID);
        WindowRecord& placedRecord = state.windows.at(windowID);
        // The slot may belong to another display than the one the window opened on, so the record
        // must follow the layout.
        placedRecord.displayUUID = slot.displayUUID;
        placedRecord.isFloating = false;
        // The chosen index still fits, as this copy of the list has not changed since it was
        // matched.
        slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(chosen));
        state.setClosedTabSlots(std::move(slots));
        if (displaced) result.displaced.insert(*displaced);
        result.placed.insert(windowID);
    }
    // A window placed earlier in this run can be covered by a later one in the same pane. It then
    // counts as placed, not as displaced.
    for (uint32_t windowID : result.placed) result.displaced.erase(windowID);
    return result;
}

}  // namespace orvane

namespace orvane {

namespace {

bool isExpectedSlotOf(const ClosedTabSlot& slot, std::string_view bundleID) {
    return slot.expected == true && slot.bundleID == bundleID;
}

}  // namespace

// Reserves the place after the active tab of the target's pane for the app's next window. The pane
// is looked up under the current topology, on the target's own workspace and display; if any step
// finds nothing, the result is the same window-not-found failure and the list is unchanged.
ReduceResult StateReducer::reduceExpectTab(const OrvaneState& state,
                                           const commands::ExpectTab& command) {
    const auto& [bundleID, targetWindowID] = command;
    const Failure notFound{StateError{stateErrors::WindowNotFound{targetWindowID}}};
    const WindowRecord* target = state.window(targetWindowID);
    if (target == nullptr) return notFound;
    const std::optional<int64_t> index = resolveWorkspaceIndex(state, target->workspaceID);
    if (!index) return notFound;
    const std::string key = state.currentTopology().rawValue;
    const Workspace& workspace = state.workspaces[static_cast<std::size_t>(*index)];
    auto layouts = workspace.layoutsByTopology.find(key);
    if (layouts == workspace.layoutsByTopology.end()) return notFound;
    auto layout = layouts->second.find(target->displayUUID);
    if (layout == layouts->second.end()) return notFound;
    const std::optional<std::string> paneID = layout->second.paneID(targetWindowID);
    const PaneNode* pane = paneID ? layout->second.leaf(*paneID) : nullptr;
    if (pane == nullptr) return notFound;

    // Right after the active tab; the stored index may be anything, so no "+ 1" overflows.
    const PaneLeaf& leaf = pane->asLeaf();
    const auto count = static_cast<int64_t>(leaf.windowIDs.size());
    // With three tabs, active index 1 gives 2, active index 2 gives 3, which is the end, and a
    // stray 9 also gives 3.
    const int64_t position = leaf.activeIndex < count ? leaf.activeIndex + 1 : count;
    // Neighbour, edge and ratio stay empty, so this slot works only while the pane itself exists.
    ClosedTabSlot slot{std::string(bundleID),
                       "",
                       target->workspaceID,
                       key,
                       target->displayUUID,
                       *paneID,
                       position,
                       std::nullopt,
                       std::nullopt,
                       std::nullopt,
                       true};

    std::vector<ClosedTabSlot> slots{std::move(slot)};
    // Dropping the app's earlier expected slot leaves one expectation per app, the latest. Slots
    // from closed windows are kept.
    for (const ClosedTabSlot& existing : state.closedTabSlots()) {
        if (!isExpectedSlotOf(existing, bundleID)) slots.push_back(existing);
    }
    OrvaneState next = state;
    next.setClosedTabSlots(std::move(slots));
    return Reduction{std::move(next), {}};
}

// Withdraws only the app's expected slot; its slots from closed windows stay. It also succeeds
// when there was nothing to cancel.
ReduceResult StateReducer::reduceCancelExpectedTab(const OrvaneState& state,
                                                   const commands::CancelExpectedTab& command) {
    const auto& [bundleID] = command;
    OrvaneState next = state;
    std::vector<ClosedTabSlot> slots = next.closedTabSlots();
    std::erase_if(slots,
                  [&](const ClosedTabSlot& slot) { return isExpectedSlotOf(slot, bundleID); });
    next.setClosedTabSlots(std::move(slots));
    return Reduction{std::move(next), {}};
}

}  // namespace orvane
