/*
 * Carries pane layouts over when the set of displays changes. If layouts are stored for the new
 * set, one path prunes them and adds the windows that the layouts being left still tile, next to
 * their old tab mates where possible. The other path builds layouts from the previous ones: it
 * keeps those of displays that stay, hands those of vanished displays to new ones by size, and
 * merges what is left onto the largest display. Both take layouts by value or const reference and
 * return new ones, and both filter trees through the same test of what may be tiled.
 */
#include "Reducer/TopologyReconciler.h"

#include <algorithm>
#include <set>

#include "Geometry/LayoutCompaction.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

// Walks the tree depth first, first child before second. Callers rely on this order when they fall
// back to the front leaf or settle a tie.
void collectLeaves(const PaneNode& node, std::vector<TopologyReconciler::Leaf>& into) {
    if (const PaneLeaf* leaf = node.leafIfAny()) {
        into.push_back({leaf->id, leaf->windowIDs, leaf->activeIndex});
        return;
    }
    const PaneSplit& split = node.asSplit();
    collectLeaves(split.firstNode(), into);
    collectLeaves(split.secondNode(), into);
}

// Measured on the full frame, not on the visible part.
double area(const DisplayInfo& display) {
    return display.frame.width * display.frame.height;
}

/// Larger area first; on equal areas the smaller UUID.
bool largerFirst(const DisplayInfo& a, const DisplayInfo& b) {
    const double areaA = area(a);
    const double areaB = area(b);
    if (areaA != areaB) return areaA > areaB;
    return a.uuid < b.uuid;
}

/// The frame moved onto the target's visible area at the same offset, shrunk to fit.
double movedAxis(double origin, double size, double sourceOrigin, double targetOrigin,
                 double targetSize, double& newSize) {
    // The offset is kept, then clamped. With the source at 1920, the target at 0 and 1200 long, an
    // origin of 2720 and a size of 600 first give 800, and then 600, where the far edge just fits.
    double moved = origin - sourceOrigin + targetOrigin;
    newSize = std::min(size, targetSize);
    moved = std::min(moved, targetOrigin + targetSize - newSize);
    // The near edge is clamped last. The size was already cut to the target's, so this cannot push
    // the far edge out again.
    return std::max(moved, targetOrigin);
}

Rect movedFrame(const Rect& frame, const Rect& source, const Rect& target) {
    Rect result;
    // Each call returns the origin and fills in the matching length through its last argument.
    result.x = movedAxis(frame.x, frame.width, source.x, target.x, target.width, result.width);
    result.y = movedAxis(frame.y, frame.height, source.y, target.y, target.height, result.height);
    return result;
}

}  // namespace

// A tree holds at least one leaf, which is why callers take the front of the result without a
// check.
std::vector<TopologyReconciler::Leaf> TopologyReconciler::leaves(const PaneNode& of) {
    std::vector<Leaf> result;
    collectLeaves(of, result);
    return result;
}

// A window missing from the table counts as not tileable, so pruning with this test also clears
// out closed windows.
bool TopologyReconciler::isTileable(uint32_t windowID, const Windows& windows) {
    auto found = windows.find(windowID);
    if (found == windows.end()) return false;
    return !found->second.isFloating && found->second.kind != WindowKind::transient;
}

DisplayLayout TopologyReconciler::emptyLayout(DisplayMode mode) {
    DisplayLayout layout;
    layout.mode = mode;
    return layout;
}

