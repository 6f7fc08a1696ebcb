/*
 * Checks how splitting a pane with a window, and joining one window to another, change the pane
 * trees, the window records and the list of effects. A test builds a small state, hands it with a
 * command to a reduce function, and reads either an error or the new state and effects from the
 * result. The input state is const, so one state can serve several calls and be compared with what
 * came back. Effects are compared as text lines, with the expected frames worked out from the
 * resulting state by frameOf. Where an expected tree holds a newly made pane or split, a
 * DeterministicIDs object created before the call makes its id predictable, counting from 1.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::layoutOf;

using testing::DeterministicIDs;
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;
using testing::vsplit;
using Lines = std::vector<std::string>;
using testing::effectText;
using testing::frameText;

/// The frame the pane engine gives the window on the display, as an effect line.
std::string frameOf(const OrvaneState& state, const std::string& display, uint32_t windowID) {
    // A frame depends on the tree the window ends up in, so callers pass the state returned by the
    // reducer, not the one they built. The display needs an entry in the active layouts and the
    // window must be among the visible ones, since both at() calls require their key to be
    // present.
    for (const DisplayInfo& info : state.displays) {
        if (info.uuid != display) continue;
        const auto laidOut =
            PaneLayoutEngine::computeLayout(state.activeLayouts().at(display), info.visibleFrame);
        return frameText(windowID, laidOut->visibleWindowFrames.at(windowID));
    }
    // An unknown display yields a plain text instead of an exception, so a wrong uuid shows up in
    // the failed comparison of effect lines.
    return "no display";
}

// Splitting a pane with a window.

TEST(SplitPaneWithWindow, ATabOfThePaneBecomesTheNewPaneAndTheNextTabShows) {
    // Must exist before the reducer runs, because the expectations below name the ids it hands
    // out. Here the new pane takes number 1 and the split around it number 2.
    DeterministicIDs ids;
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .tree("W1", "D1", leaf("T", {1, 2, 3}))
                                  .windows("W1", "D1", {1, 2, 3})
                                  .build();

    const ReduceResult result =
        StateReducer::reduceSplitPaneWithWindow(state, {1, "T", SplitEdge::left});
    ASSERT_TRUE(result.ok());
    const OrvaneState& next = result->state;
    const DisplayLayout& layout = layoutOf(next, "W1", "D1");
    // Window 1 leaves T, so {1, 2, 3} becomes {2, 3}, and T keeps its id. The left edge puts the
    // new pane first, and the space is shared evenly.
    EXPECT_EQ(layout.rootPane, hsplit(ids.uuid(2), 0.5, leaf(ids.uuid(1), {1}), leaf("T", {2, 3})));
    EXPECT_EQ(layout.activePaneID, ids.uuid(1));
    // The tab bar pass frames the shown tab of T before the window pass frames the new pane.
    EXPECT_EQ(effectText(result->effects),
              (Lines{"unpark[1,2]", frameOf(next, "D1", 2), frameOf(next, "D1", 1), "focus1",
                     "bars[T:0/2]", "checkpoint"}));
}

// Left and right give a horizontal split, top and bottom a vertical one; left and top put the new
// pane first. Window 1 is the only window of A, so A and the split S vanish before T is divided.
// The ratio 0.3 of S goes with it: the new split starts at 0.5.
TEST(SplitPaneWithWindow, EdgesChooseTheAxisAndTheSideOfTheNewPane) {
    struct Case {
        SplitEdge edge;
        SplitAxis axis;
        bool newFirst;
    };
    for (const Case& c : {Case{SplitEdge::left, SplitAxis::horizontal, true},
                          Case{SplitEdge::right, SplitAxis::horizontal, false},
                          Case{SplitEdge::top, SplitAxis::vertical, true},
                          Case{SplitEdge::bottom, SplitAxis::vertical, false}}) {
        // Created anew in each round so that numbering starts at 1 again; with one object for the
        // whole loop, the ids expected below would fit only the first edge.
        DeterministicIDs ids;
        const OrvaneState state =
            StateBuilder()
                .display("D1")
                .workspace("W1", "One")
                .tree("W1", "D1", hsplit("S", 0.3, leaf("A", {1}), leaf("T", {2})))
                .windows("W1", "D1", {1, 2})
                .build();
        const ReduceResult result =
            StateReducer::reduceSplitPaneWithWindow(state, {1, "T", c.edge});
        ASSERT_TRUE(result.ok());
        const PaneNode fresh = leaf(ids.uuid(1), {1});
        const PaneNode target = leaf("T", {2});
        EXPECT_EQ(layoutOf(result->state, "W1", "D1").rootPane,
                  PaneNode::split(ids.uuid(2), c.axis, 0.5, c.newFirst ? fresh : target,
                                  c.newFirst ? target : fresh));
    }
}

TEST(SplitPaneWithWindow, RequestsThatDoNotApplyChangeNothing) {
    DisplayLayout withContainer = tiledLayout(leaf("T", {1}));
    withContainer.floatingPane = leaf("floating-F", {2});
    // Window 3 has a record but sits in no pane, so the two requests that name it are turned down
    // because of their pane, not because of the window.
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .layout("W1", "D1", withContainer)
                                  .windows("W1", "D1", {1, 2, 3})
                                  .build();

    for (const auto& [window, pane] :
         {std::pair<uint32_t, std::string>{1, "T"},  // its own only window
          {3, "floating-F"},                         // a container's leaf
          {3, "nowhere"}}) {
        const ReduceResult result =
            StateReducer::reduceSplitPaneWithWindow(state, {window, pane, SplitEdge::right});
        // A request that cannot apply still succeeds: it returns an equal state and no effects.
        // Only a window without a record, such as 99 below, produces an error.
        ASSERT_TRUE(result.ok()) << pane;
        EXPECT_EQ(result->state, state) << pane;
        EXPECT_TRUE(result->effects.empty()) << pane;
    }
    const ReduceResult unknown =
        StateReducer::reduceSplitPaneWithWindow(state, {99, "T", SplitEdge::right});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(errorDescription(unknown.error()), "Window not found: 99");
}

TEST(SplitPaneWithWindow, AWindowInNoPaneIsTheOnlyOneRevealed) {
    DeterministicIDs ids;
    // Window 5 has a record but no place in the tree. With checkpoints frozen, the expected
    // effects end at the bars line, where the first split test has a checkpoint after it.
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .tree("W1", "D1", leaf("T", {1}))
                                  .windows("W1", "D1", {1, 5})
                                  .checkpointFrozen()
                                  .build();
    const ReduceResult result =
        StateReducer::reduceSplitPaneWithWindow(state, {5, "T", SplitEdge::right});
    ASSERT_TRUE(result.ok());
    const OrvaneState& next = result->state;
    // Window 1 keeps the origin of its slot only if the slot did not move; both changed here.
    EXPECT_EQ(effectText(result->effects), (Lines{"unpark[5]", frameOf(next, "D1", 1),
                                                  frameOf(next, "D1", 5), "focus5", "bars[]"}));
}

// The window crosses from D1 to D2, so both trees change: A keeps window 2, and T on D2 is split.
// Zoom was on U and centring on T, and both are cleared although U itself is not touched. The
// record follows the window to D2 and loses its floating flag.
TEST(SplitPaneWithWindow, AWindowFromAnotherDisplayMovesThereAndClearsZoomAndCentring) {
    DeterministicIDs ids;
    DisplayLayout target = tiledLayout(hsplit("S", 0.5, leaf("T", {3}), leaf("U", {4})));
    target.zoomedPaneID = "U";
    target.centeredPaneID = "T";
    const OrvaneState state =
        StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "One")
            .tree("W1", "D1", leaf("A", {1, 2}))
            .layout("W1", "D2", target)
            .windows("W1", "D1", {1, 2})
            .windows("W1", "D2", {3, 4})
            .window(1, "W1", "D1", [](WindowRecord& w) { w.isFloating = true; })
            .build();
    const ReduceResult result =
        StateReducer::reduceSplitPaneWithWindow(state, {1, "T", SplitEdge::bottom});
    ASSERT_TRUE(result.ok());
    const OrvaneState& next = result->state;
    EXPECT_EQ(layoutOf(next, "W1", "D1").rootPane, leaf("A", {2}));
    const DisplayLayout& layout = layoutOf(next, "W1", "D2");
    EXPECT_EQ(layout.zoomedPaneID, std::nullopt);
    EXPECT_EQ(layout.centeredPaneID, std::nullopt);
    EXPECT_EQ(layout.activePaneID, ids.uuid(1));
    EXPECT_EQ(next.window(1)->displayUUID, "D2");
    EXPECT_FALSE(next.window(1)->isFloating);
    const Lines effects = effectText(result->effects);
    ASSERT_FALSE(effects.empty());
    // Window 2 is listed beside the moved window because it becomes the shown tab of A once window
    // 1 has left.
    EXPECT_EQ(effects.front(), "unpark[1,2]");
    // Only the presence of the two frame lines is checked, one for each display; their order
    // relative to each other is left open.
    EXPECT_NE(std::find(effects.begin(), effects.end(), frameOf(next, "D1", 2)), effects.end());
    EXPECT_NE(std::find(effects.begin(), effects.end(), frameOf(next, "D2", 1)), effects.end());
}

TEST(SplitPaneWithWindow, AWindowOfAHiddenWorkspaceLeavesItsTreesAndTakesTheShownWorkspace) {
    DeterministicIDs ids;
    // Window 9 is alone in the container, so taking it out later must remove the container itself,
    // while H survives the loss of window 7 with window 8.
    DisplayLayout hidden = tiledLayout(leaf("H", {7, 8}));
    hidden.floatingPane = leaf("floating-G", {9});
    const OrvaneState state =
        StateBuilder()
            .display("D1")
            .workspace("W1", "One")
            .workspace("W2", "Two")
            .tree("W1", "D1", leaf("T", {1}))
            .layout("W2", "D1", hidden)
            .windows("W1", "D1", {1})
            .windows("W2", "D1", {7, 8, 9})
            .window(9, "W2", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
            .build();

    ReduceResult result = StateReducer::reduceSplitPaneWithWindow(state, {7, "T", SplitEdge::left});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W2", "D1").rootPane, leaf("H", {8}));
    EXPECT_EQ(result->state.window(7)->workspaceID, "W1");

    // Pinned to all workspaces: it leaves its container and, like a joined window, is filed
    // under the workspace of the tree it entered.
    result = StateReducer::reduceSplitPaneWithWindow(result->state, {9, "T", SplitEdge::right});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W2", "D1").floatingPane, std::nullopt);
    EXPECT_EQ(result->state.window(9)->workspaceID, "W1");
    // The second split works on the state left by the first. T {1} gains 7 on its left, then T is
    // split again with 9 on its right, so reading the leaves from first to last gives 7, 1, 9.
    EXPECT_EQ(PaneLayoutEngine::allWindowIDs(*layoutOf(result->state, "W1", "D1").rootPane),
              (std::vector<uint32_t>{7, 1, 9}));
}

// Joining windows.

TEST(JoinWindows, TheTargetIsLookedUpFirst) {
    // In each command the first number is the window that joins and the second is its target. With
    // 8 and 9 both unknown the error names 9, the target; only when the target exists, as window 1
    // does, is the missing 8 reported.
    const OrvaneState state =
        StateBuilder().display("D1").workspace("W1", "One").windows("W1", "D1", {1}).build();
    for (const auto& [window, target, message] :
         {std::tuple<uint32_t, uint32_t, std::string>{8, 9, "Window not found: 9"},
          {8, 1, "Window not found: 8"}}) {
        const ReduceResult tiled =
            StateReducer::reduceTileWindow(state, {window, target, SplitAxis::horizontal});
        const ReduceResult tabbed = StateReducer::reduceTabWindow(state, {window, target});
        ASSERT_FALSE(tiled.ok());
        ASSERT_FALSE(tabbed.ok());
        EXPECT_EQ(errorDescription(tiled.error()), message);
        EXPECT_EQ(errorDescription(tabbed.error()), message);
    }
}

// A container holds tabs only, so the tile command's axis has no effect here and both commands
// must give the same layout.
TEST(JoinWindows, OntoAFloatingContainerBothCommandsAddATab) {
    DisplayLayout layout = tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})));
    layout.floatingPane = leaf("floating-F", {5});
    // The container starts put away; joining it must bring it back, which the empty floatingAway
    // below confirms.
    layout.setFloatingPutAway(true);
    layout.centeredPaneID = "B";
    layout.zoomedPaneID = "B";
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .layout("W1", "D1", layout)
                                  .windows("W1", "D1", {1, 2, 5})
                                  .build();

    // Both calls start from the same untouched state, so the second does not build on the first.
    for (const ReduceResult& result :
         {StateReducer::reduceTabWindow(state, {1, 5}),
          StateReducer::reduceTileWindow(state, {1, 5, SplitAxis::vertical})}) {
        ASSERT_TRUE(result.ok());
        const DisplayLayout& joined = layoutOf(result->state, "W1", "D1");
        // Window 1 is appended after 5 and becomes the shown tab, index 1.
        EXPECT_EQ(joined.floatingPane, leaf("floating-F", {5, 1}, 1));
        EXPECT_EQ(joined.floatingAway, std::nullopt);
        EXPECT_EQ(joined.centeredPaneID, std::nullopt);
        // Zoom on B stays while centring on B is cleared, unlike a split into a tree, where both
        // go.
        EXPECT_EQ(joined.zoomedPaneID, "B");
        // A lost its only window, so A and the split S disappear and B becomes the root.
        EXPECT_EQ(joined.rootPane, leaf("B", {2}));
    }
}

TEST(JoinWindows, OntoAFreeWindowOfAFloatingDisplayStartsATiledTree) {
    // The layout has a mode but no tree, so windows 1 to 3 start out in no pane.
    DisplayLayout floating;
    floating.mode = DisplayMode::floating;
    const OrvaneState state =
        StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "One")
            .layout("W1", "D1", floating)
            .windows("W1", "D1", {1, 2, 3})
            .windows("W1", "D2", {4})
            .window(2, "W1", "D2", [](WindowRecord& w) { w.isFloating = true; })
            .build();
    {
        // The numbering belongs to this block; the next block has its own object and counts from 1
        // again.
        DeterministicIDs ids;
        const ReduceResult result = StateReducer::reduceTabWindow(state, {2, 1});
        ASSERT_TRUE(result.ok());
        const DisplayLayout& layout = layoutOf(result->state, "W1", "D1");
        EXPECT_EQ(layout.mode, DisplayMode::tiled);
        // The target had no pane, so one is made holding 1 and then 2, with 2 shown. That is why
        // the effects park window 1 and the bar reads 1/2: shown index 1 of two tabs.
        EXPECT_EQ(layout.rootPane, leaf(ids.uuid(1), {1, 2}, 1));
        EXPECT_EQ(result->state.window(2)->displayUUID, "D1");
        // Joining leaves the floating flag as it was, whereas splitting a pane with a window
        // clears it.
        EXPECT_TRUE(result->state.window(2)->isFloating);
        const OrvaneState& next = result->state;
        EXPECT_EQ(effectText(result->effects),
                  (Lines{"unpark[2]", frameOf(next, "D1", 2), "focus2", "park[1]",
                         "bars[" + ids.uuid(1) + ":1/2]", "checkpoint"}));
    }
    {
        DeterministicIDs ids;
        // D2 has no layout at all: one is made for it.
        const ReduceResult result =
            StateReducer::reduceTileWindow(state, {1, 4, SplitAxis::vertical});
        ASSERT_TRUE(result.ok());
        // Ids are drawn in the order target pane, split, joining pane, hence 1, 2 and 3. The
        // target window 4 comes first in the split and the joining window 1 second.
        EXPECT_EQ(layoutOf(result->state, "W1", "D2").rootPane,
                  vsplit(ids.uuid(2), 0.5, leaf(ids.uuid(1), {4}), leaf(ids.uuid(3), {1})));
    }
}

// Naming the same window twice leaves the tree alone but still lays the display out again. With
// zoom on A gone, B is visible too, so both windows are unparked and framed, and the named window
// 2 gets the focus.
TEST(JoinWindows, ToItselfRetilesTheDisplayWithoutZoom) {
    DisplayLayout layout = tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})));
    layout.zoomedPaneID = "A";
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .layout("W1", "D1", layout)
                                  .windows("W1", "D1", {1, 2})
                                  .build();
    const ReduceResult result =
        StateReducer::reduceTileWindow(state, {2, 2, SplitAxis::horizontal});
    ASSERT_TRUE(result.ok());
    const OrvaneState& next = result->state;
    EXPECT_EQ(layoutOf(next, "W1", "D1").rootPane, layout.rootPane);
    EXPECT_EQ(layoutOf(next, "W1", "D1").zoomedPaneID, std::nullopt);
    EXPECT_EQ(effectText(result->effects),
              (Lines{"unpark[1,2]", frameOf(next, "D1", 1), frameOf(next, "D1", 2), "focus2",
                     "bars[]", "checkpoint"}));
}

TEST(JoinWindows, AnUnresolvedWorkspaceOnlyMovesTheRecord) {
    // Window 2 is filed under a workspace id that no workspace has, so there is no layout to join.
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .windows("W1", "D1", {1})
                                  .window(2, "gone", "D1")
                                  .build();
    const ReduceResult result = StateReducer::reduceTabWindow(state, {1, 2});
    ASSERT_TRUE(result.ok());
    // The joining window takes over the target's workspace id even though it resolves to nothing.
    // No frame, focus or bar effect follows, only the checkpoint.
    EXPECT_EQ(result->state.window(1)->workspaceID, "gone");
    EXPECT_EQ(effectText(result->effects), (Lines{"checkpoint"}));
}

TEST(JoinWindows, AWindowLeavesTheTreesOfItsFormerWorkspaceAndTheTargetDisplaysContainer) {
    DeterministicIDs ids;
    DisplayLayout target = tiledLayout(leaf("T", {1}));
    target.floatingPane = leaf("floating-F", {3, 4});
    // Window 7 appears in two trees of W2: in H under the current display setup, and alone in O
    // under the key OLD for a display that is not connected. Both have to let go of it when it
    // moves to W1.
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .workspace("W2", "Two")
                                  .layout("W1", "D1", target)
                                  .tree("W2", "D1", leaf("H", {7, 8}))
                                  .layoutUnder("OLD", "W2", "D9", tiledLayout(leaf("O", {7})))
                                  .windows("W1", "D1", {1, 3, 4})
                                  .windows("W2", "D1", {7, 8})
                                  .build();

    ReduceResult result = StateReducer::reduceTileWindow(state, {7, 1, SplitAxis::horizontal});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W2", "D1").rootPane, leaf("H", {8}));
    // O held nothing but window 7, so its root becomes empty, yet the entry for D9 stays in the
    // map; at() would throw if it had been removed.
    EXPECT_EQ(result->state.workspace("W2")->layoutsByTopology.at("OLD").at("D9").rootPane,
              std::nullopt);
    EXPECT_EQ(result->state.window(7)->workspaceID, "W1");

    // This time the window comes from the container of the same display. The container keeps
    // window 4, and 3 becomes a tab beside 1.
    result = StateReducer::reduceTabWindow(result->state, {3, 1});
    ASSERT_TRUE(result.ok());
    const DisplayLayout& joined = layoutOf(result->state, "W1", "D1");
    EXPECT_EQ(joined.floatingPane, leaf("floating-F", {4}));
    // The first join made a horizontal split of 1 and 7; the second turned the first pane into {1,
    // 3}. Read in order, that gives 1, 3, 7.
    EXPECT_EQ(PaneLayoutEngine::allWindowIDs(*joined.rootPane), (std::vector<uint32_t>{1, 3, 7}));
}

}  // namespace
}  // namespace orvane
