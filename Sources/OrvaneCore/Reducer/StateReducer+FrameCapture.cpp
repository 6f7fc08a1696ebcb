/*
 * Saves the present frames of windows outside the tiled trees into each workspace's layouts for
 * the current display topology, so they are kept per arrangement of displays. It then drops the
 * frames of windows that no longer exist, under every topology and not just the current one.
 */
#include <set>

#include "Reducer/StateReducer.h"

namespace orvane {

void StateReducer::captureCurrentFramesIntoTopology(OrvaneState& state) {
    const std::string key = TopologyKey::from(state.displays).rawValue;
    if (key.empty()) return;
    for (Workspace& workspace : state.workspaces) {
        DisplayLayouts layouts;
        if (auto found = workspace.layoutsByTopology.find(key);
            found != workspace.layoutsByTopology.end()) {
            layouts = found->second;
        }
        // Only root panes are read, over all displays: a window tiled on one display is skipped
        // everywhere, but one in a floating container still gets its frame saved.
        std::set<uint32_t> treeWindows;
        for (const auto& [uuid, layout] : layouts) {
            if (!layout.rootPane) continue;
            for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*layout.rootPane))
                treeWindows.insert(windowID);
        }
        for (const auto& [id, record] : state.windows) {
            if (record.workspaceID != workspace.id || treeWindows.contains(id)) continue;
            if (record.kind == WindowKind::transient) continue;
            auto [slot, created] = layouts.try_emplace(record.displayUUID);
            // Only a display without a layout so far starts in floating mode; an existing layout
            // keeps its mode.
            if (created) slot->second.mode = DisplayMode::floating;
            slot->second.floatingFrames[id] = record.frame;
        }
        workspace.layoutsByTopology.insert_or_assign(key, std::move(layouts));

        for (auto& [anyKey, anyLayouts] : workspace.layoutsByTopology) {
            for (auto& [uuid, layout] : anyLayouts) {
                bool stale = false;
                for (const auto& [windowID, frame] : layout.floatingFrames) {
                    if (!state.windows.contains(windowID)) {
                        stale = true;
                        break;
                    }
                }
                if (!stale) continue;
                std::erase_if(layout.floatingFrames, [&](const auto& entry) {
                    return !state.windows.contains(entry.first);
                });
            }
        }
    }
}

}  // namespace orvane