// Drops the windows the test rejects and then repairs the pane IDs that pointed at panes now gone.
// The floating pane and the floating frames are carried over as they were.
DisplayLayout TopologyReconciler::pruned(const DisplayLayout& layout,
                                         const std::function<bool(uint32_t)>& keeps) {
    DisplayLayout result = layout;
    if (result.rootPane) {
        // Walks the IDs of the original layout, because the copy's tree is replaced at each
        // removal.
        for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.rootPane)) {
            if (keeps(windowID)) continue;
            result.rootPane = PaneLayoutEngine::removeWindow(windowID, *result.rootPane);
            // Removing the last window leaves no tree, and another removal would then dereference
            // an empty optional.
            if (!result.rootPane) break;
        }
    }
    const auto names = [&](const std::optional<std::string>& paneID) {
        return paneID && result.rootPane && result.rootPane->findLeaf(*paneID) != nullptr;
    };
    if (!names(result.zoomedPaneID)) result.zoomedPaneID.reset();
    if (!names(result.centeredPaneID)) result.centeredPaneID.reset();
    // Zoom and centring simply end with their pane, but the active pane passes to the first leaf
    // as long as a tree remains. A layout that had no active pane is not given one.
    if (result.activePaneID) {
        if (!result.rootPane) {
            result.activePaneID.reset();
        } else if (!names(result.activePaneID)) {
            result.activePaneID = leaves(*result.rootPane).front().id;
        }
    }
    return result;
}

// Takes the first display marked as main, otherwise the first in the list; only an empty list
// gives nothing.
std::optional<DisplayInfo> TopologyReconciler::mainDisplay(const std::vector<DisplayInfo>& of) {
    for (const DisplayInfo& display : of) {
        if (display.isMain) return display;
    }
    if (of.empty()) return std::nullopt;
    return of.front();
}

// Selects the tab that was shown before an insertion, finding it by window ID because its index
// may have shifted. If 20 was shown in 10, 20, 30 and a window goes in at index 1, then 20 is now
// at index 2. When the old index, the pane or the window cannot be found, the tree comes back
// unchanged.
PaneNode TopologyReconciler::keepingActive(const Leaf& leaf, const PaneNode& in) {
    if (leaf.activeIndex < 0 || leaf.activeIndex >= static_cast<int64_t>(leaf.windowIDs.size()))
        return in;
    const uint32_t shown = leaf.windowIDs[static_cast<std::size_t>(leaf.activeIndex)];
    const PaneNode* found = in.findLeaf(leaf.id);
    if (!found) return in;
    const std::vector<uint32_t>& windowIDs = found->asLeaf().windowIDs;
    auto position = std::find(windowIDs.begin(), windowIDs.end(), shown);
    if (position == windowIDs.end()) return in;
    return PaneLayoutEngine::selectTab(in, leaf.id, position - windowIDs.begin());
}

DisplayLayouts TopologyReconciler::fillMissing(DisplayLayouts layouts,
                                               const std::vector<DisplayInfo>& displays,
                                               const DisplayLayouts& previous) {
    // One tiled layout among the previous ones is enough to make new displays tiled; with none
    // they start floating. Displays that already have a layout are not touched.
    const bool anyTiled = std::any_of(previous.begin(), previous.end(), [](const auto& entry) {
        return entry.second.mode == DisplayMode::tiled;
    });
    const DisplayMode mode = anyTiled ? DisplayMode::tiled : DisplayMode::floating;
    for (const DisplayInfo& display : displays) {
        if (!layouts.contains(display.uuid)) layouts.emplace(display.uuid, emptyLayout(mode));
    }
    return layouts;
}

// Tells whether stored layouts still fit the windows at hand: they do if they hold at least half
// of the tileable windows in the layouts being left.
bool TopologyReconciler::stillDescribes(const DisplayLayouts& stored,
                                        const DisplayLayouts& comingFrom, const Windows& windows) {
    std::set<uint32_t> live;
    for (const auto& [uuid, layout] : comingFrom) {
        if (!layout.rootPane) continue;
        for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.rootPane)) {
            if (isTileable(windowID, windows)) live.insert(windowID);
        }
    }
    // With nothing tiled to compare, the stored layouts are accepted.
    if (live.empty()) return true;
    std::set<uint32_t> storedIDs;
    for (const auto& [uuid, layout] : stored) {
        if (!layout.rootPane) continue;
        for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.rootPane))
            storedIDs.insert(windowID);
    }
    const auto shared = std::count_if(live.begin(), live.end(),
                                      [&](uint32_t id) { return storedIDs.contains(id); });
    // Doubling avoids the rounding of a division: 2 of 4 windows pass, while 2 of 5 fail because 4
    // is less than 5.
    return 2 * static_cast<std::size_t>(shared) >= live.size();
}

