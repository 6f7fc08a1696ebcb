/*
 * Builds a state of chosen size over two displays side by side. `largeState` deals an equal run of
 * new window ids to each pair of workspace and display, records those windows, and has `treeOf`
 * halve the run into a pane tree. One window counter and one pane counter run through the whole
 * build, so no id is given out twice.
 */
#include "TestSupport/SampleStates.h"

#include <vector>

namespace orvane::testing {

namespace {

/// A balanced tree of leaves, three tabs a leaf.
PaneNode treeOf(const std::vector<uint32_t>& windows, std::size_t begin, std::size_t end,
                int& counter, int depth = 0) {
    const std::string id = "PANE-" + std::to_string(counter++);
    // Ten windows split 5 and 5, then 2 and 3 on either side. A pane takes its number before its
    // children: the root is PANE-0, its first child PANE-1.
    if (end - begin <= 3) {
        return PaneNode::leaf(
            id, std::vector<uint32_t>(windows.begin() + begin, windows.begin() + end), 0);
    }
    std::size_t middle = begin + (end - begin) / 2;
    // Separate statements fix which half is numbered first; the evaluation order of call arguments
    // is unspecified.
    PaneNode first = treeOf(windows, begin, middle, counter, depth + 1);
    PaneNode second = treeOf(windows, middle, end, counter, depth + 1);
    return PaneNode::split(id, depth % 2 ? SplitAxis::vertical : SplitAxis::horizontal, 0.5, first,
                           second);
}

}  // namespace

OrvaneState largeState(int workspaceCount, int windowCount) {
    OrvaneState state;
    state.displays = {sampleDisplay("11111111-1111-4111-8111-111111111111", 0, true),
                      sampleDisplay("22222222-2222-4222-8222-222222222222", 800, false)};
    // Read only once the displays are set, since the key depends on them.
    const std::string topology = state.currentTopology().rawValue;
    int counter = 0;
    uint32_t nextWindow = 100;
    // Integer division drops the remainder: 100 windows over 3 workspaces give 16 a pair, 96 in
    // all. The workspace count must be above zero.
    const int perBucket = windowCount / (workspaceCount * 2);
    for (int w = 0; w < workspaceCount; ++w) {
        Workspace workspace{"WS-" + std::to_string(w), "Workspace " + std::to_string(w), {}};
        for (const auto& display : state.displays) {
            std::vector<uint32_t> ids;
            for (int i = 0; i < perBucket; ++i) {
                uint32_t id = nextWindow++;
                ids.push_back(id);
                WindowRecord record = sampleWindow(id, display.uuid, workspace.id);
                record.documentPath =
                    "/Users/someone/Documents/file-" + std::to_string(id) + ".txt";
                record.frame = Rect{display.frame.x + 4.5, 34, 391.25, 561};
                state.windows[id] = record;
            }
            DisplayLayout layout;
            if (!ids.empty()) layout.rootPane = treeOf(ids, 0, ids.size(), counter);
            layout.activePaneID =
                layout.rootPane ? std::optional(layout.rootPane->id()) : std::nullopt;
            workspace.layoutsByTopology[topology][display.uuid] = layout;
        }
        state.workspaces.push_back(std::move(workspace));
    }
    state.activeWorkspaceID = state.workspaces.front().id;
    return state;
}

}  // namespace orvane::testing
