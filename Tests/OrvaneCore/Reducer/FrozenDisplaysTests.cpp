#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::checkedReduce;

using testing::describe;
using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;

TEST(FrozenDisplays, ShownWindows) {
    OrvaneState state =
        StateBuilder()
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
    OrvaneState state =
        StateBuilder()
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
    EXPECT_EQ(state.workspace("W2")->layoutsByTopology.at("D1").at("D1").rootPane,
              leaf("OLD", {1}));
    EXPECT_EQ(state.windows.at(2).workspaceID, "W1");
    // 3, a floating app's window, keeps its container's place in W2 and follows it.
    EXPECT_EQ(state.windows.at(3).workspaceID, "W2");
    EXPECT_EQ(state.windows.at(3).displayUUID, "D2");
    EXPECT_EQ(state.workspace("W2")->layoutsByTopology.at(key).at("D2").floatingPane,
              leaf("floating-F", {3}));
    // 4: one workspace on two displays; the first place wins, nothing is removed.
    EXPECT_EQ(state.windows.at(4).workspaceID, "W1");
    EXPECT_EQ(state.windows.at(4).displayUUID, "D1");
    EXPECT_EQ(tree("W1", "D2"), leaf("B", {4, 5}));
    // 5 sits on D2 but its record names a display that is not connected.
    EXPECT_EQ(state.windows.at(5).displayUUID, "D2");
    // 6 is pinned to all workspaces and left alone.
    EXPECT_EQ(state.windows.at(6).workspaceID, "W2");
}

// D1 and D2; W1 (active) and W2 both have a pane on each display.
StateBuilder freezeBase() {
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .tree("W1", "D1", leaf("A1", {1}))
        .tree("W1", "D2", leaf("A2", {2}))
        .tree("W2", "D1", leaf("B1", {3}))
        .tree("W2", "D2", leaf("B2", {4}))
        .windows("W1", "D1", {1})
        .windows("W1", "D2", {2})
        .windows("W2", "D1", {3})
        .windows("W2", "D2", {4});
}

TEST(FrozenDisplays, PinningChecksTheDisplay) {
    const OrvaneState state = freezeBase().frozen("D2", "W1").build();
    auto unknown = StateReducer::reducePinDisplay(state, {"D9", true});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), StateError{stateErrors::DisplayNotFound{"D9"}});
    // Freezing a frozen display or unfreezing a following one: nothing, not even a checkpoint.
    for (auto [display, pinned] : {std::pair{"D2", true}, std::pair{"D1", false}}) {
        auto same = StateReducer::reducePinDisplay(state, {display, pinned});
        ASSERT_TRUE(same.ok());
        EXPECT_EQ(same->state, state);
        EXPECT_TRUE(same->effects.empty());
    }
}

TEST(FrozenDisplays, FreezeSwitchElsewhereAndUnfreeze) {
    // Freezing changes nobody's visibility: the relayout of every shown layout and the
    // checkpoint.
    auto frozen = checkedReduce(freezeBase().build(), commands::PinDisplay{"D2", true});
    ASSERT_TRUE(frozen.ok());
    EXPECT_EQ(frozen->state.pinnedDisplayUUIDs, std::set<std::string>{"D2"});
    EXPECT_EQ(frozen->state.frozenHomeWorkspaceIDs(),
              (std::map<std::string, std::string>{{"D2", "W1"}}));
    EXPECT_EQ(describe(frozen->effects),
              "unpark[1,2] frame1(0,25,1000,775) frame2(1000,25,1000,775) bars[] checkpoint");

    // Elsewhere W2 becomes active (as a switch leaves it: W1's window on D1 parked); D2
    // keeps showing W1.
    OrvaneState switched = frozen->state;
    switched.activeWorkspaceID = "W2";
    switched.windows.at(1).frame = Rect{-5000, -5000, 400, 300};
    switched.windows.at(4).frame = Rect{-5000, -5000, 400, 300};
    EXPECT_EQ(switched.shownWorkspaceID("D2"), "W1");
    EXPECT_EQ(StateReducer::shownWindowIDs(switched), (std::set<uint32_t>{2, 3}));

    // Unfreezing parks W1's window on D2 and reveals W2's there, ahead of the relayout.
    auto unfrozen = checkedReduce(switched, commands::PinDisplay{"D2", false});
    ASSERT_TRUE(unfrozen.ok());
    EXPECT_TRUE(unfrozen->state.pinnedDisplayUUIDs.empty());
    EXPECT_FALSE(unfrozen->state.frozenHomes);
    EXPECT_EQ(describe(unfrozen->effects),
              "park[2] unpark[4] unpark[3,4] frame3(0,25,1000,775) frame4(1000,25,1000,775) bars[] "
              "checkpoint");
    EXPECT_EQ(unfrozen->state.windows.at(4).frame, (Rect{1000, 25, 1000, 775}));

    // While checkpoint writing is suspended there is no checkpoint.
    OrvaneState suspended = freezeBase().checkpointFrozen().build();
    auto quiet = checkedReduce(suspended, commands::PinDisplay{"D2", true});
    ASSERT_TRUE(quiet.ok());
    EXPECT_EQ(describe(quiet->effects),
              "unpark[1,2] frame1(0,25,1000,775) frame2(1000,25,1000,775) bars[]");
}