// Places one window, preferring the leaf that shares the most windows with the joining list,
// whichever display it is on. Only without such a leaf does the home display count. With neither,
// the layouts stay as they are.
void TopologyReconciler::insert(uint32_t windowID, const std::vector<uint32_t>& joining,
                                const std::optional<std::string>& homeDisplay,
                                DisplayLayouts& into) {
    const std::set<uint32_t> mates(joining.begin(), joining.end());
    struct Candidate {
        std::string uuid;
        Leaf leaf;
        int64_t shared = 0;
    };
    std::optional<Candidate> best;
    // The map is ordered by UUID and leaves come in tree order, so the first of equal
    // counts is the one to keep.
    for (const auto& [uuid, layout] : into) {
        if (!layout.rootPane) continue;
        for (Leaf& leaf : leaves(*layout.rootPane)) {
            const auto shared = static_cast<int64_t>(
                std::count_if(leaf.windowIDs.begin(), leaf.windowIDs.end(),
                              [&](uint32_t id) { return mates.contains(id); }));
            if (shared <= 0) continue;
            // The strict comparison keeps the earlier leaf when counts are equal.
            if (!best || shared > best->shared) best = Candidate{uuid, std::move(leaf), shared};
        }
    }
    if (best) {
        // The window goes right behind its last mate: in a leaf of 5, 7 and 9 with mates 5 and 7
        // the index is 2, between 7 and 9.
        int64_t index = 0;
        for (std::size_t i = 0; i < best->leaf.windowIDs.size(); ++i) {
            if (mates.contains(best->leaf.windowIDs[i])) index = static_cast<int64_t>(i) + 1;
        }
        DisplayLayout& layout = into.at(best->uuid);
        const PaneNode tree =
            PaneLayoutEngine::moveTab(*layout.rootPane, windowID, best->leaf.id, index);
        // The newcomer must not take over the pane, so the tab that was shown before is selected
        // again.
        layout.rootPane = keepingActive(best->leaf, tree);
        return;
    }
    if (!homeDisplay) return;
    // Works on a copy that is stored at the end, which also covers a home display that has no
    // layout yet.
    DisplayLayout layout =
        into.contains(*homeDisplay) ? into.at(*homeDisplay) : emptyLayout(DisplayMode::tiled);
    if (layout.rootPane) {
        const PaneNode* target =
            layout.activePaneID ? layout.rootPane->findLeaf(*layout.activePaneID) : nullptr;
        // The leaf is copied before the insertion so that its shown tab can be restored. An active
        // pane ID that names no leaf falls back to the first one.
        const Leaf remembered = target ? Leaf{target->asLeaf().id, target->asLeaf().windowIDs,
                                              target->asLeaf().activeIndex}
                                       : leaves(*layout.rootPane).front();
        const PaneNode tree =
            PaneLayoutEngine::moveTab(*layout.rootPane, windowID, remembered.id, std::nullopt);
        layout.rootPane = keepingActive(remembered, tree);
    } else {
        // With no tree to join, the window starts one, and the layout becomes tiled even if it was
        // floating.
        layout.mode = DisplayMode::tiled;
        PaneNode leaf = PaneNode::leaf(makeUUID(), {windowID}, 0);
        // The ID has to be read before the leaf is moved into the layout on the next line.
        layout.activePaneID = leaf.id();
        layout.rootPane = std::move(leaf);
    }
    into.insert_or_assign(*homeDisplay, std::move(layout));
}

