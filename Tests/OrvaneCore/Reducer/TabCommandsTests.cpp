/*
 * Checks how the reducer answers commands on tabs: showing, cycling, reordering, moving and
 * closing them. The tests build a state with tabSample or StateBuilder, pass it to a reduce
 * function, and compare both the returned state and the ordered effects. The reducer hands back a
 * new state and leaves its input alone, so one sample can serve several calls. The outline helper
 * turns effects into short lines such as park[2] or frame4, and their order is part of what is
 * checked. The session at the end differs: it feeds each resulting state into the next command.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::layoutOf;

using testing::checkedReduce;

using testing::settled;

using testing::hsplit;
using testing::leaf;
using testing::outline;
using testing::StateBuilder;
using Lines = std::vector<std::string>;

/// Main on D1: pane A with 1, pane B with tabs 2 (shown), 3 and 4. D2 shows nothing yet.
OrvaneState tabSample(const std::function<void(DisplayLayout&)>& edit = {}) {
    DisplayLayout main =
        testing::tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3, 4})));
    // The edit has to run before the state is settled, so that the recorded frames already fit the
    // edited layout and the effects seen later come from the command under test.
    if (edit) edit(main);
    return settled(StateBuilder()
                       .display("D1")
                       .display("D2")
                       .workspace("1", "Main")
                       .layout("1", "D1", main)
                       .windows("1", "D1", {1, 2, 3, 4})
                       .build(),
                   // An edit may add tabs whose records the test adds later.
                   testing::InvariantChecks{.treeWindowsHaveRecords = !edit});
}

// Pane B has three tabs, so valid indexes run from 0 to 2. Index 9 becomes 2 and shows window 4;
// -5 and INT64_MIN become 0 and show window 2. As 2 is already the shown tab, those two cases swap
// nothing and give no park or unpark, yet still send its frame, the focus and a checkpoint.
TEST(SelectTab, ClampsTheIndexAndSwapsTheShownTab) {
    struct Case {
        int64_t index;
        uint32_t shown;
        Lines effects;
    };
    const Case cases[] = {
        {9, 4, {"unpark[4]", "frame4", "focus4", "bars", "park[2]", "checkpoint"}},
        {-5, 2, {"frame2", "focus2", "bars", "checkpoint"}},
        {INT64_MIN, 2, {"frame2", "focus2", "bars", "checkpoint"}},
        {1, 3, {"unpark[3]", "frame3", "focus3", "bars", "park[2]", "checkpoint"}},
    };
    OrvaneState state = tabSample();
    for (const Case& c : cases) {
        auto result = StateReducer::reduceSelectTab(state, {"B", c.index});
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(StateReducer::activeWindowID(result->state, "B"), c.shown) << c.index;
        EXPECT_EQ(outline(result->effects), c.effects) << c.index;
        // The sample starts with A as the active pane, so finding B here proves that the selection
        // recorded it.
        EXPECT_EQ(layoutOf(result->state, result->state.activeWorkspaceID, "D1").activePaneID, "B");
    }
}

// A pane that no tree contains is not an error: the command succeeds without frame, focus or
// parking effects, but the tab bars and the checkpoint are still requested.
TEST(SelectTab, AnUnknownPaneLeavesTheTreesAsTheyWere) {
    OrvaneState state = tabSample();
    auto result = StateReducer::reduceSelectTab(state, {"Z", 1});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, result->state.activeWorkspaceID, "D1").rootPane,
              layoutOf(state, state.activeWorkspaceID, "D1").rootPane);
    EXPECT_EQ(outline(result->effects), (Lines{"bars", "checkpoint"}));
}

// Selecting index 1 shows window 6 in the container, while activePaneID keeps naming the tiled
// pane A. In a tiled pane the same command would change it.
TEST(SelectTab, InTheFloatingContainerDoesNotRecordTheActivePane) {
    OrvaneState state = tabSample([](DisplayLayout& layout) {
        layout.floatingPane = leaf("floating-F", {5, 6});
    });
    // The container's tabs need window records before the command runs. Each is a copy of window
    // 1, whose id must then be rewritten to agree with its key in the map.
    for (uint32_t id : {5u, 6u}) {
        state.windows[id] = state.windows.at(1);
        state.window(id)->id = id;
    }
    auto result = StateReducer::reduceSelectTab(state, {"floating-F", 1});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, result->state.activeWorkspaceID, "D1").floatingPane,
              leaf("floating-F", {5, 6}, 1));
    EXPECT_EQ(layoutOf(result->state, result->state.activeWorkspaceID, "D1").activePaneID, "A");
}

// Cycling wraps around the tab list: one step back from index 0 lands on index 2, window 4. Unlike
// SelectTab, it leaves activePaneID at A even though the focus moves to a window in B.
TEST(CycleTab, StepsAroundAndDoesNotRecordThePane) {
    OrvaneState state = tabSample();
    auto back = StateReducer::reduceCycleTab(state, {"B", -1});
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(StateReducer::activeWindowID(back->state, "B"), 4u);
    EXPECT_EQ(outline(back->effects),
              (Lines{"unpark[4]", "frame4", "focus4", "bars", "park[2]", "checkpoint"}));
    EXPECT_EQ(layoutOf(back->state, back->state.activeWorkspaceID, "D1").activePaneID, "A");

    // Three steps over three tabs end at index 0 again, so window 2 stays shown and nothing is
    // parked or unparked.
    auto round = StateReducer::reduceCycleTab(state, {"B", 3});
    ASSERT_TRUE(round.ok());
    EXPECT_EQ(outline(round->effects), (Lines{"frame2", "focus2", "bars", "checkpoint"}));
}

TEST(ReorderTab, AlwaysSucceedsAndFollowsTheCheckpointFlag) {
    OrvaneState state = tabSample();
    // Taking 2 out of {2, 3, 4} leaves {3, 4}; inserting it at index 2 gives {3, 4, 2}. The shown
    // index moves from 0 to 2 with it, so the same window stays visible.
    auto moved = StateReducer::reduceReorderTab(state, {"B", 0, 2});
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(layoutOf(moved->state, moved->state.activeWorkspaceID, "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {1}), leaf("B", {3, 4, 2}, 2)));

    auto nowhere = StateReducer::reduceReorderTab(state, {"Z", 0, 7});
    ASSERT_TRUE(nowhere.ok());
    EXPECT_EQ(outline(nowhere->effects), (Lines{"bars", "checkpoint"}));
    // Beginning a topology change freezes checkpoints, so the same harmless reorder now asks for
    // the tab bars alone.
    auto frozen = checkedReduce(state, commands::BeginTopologyChange{});
    ASSERT_TRUE(frozen.ok());
    EXPECT_EQ(outline(StateReducer::reduceReorderTab(frozen->state, {"Z", 0, 7})->effects),
              Lines{"bars"});
}

// Window 1 is all that pane A holds, so moving it to A has nothing to rearrange. The command
// returns an equal state and no effects, not even a checkpoint.
TEST(MoveTabToPane, TheOnlyTabOfItsOwnPaneStaysWhereItIs) {
    OrvaneState state = tabSample();
    auto result = StateReducer::reduceMoveTabToPane(state, {1, "A", 0});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state, state);
    EXPECT_TRUE(result->effects.empty());
}

// A move within one pane also selects the moved tab: 4 goes to the front and the shown index is 0,
// where a plain reorder would have kept 2 visible.
TEST(MoveTabToPane, InsideItsOwnPaneMovesAndShowsIt) {
    OrvaneState state = tabSample();
    auto result = StateReducer::reduceMoveTabToPane(state, {4, "B", 0});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, result->state.activeWorkspaceID, "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {1}), leaf("B", {4, 2, 3}, 0)));
    // 2 belongs to another process than 4: it is only parked.
    EXPECT_EQ(outline(result->effects),
              (Lines{"unpark[4]", "frame4", "focus4", "bars", "park[2]", "checkpoint"}));
}

// Without an index the tab is appended, so A becomes {1, 2} with 2 shown. B loses its shown tab
// and falls to 3. Both 2 and 3 must therefore be on screen, while 1 becomes hidden; 4 was hidden
// before and is not parked again.
TEST(MoveTabToPane, IntoAnotherPaneRevealsTheSourcesNextTabAndEndsZoomAndCentring) {
    OrvaneState state = tabSample([](DisplayLayout& layout) {
        layout.zoomedPaneID = "A";
        layout.centeredPaneID = "A";
    });
    auto result = StateReducer::reduceMoveTabToPane(state, {2, "A", std::nullopt});
    ASSERT_TRUE(result.ok());
    const DisplayLayout& layout = layoutOf(result->state, result->state.activeWorkspaceID, "D1");
    EXPECT_EQ(layout.rootPane, hsplit("S", 0.5, leaf("A", {1, 2}, 1), leaf("B", {3, 4})));
    EXPECT_EQ(layout.zoomedPaneID, std::nullopt);
    EXPECT_EQ(layout.centeredPaneID, std::nullopt);
    const Lines lines = outline(result->effects);
    EXPECT_EQ(lines.front(), "unpark[2,3]");
    // Parking comes second to last, just before the checkpoint, once the windows that replace the
    // parked one have been revealed.
    EXPECT_EQ(*(lines.end() - 2), "park[1]");
}

// A move into the floating container changes which tab it shows, but the zoom on tiled pane A
// survives, whereas a move into a tiled pane ends it.
TEST(MoveTabToPane, IntoTheFloatingContainerKeepsZoomAndCentring) {
    OrvaneState state = tabSample([](DisplayLayout& layout) {
        layout.zoomedPaneID = "A";
        layout.floatingPane = leaf("floating-F", {5});
    });
    state.windows[5] = state.windows.at(1);
    state.window(5)->id = 5;
    auto result = StateReducer::reduceMoveTabToPane(state, {3, "floating-F", 0});
    ASSERT_TRUE(result.ok());
    const DisplayLayout& layout = layoutOf(result->state, result->state.activeWorkspaceID, "D1");
    EXPECT_EQ(layout.floatingPane, leaf("floating-F", {3, 5}, 0));
    EXPECT_EQ(layout.zoomedPaneID, "A");
}

// Windows 1 and 3 are given one pid. Window 1, which 3 covers in pane A, is then first set to 3's
// new frame and only afterwards parked. With different processes there is just the park.
TEST(MoveTabToPane, TheReplacedTabOfTheSameProcessTakesTheNewTabsFrame) {
    OrvaneState state = tabSample();
    state.window(1)->pid = state.window(3)->pid;
    auto result = StateReducer::reduceMoveTabToPane(state, {3, "A", std::nullopt});
    ASSERT_TRUE(result.ok());
    const Rect frame = result->state.windows.at(3).frame;
    const std::vector<SideEffect>& effects = result->effects;
    // The size is asserted first because the indexes below count back from the end, and an
    // unsigned subtraction on a shorter list would wrap around.
    ASSERT_GE(effects.size(), 3u);
    EXPECT_EQ(effects[effects.size() - 3], SideEffect(effects::SetWindowFrame{1, frame}));
    EXPECT_EQ(effects[effects.size() - 2], SideEffect(effects::ParkWindows{{1}}));
}

// With no layout for the active workspace there is no tree to move the tab in and no layout pass,
// so neither frames nor tab bars appear.
TEST(MoveTabToPane, WithoutLayoutsStillUnparksTheWindow) {
    OrvaneState state =
        StateBuilder().display("D1").workspace("1", "Main").windows("1", "D1", {1}).build();
    auto result = StateReducer::reduceMoveTabToPane(state, {1, "A", std::nullopt});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(outline(result->effects), (Lines{"unpark[1]", "checkpoint"}));
}

// A display without a layout gets a new one in floating mode with no tree. The width 950 is cut to
// 850, so x is 1000 + (1000 - 850) / 2 = 1075; the height stays 300, so y is 25 + (775 - 300) / 2
// = 262.5. This frame is sent before the unpark.
TEST(MoveTabToDisplay, OntoADisplayWithoutALayoutFloatsItCentred) {
    OrvaneState state = tabSample();
    state.window(2)->frame = Rect{0, 0, 950, 300};
    auto result = StateReducer::reduceMoveTabToDisplay(state, {2, "D2"});
    ASSERT_TRUE(result.ok());
    const DisplayLayout& created = layoutOf(result->state, result->state.activeWorkspaceID, "D2");
    EXPECT_EQ(created.mode, DisplayMode::floating);
    EXPECT_EQ(created.rootPane, std::nullopt);
    // D2's visible frame is (1000, 25, 1000, 775): at most 850 wide, centred.
    const Rect centred{1075, 262.5, 850, 300};
    EXPECT_EQ(result->state.windows.at(2).frame, centred);
    EXPECT_EQ(result->effects.front(), SideEffect(effects::SetWindowFrame{2, centred}));
    EXPECT_EQ(outline(result->effects)[1], "unpark[2,3]");
    EXPECT_EQ(result->state.windows.at(2).displayUUID, "D2");
    EXPECT_EQ(layoutOf(result->state, result->state.activeWorkspaceID, "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {1}), leaf("B", {3, 4})));
}

TEST(MoveTabToDisplay, OntoATiledDisplayWithAnEmptyTreeMakesOneLeaf) {
    // Makes generated IDs predictable while it is in scope; the new leaf takes the first one,
    // uuid(1).
    testing::DeterministicIDs ids;
    OrvaneState state = tabSample();
    state.workspace("1")->layoutsByTopology[state.currentTopology().rawValue]["D2"] =
        DisplayLayout{};
    // The pinned window starts under a workspace that the state does not contain, so the filing
    // checked below can only come from the move. Taking 1 out also empties pane A, and the split
    // collapses into leaf B.
    state.window(1)->pinnedAllWorkspaces = true;
    state.window(1)->workspaceID = "other";
    auto result = StateReducer::reduceMoveTabToDisplay(state, {1, "D2"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, result->state.activeWorkspaceID, "D2").rootPane,
              leaf(testing::DeterministicIDs::uuid(1), {1}));
    // A pinned window that enters a tiled tree is filed under that tree's workspace.
    EXPECT_EQ(result->state.windows.at(1).workspaceID, "1");
    EXPECT_EQ(layoutOf(result->state, result->state.activeWorkspaceID, "D1").rootPane,
              leaf("B", {2, 3, 4}));
}

TEST(MoveTabToDisplay, AnUnknownDisplayFails) {
    EXPECT_EQ(
        errorDescription(StateReducer::reduceMoveTabToDisplay(tabSample(), {1, "D9"}).error()),
        "Display not found: D9");
}

// Closing is a request: window 3 keeps its record and its tab, and no checkpoint is asked for. An
// ID without a record is an error here, unlike an unknown pane in SelectTab.
TEST(CloseTab, AsksForTheCloseAndChangesNothing) {
    OrvaneState state = tabSample();
    auto closed = StateReducer::reduceCloseTab(state, {3});
    ASSERT_TRUE(closed.ok());
    EXPECT_EQ(closed->state, state);
    EXPECT_EQ(outline(closed->effects), Lines{"close3"});
    auto unknown = StateReducer::reduceCloseTab(state, {7});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), StateError(stateErrors::WindowNotFound{7}));
    EXPECT_EQ(errorDescription(unknown.error()), "Window not found: 7");
}

TEST(TabSession, SelectCycleMoveAndCloseThroughTheReducer) {
    OrvaneState state = tabSample();
    state.window(3)->setMinimized(true);
    // Every step goes on from the state the last one returned, so their order matters. The lambda
    // returns a value, which rules out ASSERT_TRUE, as that needs a void function.
    auto step = [&](OrvaneCommand command) {
        auto result = checkedReduce(state, command);
        EXPECT_TRUE(result.ok());
        state = result->state;
        return outline(result->effects);
    };
    // The minimised 3 becomes the shown tab: the effects aimed at it are dropped.
    EXPECT_EQ(step(commands::SelectTab{"B", 1}), (Lines{"bars", "park[2]", "checkpoint"}));
    EXPECT_EQ(StateReducer::awayPlaceholders(state).size(), 1u);
    EXPECT_EQ(step(commands::CycleTab{"B", 1}),
              (Lines{"unpark[4]", "frame4", "focus4", "bars", "checkpoint"}));
    EXPECT_EQ(step(commands::RestoreMinimized{3}),
              (Lines{"unpark[3]", "frame3", "focus3", "bars", "park[4]", "checkpoint"}));
    // B holds {2, 3, 4} with 3 shown at index 1. Once 3 leaves, index 1 of {2, 4} is window 4, so
    // 4 is revealed along with 3, and 1 is covered in A.
    EXPECT_EQ(
        step(commands::MoveTabToPane{3, "A", std::nullopt}),
        (Lines{"unpark[3,4]", "frame3", "frame4", "focus3", "bars", "park[1]", "checkpoint"}));
    EXPECT_EQ(step(commands::CloseTab{3}), Lines{"close3"});
}

}  // namespace
}  // namespace orvane