TEST(FrozenDisplays, UnfreezingOnTheActiveWorkspaceParksAndRevealsNothing) {
    auto result =
        checkedReduce(freezeBase().frozen("D2", "W1").build(), commands::PinDisplay{"D2", false});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(describe(result->effects),
              "unpark[1,2] frame1(0,25,1000,775) frame2(1000,25,1000,775) bars[] checkpoint");
}

TEST(FrozenDisplays, ARevealedWindowTheRelayoutKeepsHiddenIsNotUnparked) {
    // W2's pane on D2 holds 4 and 5, 5 the shown tab; 4 stays a hidden tab and keeps its frame.
    OrvaneState state = freezeBase()
                            .active("W2")
                            .frozen("D2", "W1")
                            .tree("W2", "D2", leaf("B2", {4, 5}, 1))
                            .windows("W2", "D2", {5})
                            .build();
    state.windows.at(4).frame = Rect{-5000, -5000, 400, 300};
    auto result = checkedReduce(state, commands::PinDisplay{"D2", false});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(describe(result->effects),
              "park[2] unpark[5] unpark[3,5] frame3(0,25,1000,775) frame5(1004,59,992,737) park[4] "
              "bars[B2:1/2] checkpoint");
    EXPECT_EQ(result->state.windows.at(4).frame, (Rect{-5000, -5000, 400, 300}));
}

TEST(FrozenDisplays, ARevealedWindowThatNoTreeHoldsComesBackOnItsDisplay) {
    // W2 leaves D2 in floating mode: its parked window 4 is revealed at a frame on D2.
    DisplayLayout free = tiledLayout(std::nullopt);
    free.mode = DisplayMode::floating;
    OrvaneState state =
        freezeBase().active("W2").frozen("D2", "W1").layout("W2", "D2", free).build();
    state.windows.at(4).frame = Rect{-5000, -5000, 400, 300};
    auto result = checkedReduce(state, commands::PinDisplay{"D2", false});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(describe(result->effects),
              "park[2] unpark[4] unpark[3] frame3(0,25,1000,775) bars[] checkpoint");
    EXPECT_EQ(result->state.windows.at(4).frame, (Rect{1300, 263, 400, 300}));
}

TEST(FrozenDisplays, EveryCommandRepairsTheBookkeepingWhileADisplayIsFrozen) {
    // D2 is frozen on a workspace that is gone, and window 1 sits in W1's and W2's trees.
    OrvaneState state = freezeBase().frozen("D2", "W9").build();
    state.workspaces[1].layoutsByTopology.at("D1+D2").at("D1").rootPane = leaf("B1", {3, 1});
    auto result = checkedReduce(state, commands::ExpectCentring{"com.example.app"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state.frozenHomeWorkspaceIDs(),
              (std::map<std::string, std::string>{{"D2", "W1"}}));
    EXPECT_EQ(result->state.workspaces[1].layoutsByTopology.at("D1+D2").at("D1").rootPane,
              leaf("B1", {3}));
    EXPECT_TRUE(result->effects.empty());

    // Without a frozen display neither repair runs.
    OrvaneState following = state;
    following.pinnedDisplayUUIDs.clear();
    following.frozenHomes.reset();
    auto plain = checkedReduce(
        following, commands::ExpectCentring{"com.example.app"},
        testing::InvariantChecks{.windowInOneLeaf = false, .recordsMatchTrees = false});
    EXPECT_EQ(plain->state.workspaces[1].layoutsByTopology.at("D1+D2").at("D1").rootPane,
              leaf("B1", {3, 1}));
}

}  // namespace
}  // namespace orvane