// Stored layouts have priority: a window they already tile stays where they put it, and the
// previous layouts only supply windows they lack.
DisplayLayouts TopologyReconciler::reconcile(const DisplayLayouts& stored,
                                             const DisplayLayouts& previous, const Windows& windows,
                                             const std::vector<DisplayInfo>& displays) {
    const auto tileable = [&](uint32_t id) { return isTileable(id, windows); };
    DisplayLayouts result;
    for (const auto& [uuid, layout] : stored) result.emplace(uuid, pruned(layout, tileable));

    std::set<uint32_t> present;
    // Kept apart from the tiled windows on purpose. A window held only by a stored floating pane
    // does not count as present, so it can still be brought into a tree.
    std::set<uint32_t> contained;
    for (const auto& [uuid, layout] : result) {
        if (layout.floatingPane) {
            for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.floatingPane))
                contained.insert(windowID);
        }
        if (!layout.rootPane) continue;
        for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.rootPane))
            present.insert(windowID);
    }
    // A window the layouts being left tile has left the container these layouts remember it in:
    // one display set holds a window in one leaf.
    const auto leaveContainers = [&](uint32_t windowID) {
        for (auto& [uuid, layout] : result) {
            if (!layout.floatingPane) continue;
            layout.floatingPane = PaneLayoutEngine::removeWindow(windowID, *layout.floatingPane);
            // The put-away mark describes the floating pane, so it goes when the pane's last
            // window does.
            if (!layout.floatingPane) layout.floatingAway.reset();
        }
    };
    std::set<std::string> connected;
    for (const DisplayInfo& display : displays) connected.insert(display.uuid);
    const std::optional<DisplayInfo> main = mainDisplay(displays);

    for (const auto& [uuid, layout] : previous) {
        if (!layout.rootPane) continue;
        for (const Leaf& leaf : leaves(*layout.rootPane)) {
            for (uint32_t windowID : leaf.windowIDs) {
                if (!tileable(windowID) || present.contains(windowID)) continue;
                std::optional<std::string> home;
                // A window stays on its display if that is still connected and otherwise goes to
                // the main one. With no displays at all there is no home.
                if (connected.contains(uuid)) {
                    home = uuid;
                } else if (main) {
                    home = main->uuid;
                }
                std::vector<uint32_t> mates;
                // Windows placed earlier in this loop count as mates too. If leaf 1, 2, 3 is
                // unknown to the stored layouts and has a home, 1 goes there, 2 follows 1, and 3
                // follows 2, so the group stays together in order.
                for (uint32_t other : leaf.windowIDs) {
                    if (other != windowID && present.contains(other)) mates.push_back(other);
                }
                insert(windowID, mates, home, result);
                present.insert(windowID);
                if (contained.contains(windowID) && (home || !mates.empty()))
                    leaveContainers(windowID);
            }
        }
    }
    return result;
}

