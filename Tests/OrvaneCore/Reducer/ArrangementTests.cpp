/*
 * Checks how a requested tree of windows is applied to one workspace and display. The reducer
 * validates first, then takes the named windows out of their old panes, builds new panes from the
 * tree, joins them with what the display already shows, and picks the shown tab and the active
 * pane. Tests that compare pane ids hold a DeterministicIDs object, so uuid(n) stands for the nth
 * id drawn and the order of drawing is part of the expected result.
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

// Without a focus window the first leaf of the arrangement becomes the active pane.
Arrangement arrange(std::string workspace, std::string display, ArrangedNode root,
                    std::optional<uint32_t> focus = std::nullopt) {
    return Arrangement{std::move(workspace), std::move(display), std::move(root), focus};
}

// Each call makes one split and two leaves, which draw three ids in that order: split, left,
// right.
ArrangedNode sideBySide(std::vector<uint32_t> left, std::vector<uint32_t> right) {
    return ArrangedNode::split(SplitAxis::horizontal, 0.5, ArrangedNode::tabs(std::move(left)),
                               ArrangedNode::tabs(std::move(right)));
}

/// D1 shows W1 ("Main") with windows 1 and 2 side by side; W2 ("Other") holds 3 and 4 on D1.
OrvaneState arrangedTwoWorkspaces() {
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "Main")
        .workspace("W2", "Other")
        .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})))
        .tree("W2", "D1", leaf("C", {3, 4}))
        .windows("W1", "D1", {1, 2})
        .windows("W2", "D1", {3, 4})
        .build();
}

TEST(ApplyArrangement, ChecksTheWorkspaceThenTheDisplayThenTheWindowsInTreeOrder) {
    const OrvaneState state = arrangedTwoWorkspaces();
    struct Case {
        Arrangement arrangement;
        std::string message;
    };
    // 8 is in the left leaf and 7 in the right, so an error naming 8 shows that windows are
    // checked in tree order and not by number.
    const ArrangedNode unknownWindows = sideBySide({1, 8}, {7});
    for (const Case& c :
         {Case{arrange("Nowhere", "D9", unknownWindows), "Workspace not found: Nowhere"},
          Case{arrange("main", "D9", unknownWindows), "Display not found: D9"},
          Case{arrange("W1", "D1", unknownWindows), "Window not found: 8"}}) {
        // The first case is wrong in all three respects and the second in two, so each message
        // proves which check comes first. "main" passes the workspace check because names match in
        // any letter case.
        const ReduceResult result = StateReducer::reduceApplyArrangement(state, {c.arrangement});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(errorDescription(result.error()), c.message);
    }
}

TEST(ApplyArrangement, OnTheActiveWorkspaceTheArrangementTakesTheRightHalf) {
    // Made before the reducer runs, so that its first id is uuid(1).
    DeterministicIDs ids;
    const OrvaneState state = arrangedTwoWorkspaces();
    const ReduceResult result =
        StateReducer::reduceApplyArrangement(state, {arrange("MAIN", "D1", sideBySide({3}, {4}))});
    ASSERT_TRUE(result.ok());
    const OrvaneState& next = result->state;
    const DisplayLayout& layout = layoutOf(next, "W1", "D1");
    // The arrangement's own nodes take ids 1 to 3; the split that joins it to the old tree is made
    // afterwards and takes 4. The old tree keeps its ids and proportions in the left half.
    EXPECT_EQ(layout.rootPane,
              hsplit(ids.uuid(4), 0.5, hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})),
                     hsplit(ids.uuid(1), 0.5, leaf(ids.uuid(2), {3}), leaf(ids.uuid(3), {4}))));
    EXPECT_EQ(layout.activePaneID, ids.uuid(2));
    // Windows 3 and 4 were the whole of pane C, so W2 has no tree left on D1.
    EXPECT_EQ(layoutOf(next, "W2", "D1").rootPane, std::nullopt);
    for (uint32_t window : {3u, 4u}) EXPECT_EQ(next.window(window)->workspaceID, "W1");

    const Lines effects = effectText(result->effects);
    // An ASSERT, because the indices below would read past the end of a shorter list. The entries
    // 2 to 5 are counted but not compared.
    ASSERT_EQ(effects.size(), 8u);
    EXPECT_EQ(effects[0], "unpark[1,2,3,4]");  // the layout pass, every shown window
    EXPECT_EQ(effects[1], "unpark[3,4]");      // newly visible
    EXPECT_EQ(effects[6], "bars[]");
    EXPECT_EQ(effects[7], "checkpoint");
}

TEST(ApplyArrangement, OnAnEmptyTiledDisplayTheArrangementIsTheWholeTree) {
    DeterministicIDs ids;
    const OrvaneState state = arrangedTwoWorkspaces();
    const ReduceResult result = StateReducer::reduceApplyArrangement(
        state, {arrange("W1", "D2", ArrangedNode::tabs({3, 1}), 1u)});
    ASSERT_TRUE(result.ok());
    const DisplayLayout& layout = layoutOf(result->state, "W1", "D2");
    EXPECT_EQ(layout.mode, DisplayMode::tiled);
    // The last argument is the index of the shown tab: focus window 1 is second in {3, 1}, so the
    // index is 1.
    EXPECT_EQ(layout.rootPane, leaf(ids.uuid(1), {3, 1}, 1));
    EXPECT_EQ(layout.activePaneID, ids.uuid(1));
    // Window 1 was alone in pane A. The pane goes, and the split S is replaced by its remaining
    // child B.
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").rootPane, leaf("B", {2}));
    EXPECT_EQ(result->state.window(1)->displayUUID, "D2");
}

TEST(ApplyArrangement, AFloatingDisplayBecomesTiledWithItsOtherDocumentsOnTheLeft) {
    DeterministicIDs ids;
    // The windows cover the ways a document can be left out of the new tree: 6 is held by the
    // floating pane, 7 is minimised, 8 is transient, and 1 is in the arrangement itself. That
    // leaves 5 for the left half.
    DisplayLayout floating;
    floating.mode = DisplayMode::floating;
    floating.floatingFrames = {{1, Rect{0, 0, 10, 10}}, {5, Rect{5, 5, 10, 10}}};
    floating.floatingPane = leaf("floating-F", {6});
    floating.zoomedPaneID = "Z";
    floating.centeredPaneID = "Z";
    floating.centeredFrame = Rect{1, 2, 3, 4};
    const OrvaneState state =
        StateBuilder()
            .display("D1")
            .workspace("W1", "Main")
            .layout("W1", "D1", floating)
            .windows("W1", "D1", {1, 5, 6})
            .window(7, "W1", "D1", [](WindowRecord& w) { w.setMinimized(true); })
            .window(8, "W1", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; })
            .window(1, "W1", "D1", [](WindowRecord& w) { w.isFloating = true; })
            .build();
    const ReduceResult result =
        StateReducer::reduceApplyArrangement(state, {arrange("W1", "D1", ArrangedNode::tabs({1}))});
    ASSERT_TRUE(result.ok());
    const DisplayLayout& layout = layoutOf(result->state, "W1", "D1");
    EXPECT_EQ(layout.mode, DisplayMode::tiled);
    // Window 6 stays in its container and is not tiled as well.
    EXPECT_EQ(layout.rootPane,
              hsplit(ids.uuid(3), 0.5, leaf(ids.uuid(2), {5}), leaf(ids.uuid(1), {1})));
    // Window 1 loses its floating frame as it becomes tiled; window 5 keeps its own although it is
    // tiled as well.
    EXPECT_EQ(layout.floatingFrames, (std::map<uint32_t, Rect>{{5, Rect{5, 5, 10, 10}}}));
    EXPECT_EQ(layout.floatingPane, leaf("floating-F", {6}));
    // Both pane ids are cleared, since no pane Z exists in the new tree. The centred frame isn't
    // tied to a pane and stays.
    EXPECT_EQ(layout.zoomedPaneID, std::nullopt);
    EXPECT_EQ(layout.centeredPaneID, std::nullopt);
    EXPECT_EQ(layout.centeredFrame, (Rect{1, 2, 3, 4}));
    // The flag has to be cleared together with the move into a pane, or the window would count as
    // floating while tiled.
    EXPECT_FALSE(result->state.window(1)->isFloating);
}

TEST(ApplyArrangement, TheFocusWindowChoosesTheShownTabAndTheActivePane) {
    DeterministicIDs ids;
    const OrvaneState state = arrangedTwoWorkspaces();
    const ArrangedNode root = ArrangedNode::split(SplitAxis::vertical, 0.7, ArrangedNode::tabs({1}),
                                                  ArrangedNode::tabs({3, 2, 4}));
    ReduceResult result =
        StateReducer::reduceApplyArrangement(state, {arrange("W1", "D2", root, 2u)});
    ASSERT_TRUE(result.ok());
    // The ratio 0.7 and the vertical axis are taken over as given. Window 2 has index 1 in {3, 2,
    // 4}, and its pane, the third id drawn, becomes active in place of the first leaf.
    EXPECT_EQ(layoutOf(result->state, "W1", "D2").rootPane,
              vsplit(ids.uuid(1), 0.7, leaf(ids.uuid(2), {1}), leaf(ids.uuid(3), {3, 2, 4}, 1)));
    EXPECT_EQ(layoutOf(result->state, "W1", "D2").activePaneID, ids.uuid(3));
    EXPECT_EQ(effectText(result->effects).back(), "checkpoint");

    result = StateReducer::reduceApplyArrangement(state, {arrange("W1", "D2", root)});
    ASSERT_TRUE(result.ok());
    // The same input state again, but the id counter runs on: the split takes 4 and the leaves 5
    // and 6. With no focus window the first leaf, 5, is active.
    EXPECT_EQ(layoutOf(result->state, "W1", "D2").activePaneID, ids.uuid(5));
}

TEST(ApplyArrangement, AWindowNamedTwiceKeepsItsFirstPlaceOnly) {
    DeterministicIDs ids;
    const OrvaneState state = arrangedTwoWorkspaces();
    // Reading from the left, 3 and 1 take their places in the first leaf; the second 3 and the 1
    // in the right leaf are then dropped, leaving {3, 1} and {4}.
    const ArrangedNode root = sideBySide({3, 1, 3}, {1, 4});
    const ReduceResult result =
        StateReducer::reduceApplyArrangement(state, {arrange("W1", "D2", root, 1u)});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D2").rootPane,
              hsplit(ids.uuid(1), 0.5, leaf(ids.uuid(2), {3, 1}, 1), leaf(ids.uuid(3), {4})));
    // The focus window is looked for where it ended up, the left pane, and not in the right one
    // that also named it.
    EXPECT_EQ(layoutOf(result->state, "W1", "D2").activePaneID, ids.uuid(2));
}

TEST(ApplyArrangement, AnotherWorkspaceIsSwitchedToAndTheFocusWindowFocused) {
    const OrvaneState state = arrangedTwoWorkspaces();
    // W1 is active and window 1 is in it, so this moves the window to another workspace and
    // display and switches the workspace in one step.
    const ReduceResult result = StateReducer::reduceApplyArrangement(
        state, {arrange("W2", "D2", ArrangedNode::tabs({1}), 1u)});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state.activeWorkspaceID, "W2");
    EXPECT_EQ(result->state.window(1)->workspaceID, "W2");
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").rootPane, leaf("B", {2}));
    // Focus comes last, after the effects of the switch.
    EXPECT_EQ(effectText(result->effects).back(), "focus1");
}

TEST(ApplyArrangement, WhileCheckpointFrozenNothingIsPersisted) {
    OrvaneState state = arrangedTwoWorkspaces();
    state.checkpointFrozen = true;
    // An arrangement without windows is accepted and not an error.
    const ReduceResult result =
        StateReducer::reduceApplyArrangement(state, {arrange("W1", "D2", ArrangedNode::tabs({}))});
    ASSERT_TRUE(result.ok());
    // The bars effect, which came just before the checkpoint in the active workspace test above,
    // is now the last one.
    EXPECT_EQ(effectText(result->effects).back(), "bars[]");
}

}  // namespace
}  // namespace orvane
