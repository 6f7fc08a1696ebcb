#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;

TEST(FrozenDisplays, ShownWindows) {
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .windows("W1", "D1", {1})
                            .windows("W1", "D2", {2})
                            .windows("W2", "D2", {3})
                            .windows("W1", "D9", {4})
                            .window(5, "W2", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
                            .frozen("D2", "W2")
                            .build();
    // D2 shows its home W2; an unknown display shows the active workspace.
    EXPECT_EQ(StateReducer::shownWindowIDs(state), (std::set<uint32_t>{1, 3, 4, 5}));
}

TEST(FrozenDisplays, AligningWindowsWithTheirLayouts) {
    DisplayLayout container = tiledLayout(std::nullopt);
    container.floatingPane = leaf("floating-F", {3});
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .tree("W1", "D1", leaf("A", {1, 2, 3, 4}))
                            .tree("W1", "D2", leaf("B", {4, 5}))
                            .layout("W2", "D2", container)
                            .tree("W2", "D1", leaf("C", {1, 2, 6}))
                            .layoutUnder("D1", "W2", "D1", tiledLayout(leaf("OLD", {1, 2})))
                            .windows("W1", "D1", {2, 3})
                            .windows("W2", "D1", {1})
                            .windows("W2", "D2", {4})
                            .window(5, "W1", "D9")
                            .window(6, "W2", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
                            .build();
    state.setFloatingApps({FloatingApp{"com.float", "Float"}});
    state.windows.at(3).bundleID = "com.float";
    StateReducer::alignWindowsWithTheirLayouts(state);
    const std::string key = "D1+D2";
    auto tree = [&](const char* workspace, const char* display) {
        return state.workspace(workspace)->layoutsByTopology.at(key).at(display).rootPane;
    };
    // 1 is held by W1 and W2 and its record names W2: W1 lets it go; 2 names W1, so W2
    // lets it go, also under another display set; 3 (below) leaves W1.
    EXPECT_EQ(tree("W1", "D1"), leaf("A", {2, 4}));
    EXPECT_EQ(tree("W2", "D1"), leaf("C", {1, 6}));
    EXPECT_EQ(state.workspace("W2")->layoutsByTopology.at("D1").at("D1").rootPane, leaf("OLD", {1}));
    EXPECT_EQ(state.windows.at(2).workspaceID, "W1");
    // 3, a floating app's window, keeps its container's place in W2 and follows it.
    EXPECT_EQ(state.windows.at(3).workspaceID, "W2");
    EXPECT_EQ(state.windows.at(3).displayUUID, "D2");
    EXPECT_EQ(state.workspace("W2")->layoutsByTopology.at(key).at("D2").floatingPane, leaf("floating-F", {3}));
    // 4: one workspace on two displays; the first place wins, nothing is removed.
    EXPECT_EQ(state.windows.at(4).workspaceID, "W1");
    EXPECT_EQ(state.windows.at(4).displayUUID, "D1");
    EXPECT_EQ(tree("W1", "D2"), leaf("B", {4, 5}));
    // 5 sits on D2 but its record names a display that is not connected.
    EXPECT_EQ(state.windows.at(5).displayUUID, "D2");
    // 6 is pinned to all workspaces and left alone.
    EXPECT_EQ(state.windows.at(6).workspaceID, "W2");
}

}  // namespace
}  // namespace orvane