// Derives layouts for a display set from those of the set being left, without consulting any
// stored for it.
DisplayLayouts TopologyReconciler::fold(const DisplayLayouts& previous,
                                        const std::vector<DisplayInfo>& from,
                                        const std::vector<DisplayInfo>& onto,
                                        const Windows& windows) {
    const auto tileable = [&](uint32_t id) { return isTileable(id, windows); };
    DisplayLayouts result;
    std::set<std::string> oldUUIDs;
    std::set<std::string> newUUIDs;
    for (const DisplayInfo& display : from) oldUUIDs.insert(display.uuid);
    for (const DisplayInfo& display : onto) newUUIDs.insert(display.uuid);

    // A display in both sets keeps its own layout, less the windows that can no longer be tiled.
    for (const DisplayInfo& display : onto) {
        auto found = previous.find(display.uuid);
        if (found != previous.end() && !result.contains(display.uuid)) {
            result.emplace(display.uuid, pruned(found->second, tileable));
        }
    }

    std::vector<DisplayInfo> vanished;
    std::vector<DisplayInfo> added;
    for (const DisplayInfo& display : from) {
        if (!newUUIDs.contains(display.uuid)) vanished.push_back(display);
    }
    for (const DisplayInfo& display : onto) {
        if (!oldUUIDs.contains(display.uuid)) added.push_back(display);
    }
    // Both lists are sorted the same way so that the largest vanished display is matched with the
    // largest new one, the next with the next, and so on.
    std::stable_sort(vanished.begin(), vanished.end(), largerFirst);
    std::stable_sort(added.begin(), added.end(), largerFirst);

    const std::size_t paired = std::min(vanished.size(), added.size());
    for (std::size_t i = 0; i < paired; ++i) {
        // The layout moves to the new display's UUID as a whole. A vanished display without a
        // layout passes nothing on, and its partner is filled in at the end.
        auto found = previous.find(vanished[i].uuid);
        if (found != previous.end())
            result.insert_or_assign(added[i].uuid, pruned(found->second, tileable));
    }

    // Reached only when more displays vanished than came. With two gone and one new, the larger
    // one is paired above and the smaller one is merged here.
    if (vanished.size() > added.size() && !onto.empty()) {
        std::vector<DisplayInfo> bySize = onto;
        std::stable_sort(bySize.begin(), bySize.end(), largerFirst);
        // The largest of the whole new set, which may be a display that stayed or one that has
        // just inherited a layout.
        const DisplayInfo& target = bySize.front();

        std::vector<std::pair<DisplayInfo, DisplayLayout>> leftovers;
        for (std::size_t i = added.size(); i < vanished.size(); ++i) {
            auto found = previous.find(vanished[i].uuid);
            if (found != previous.end())
                leftovers.emplace_back(vanished[i], pruned(found->second, tileable));
        }

        auto existing = result.find(target.uuid);
        DisplayLayout targetLayout =
            existing != result.end() ? existing->second : emptyLayout(DisplayMode::floating);

        // These entries point into the leftovers and the target layout, so the leftovers must not
        // grow while the pointers are in use.
        std::vector<std::pair<DisplayInfo, const DisplayLayout*>> candidates;
        for (const auto& [display, layout] : leftovers) candidates.emplace_back(display, &layout);
        candidates.emplace_back(target, &targetLayout);
        std::vector<std::pair<DisplayInfo, const DisplayLayout*>> tiledOnes;
        for (const auto& candidate : candidates) {
            // Floating layouts and empty trees have no panes to merge. The target's own tree takes
            // part on the same terms as the others.
            if (candidate.second->mode == DisplayMode::tiled && candidate.second->rootPane)
                tiledOnes.push_back(candidate);
        }
        // Sorted again because the target was appended last; its place among the sources follows
        // from its size.
        std::stable_sort(tiledOnes.begin(), tiledOnes.end(), [](const auto& a, const auto& b) {
            return largerFirst(a.first, b.first);
        });
        std::vector<LayoutCompaction::Source> sources;
        for (const auto& [display, layout] : tiledOnes) {
            sources.push_back({*layout->rootPane, display, layout->activePaneID});
        }

        if (std::optional<LayoutCompaction::Compacted> compacted =
                LayoutCompaction::compact(sources, target)) {
            targetLayout.mode = DisplayMode::tiled;
            targetLayout.rootPane = std::move(compacted->root);
            targetLayout.activePaneID = std::move(compacted->activePaneID);
            // Zoom and centring referred to the tree that has just been replaced.
            targetLayout.zoomedPaneID.reset();
            targetLayout.centeredPaneID.reset();
        } else if (std::any_of(leftovers.begin(), leftovers.end(), [](const auto& pair) {
                       return pair.second.mode == DisplayMode::tiled;
                   })) {
            // Even when no merged tree results, the target turns tiled if a folded display was, so
            // the mode is not lost with the display.
            targetLayout.mode = DisplayMode::tiled;
        }

        for (const auto& [display, layout] : leftovers) {
            // Floating frames follow their windows onto the target, measured between visible
            // areas. Windows no longer in the table are skipped, and a frame the target already
            // had for the same window is overwritten.
            for (const auto& [windowID, frame] : layout.floatingFrames) {
                if (!windows.contains(windowID)) continue;
                targetLayout.floatingFrames[windowID] =
                    movedFrame(frame, display.visibleFrame, target.visibleFrame);
            }
        }
        result.insert_or_assign(target.uuid, std::move(targetLayout));
    }

    // Covers what got no layout above, such as the smaller new displays when more came than
    // vanished.
    return fillMissing(std::move(result), onto, previous);
}

}  // namespace orvane
