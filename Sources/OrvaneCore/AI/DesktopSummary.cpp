/*
 * Builds a read-only snapshot of the desktop from the state in one pass over the workspaces. For
 * each workspace it takes the layouts stored for the current set of displays and walks their pane
 * trees, sending splits to one global list and leaves to their display. Windows met in leaves are
 * remembered, so that the workspace's remaining windows can be listed separately afterwards.
 */
#include "AI/DesktopSummary.h"

#include <set>

#include "Codec/JSONCodec.h"

namespace orvane {

namespace {

DesktopSummary::Window summarised(const WindowRecord& record) {
    return {record.id, record.appName, record.bundleID, record.title, record.isMinimized()};
}

/// Pre-order: a split before anything inside it, its first side before its second.
template <class Visit>
void walk(const PaneNode& node, const Visit& visit) {
    visit(node);
    if (const auto* split = node.splitIfAny()) {
        walk(split->firstNode(), visit);
        walk(split->secondNode(), visit);
    }
}

}  // namespace

DesktopSummary::DesktopSummary(const OrvaneState& state)
    : activeWorkspaceID(state.activeWorkspaceID),
      appPins(state.appWorkspacePins()),
      voiceWords(state.voiceWords()),
      pinnedDisplayUUIDs(state.pinnedDisplayUUIDs.begin(), state.pinnedDisplayUUIDs.end()) {
    const std::string topology = TopologyKey::from(state.displays).rawValue;
    // Static so that the reference chosen below stays valid, and so that both branches are lvalues
    // and no layout map is copied.
    static const DisplayLayouts noLayouts;
    for (const auto& workspace : state.workspaces) {
        auto current = workspace.layoutsByTopology.find(topology);
        const DisplayLayouts& layouts =
            current == workspace.layoutsByTopology.end() ? noLayouts : current->second;
        // Starts afresh for each workspace, so a window shown in another workspace's container
        // does not count as seen here.
        std::set<uint32_t> seen;
        Workspace summary{
            workspace.id, workspace.name, workspace.id == state.activeWorkspaceID, {}, {}};
        // Every current display is reported, even one without a layout: it appears as floating,
        // with no containers and no zoomed pane.
        for (const auto& display : state.displays) {
            auto found = layouts.find(display.uuid);
            const DisplayLayout* layout = found == layouts.end() ? nullptr : &found->second;
            Display shown{display.uuid,
                          display.name,
                          layout && layout->mode == DisplayMode::tiled ? "tiled" : "floating",
                          {},
                          layout ? layout->zoomedPaneID : std::nullopt};
            if (layout && layout->rootPane) {
                walk(*layout->rootPane, [&](const PaneNode& node) {
                    if (const auto* split = node.splitIfAny()) {
                        splits.push_back(
                            {split->id,
                             split->axis == SplitAxis::vertical ? "vertical" : "horizontal",
                             split->ratio, display.uuid, workspace.id});
                        // Leaves only the visitor; walk() still goes on into both sides of the
                        // split.
                        return;
                    }
                    const PaneLeaf& leaf = node.asLeaf();
                    Container container{leaf.id, {}, leaf.activeIndex};
                    for (uint32_t windowID : leaf.windowIDs) {
                        seen.insert(windowID);
                        // A window number without a record gives no tab: with 5, 6 and 7 in the
                        // leaf and 5 unknown, the tabs are 6 and 7.
                        if (const WindowRecord* record = state.windows.record(windowID))
                            container.tabs.push_back(summarised(*record));
                    }
                    shown.containers.push_back(std::move(container));
                });
            }
            summary.displays.push_back(std::move(shown));
        }
        // The window table iterates by ascending window number.
        for (const auto& [windowID, record] : state.windows) {
            // Must run after all displays are walked, when the set is complete. A window placed
            // only in a layout for another display set is therefore listed here.
            if (record.workspaceID == workspace.id && !seen.contains(windowID))
                summary.otherWindows.push_back(summarised(record));
        }
        workspaces.push_back(std::move(summary));
    }
}

}  // namespace orvane
