/*
 * Gathers the window IDs found in the trees of tiled-mode layouts into one ordered set, so a
 * window present in two layouts counts once. Both scopes share the same filter; only the choice of
 * layouts differs.
 */
#include "Geometry/TrackedWindows.h"

#include <optional>
#include <string>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane {

std::set<uint32_t> tiledTrackedWindowIDs(const OrvaneState& in, bool activeWorkspaceOnly) {
    std::set<uint32_t> result;
    auto collect = [&](const DisplayLayout& layout) {
        if (layout.mode != DisplayMode::tiled) return;
        for (const PaneNode* tree : layout.panes()) {
            for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*tree)) result.insert(windowID);
        }
    };
    if (activeWorkspaceOnly) {
        if (const std::optional<DisplayLayouts> shown = in.shownLayouts()) {
            for (const auto& [uuid, layout] : *shown) collect(layout);
        }
        return result;
    }
    const std::string key = in.currentTopology().rawValue;
    for (const Workspace& workspace : in.workspaces) {
        // A workspace without layouts for the current topology adds nothing, and those it has for
        // other topologies are ignored.
        auto layouts = workspace.layoutsByTopology.find(key);
        if (layouts == workspace.layoutsByTopology.end()) continue;
        for (const auto& [uuid, layout] : layouts->second) collect(layout);
    }
    return result;
}

}  // namespace orvane
