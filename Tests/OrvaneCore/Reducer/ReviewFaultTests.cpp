/*
 * Runs commands and live syncs through StateReducer and checks that windows, pane trees and
 * effects still agree. Within one display set a window has at most one leaf across the trees and
 * floating containers, a window in a tree is filed under that tree's workspace, and a window on
 * screen is not left parked. Each test builds a state with StateBuilder, reduces it and compares
 * the new state, the error or the listed effects. The placement tests rely on
 * windowPlacementFaults, whose own reports are pinned down first with hand-made states. Where a
 * test takes two steps, the second starts from the state the first returned.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"
#include "TestSupport/WindowPlacement.h"

namespace orvane {
namespace {

using testing::hsplit;
using testing::layoutOf;
using testing::leaf;
using testing::observed;
using testing::outline;
using testing::StateBuilder;
using testing::tiledLayout;
using testing::windowPlacementFaults;
using Lines = std::vector<std::string>;

ReduceResult reduce(const OrvaneState& state, OrvaneCommand command) {
    return StateReducer::reduce(state, command);
}

// An absent tree holds nothing, so a layout left without a root pane answers false instead of
// being dereferenced.
bool holds(const std::optional<PaneNode>& tree, uint32_t windowID) {
    return tree && tree->findLeafContaining(windowID) != nullptr;
}

// The placement rule itself, so that a checker built on it reports what it should.

TEST(WindowPlacement, NamesEachKindOfFault) {
    // Gives a fresh builder on each call, so a case can add its own trees without touching the
    // others. The records alone put 1 and 2 in W1 and 7 in W2, all on D1, with no pane yet.
    const auto base = [] {
        return StateBuilder()
            .display("D1")
            .workspace("W1", "One")
            .workspace("W2", "Two")
            .windows("W1", "D1", {1, 2})
            .windows("W2", "D1", {7});
    };
    struct Case {
        const char* what;
        OrvaneState state;
        // The exact lines expected, in order; an empty list means the state keeps the rule.
        Lines faults;
    };
    // Window 1 sits in both the tiled tree and the floating container of one layout, which counts
    // as two holders. Window 2 is in the container alone and is no fault.
    DisplayLayout withContainer = tiledLayout(leaf("A", {1}));
    withContainer.floatingPane = leaf("F", {1, 2});
    // Holders are counted per display set: window 1 under D1 and again under D1+D2 is fine, twice
    // under D1 is not. A copy in W2's tree breaks two rules at once, the count and the match with
    // the record's workspace, hence two lines. A recorded window that no tree holds, such as 2 in
    // the second case, is not a fault.
    const Case cases[] = {
        {"kept",
         base().tree("W1", "D1", leaf("A", {1, 2})).tree("W2", "D1", leaf("H", {7})).build(),
         {}},
        {"other display sets may hold it again",
         base()
             .tree("W1", "D1", leaf("A", {1}))
             .layoutUnder("D1+D2", "W1", "D2", tiledLayout(leaf("B", {1})))
             .build(),
         {}},
        {"twice in one set",
         base().layout("W1", "D1", withContainer).build(),
         {"window 1 is held 2 times under D1"}},
        {"in another workspace's tree",
         base().tree("W1", "D1", leaf("A", {1})).tree("W2", "D1", leaf("H", {1, 7})).build(),
         {"window 1 is held 2 times under D1",
          "window 1 of workspace W1 is held by workspace W2 under D1"}},
        {"a ghost",
         base().tree("W1", "D1", leaf("A", {1, 42})).build(),
         {"window 42 is held by workspace W1 under D1 without a record"}},
    };
    for (const Case& c : cases) EXPECT_EQ(windowPlacementFaults(c.state), c.faults) << c.what;
}

// Moving a tab into a pane of another workspace.

/// W1 is active: pane A [1, 2] on D1, pane C [5] on D2, no layout on D3. Hidden W2 holds
/// H [7, 8, 9] on D1; 9 is pinned to all workspaces. W3 is empty.
OrvaneState faultTwoWorkspaces() {
    return testing::settled(
        StateBuilder()
            .display("D1")
            .display("D2")
            .display("D3")
            .workspace("W1", "One")
            .workspace("W2", "Two")
            .workspace("W3", "Three")
            .tree("W1", "D1", leaf("A", {1, 2}))
            .tree("W1", "D2", leaf("C", {5}))
            .tree("W2", "D1", leaf("H", {7, 8, 9}))
            .windows("W1", "D1", {1, 2})
            .windows("W1", "D2", {5})
            .windows("W2", "D1", {7, 8})
            .window(9, "W2", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
            .build());
}

// Moves windows out of hidden W2 into trees that W1 shows. Window 9 is the harder one: its pin
// shows it on all workspaces, yet it still has a leaf in H that must go and a record that must
// follow it.
TEST(ReviewFaults, AMovedTabLeavesTheTreesOfItsOwnWorkspace) {
    struct Case {
        uint32_t window;
        OrvaneCommand command;
        // The display whose W1 tree should hold the window afterwards. Pane A is on D1, so a move
        // into A expects D1; a move to D2 has to end up in the tree already there.
        const char* display;
    };
    const Case cases[] = {
        {7, commands::MoveTabToPane{7, "A", std::nullopt}, "D1"},
        {9, commands::MoveTabToPane{9, "A", 0}, "D1"},
        {7, commands::MoveTabToDisplay{7, "D2"}, "D2"},
        {9, commands::MoveTabToDisplay{9, "D2"}, "D2"},
    };
    const OrvaneState state = faultTwoWorkspaces();
    // The moves all start from the same state, so what one leaves behind cannot hide what another
    // does.
    for (const Case& c : cases) {
        const ReduceResult result = reduce(state, c.command);
        ASSERT_TRUE(result.ok()) << c.window;
        const OrvaneState& next = result->state;
        EXPECT_EQ(windowPlacementFaults(next), Lines{}) << c.window << " to " << c.display;
        // Both ends are checked because the placement rule alone would also pass if the window had
        // dropped out of every tree.
        EXPECT_FALSE(holds(layoutOf(next, "W2", "D1").rootPane, c.window)) << c.window;
        EXPECT_TRUE(holds(layoutOf(next, "W1", c.display).rootPane, c.window)) << c.window;
        // Filed under the workspace of the tree it entered, pinned or not.
        EXPECT_EQ(next.window(c.window)->workspaceID, "W1") << c.window;
    }
}

// W1 has no tree on D3, so there is no pane to join. Window 9 leaves H, which keeps 7 and 8, and
// ends in no tree at all. Only the display in its record changes: the workspace follows a tree the
// window enters, and here it enters none, so it stays W2.
TEST(ReviewFaults, APinnedTabMovedToAFreeDisplayKeepsItsWorkspaceButNoTree) {
    const ReduceResult result = reduce(faultTwoWorkspaces(), commands::MoveTabToDisplay{9, "D3"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W2", "D1").rootPane, leaf("H", {7, 8}));
    EXPECT_EQ(result->state.window(9)->workspaceID, "W2");
    EXPECT_EQ(result->state.window(9)->displayUUID, "D3");
    EXPECT_EQ(windowPlacementFaults(result->state), Lines{});
}

TEST(ReviewFaults, APinnedWindowSplitIntoAPaneIsFiledWhereItLives) {
    // The split gives it the shown workspace, so a later move by its record takes it out
    // of that tree instead of leaving a second copy there.
    const ReduceResult split =
        reduce(faultTwoWorkspaces(), commands::SplitPaneWithWindow{9, "A", SplitEdge::right});
    ASSERT_TRUE(split.ok());
    EXPECT_EQ(split->state.window(9)->workspaceID, "W1");
    EXPECT_EQ(windowPlacementFaults(split->state), Lines{});

    // The target is given by the workspace's name: "Three" is W3. The move starts from the split's
    // result, so window 9 has to be taken out of W1's tree on D1 before it appears in W3's; a
    // record still saying W2 would point at the wrong tree.
    const ReduceResult moved = reduce(split->state, commands::MoveWindow{9, "Three"});
    ASSERT_TRUE(moved.ok());
    EXPECT_FALSE(holds(layoutOf(moved->state, "W1", "D1").rootPane, 9));
    EXPECT_TRUE(holds(layoutOf(moved->state, "W3", "D1").rootPane, 9));
    EXPECT_EQ(windowPlacementFaults(moved->state), Lines{});
}

TEST(ReviewFaults, MovingATabWithoutARecordChangesNothing) {
    const OrvaneState state = faultTwoWorkspaces();
    // Pane A and display D2 both exist, so the missing record of window 42 is the only reason to
    // refuse. Both commands must give the same error text.
    for (const OrvaneCommand& command :
         {OrvaneCommand(commands::MoveTabToPane{42, "A", std::nullopt}),
          OrvaneCommand(commands::MoveTabToDisplay{42, "D2"})}) {
        const ReduceResult result = reduce(state, command);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(errorDescription(result.error()), "Window not found: 42");
    }
}

TEST(ReviewFaults, JoiningAFreeWindowOfATiledDisplayChangesNothing) {
    // 6 is on D1 but in no pane of its tiled tree.
    const OrvaneState state = faultTwoWorkspaces();
    OrvaneState withFree = state;
    // Copies the record of window 1 under number 6, which gives 6 the same workspace and display
    // but no leaf. The id inside the record has to be changed too, to agree with its key in the
    // map.
    withFree.windows.insert_or_assign(6, [&] {
        WindowRecord record = *state.window(1);
        record.id = 6;
        return record;
    }());
    for (const OrvaneCommand& command :
         {OrvaneCommand(commands::TabWindow{1, 6}),
          OrvaneCommand(commands::TileWindow{1, 6, SplitAxis::vertical})}) {
        const ReduceResult result = reduce(withFree, command);
        // Unlike a window without a record, this is no error: the reduction succeeds with an equal
        // state and no effects, not even a checkpoint.
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->state, withFree);
        EXPECT_TRUE(result->effects.empty());
    }
}

// Live sync.

TEST(ReviewFaults, ANativeTabTakesItsPredecessorsPlaceInTheFloatingContainer) {
    // Window 1 is tiled, while 5 and 6 share the floating container. Replacing 5 must therefore
    // touch the container and leave the tree alone.
    DisplayLayout layout = tiledLayout(leaf("A", {1}));
    layout.floatingPane = leaf("F", {5, 6});
    const OrvaneState state = testing::settled(StateBuilder()
                                                   .display("D1")
                                                   .workspace("W1", "One")
                                                   .layout("W1", "D1", layout)
                                                   .windows("W1", "D1", {1, 5, 6})
                                                   .build());
    // Window 5 is left out of what the sync observes, as a window that has gone.
    std::vector<WindowRecord> windows = observed(state, {5});
    WindowRecord successor = *state.window(5);
    successor.id = 50;
    // This link lets 50 inherit the place of 5. Without it, 50 would be a new window with no claim
    // to the slot in F.
    successor.nativeTabPredecessor = 5;
    windows.push_back(successor);

    const ReduceResult result = StateReducer::syncObserved(state, state.displays, windows, {});
    ASSERT_TRUE(result.ok());
    const DisplayLayout& after = layoutOf(result->state, "W1", "D1");
    // The order matters as well: 50 stands where 5 stood, ahead of 6, and is not appended at the
    // end.
    EXPECT_EQ(after.floatingPane, leaf("F", {50, 6}));
    EXPECT_EQ(after.rootPane, leaf("A", {1}));
    EXPECT_FALSE(result->state.windows.contains(5));
    EXPECT_EQ(windowPlacementFaults(result->state), Lines{});
}

TEST(ReviewFaults, ADisplayListedTwiceIsNoNewDisplaySet) {
    OrvaneState state = faultTwoWorkspaces();
    const std::vector<DisplayInfo> displays = state.displays;
    std::vector<DisplayInfo> repeated = displays;
    // The list now reads D1, D2, D3, D2. The repeat must be dropped before the displays are
    // compared or stored.
    repeated.push_back(displays[1]);
    // The second pass starts from the first one's result. It would expose a repeat that the first
    // pass had stored quietly and that only then looked like a change.
    for (int pass = 0; pass < 2; ++pass) {
        const ReduceResult result =
            StateReducer::syncObserved(state, repeated, observed(state), {});
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(outline(result->effects), Lines{}) << pass;
        EXPECT_EQ(result->state.displays, displays) << pass;
        state = result->state;
    }
}

TEST(ReviewFaults, AStagedPaneThatLosesItsLastWindowInASyncIsNoLongerStaged) {
    struct Case {
        const char* what;
        // Marks a pane of the layout as zoomed or centred, before the state is built from it.
        std::function<void(DisplayLayout&)> stage;
    };
    const Case cases[] = {
        {"centred", [](DisplayLayout& l) { l.centeredPaneID = "B"; }},
        {"zoomed and centred",
         [](DisplayLayout& l) {
             l.zoomedPaneID = "B";
             l.centeredPaneID = "A";
         }},
    };
    for (const Case& c : cases) {
        // Pane B holds window 2 alone, so losing 2 empties B and leaves A as the only pane in the
        // tree.
        DisplayLayout layout = tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})));
        layout.floatingPane = leaf("F", {5});
        c.stage(layout);
        const OrvaneState state = StateBuilder()
                                      .display("D1")
                                      .workspace("W1", "One")
                                      .layout("W1", "D1", layout)
                                      .windows("W1", "D1", {1, 2, 5})
                                      .build();
        const ReduceResult result =
            StateReducer::syncObserved(state, state.displays, observed(state, {2}), {});
        ASSERT_TRUE(result.ok()) << c.what;
        const DisplayLayout& after = layoutOf(result->state, "W1", "D1");
        EXPECT_EQ(after.zoomedPaneID, std::nullopt) << c.what;
        // In the second case the centred pane A survives the sync, yet its centring is expected to
        // end together with the zoom on B.
        EXPECT_EQ(after.centeredPaneID, std::nullopt) << c.what;
        // The floating container shows again.
        const Lines effects = outline(result->effects);
        EXPECT_EQ(std::count(effects.begin(), effects.end(), "park[5]"), 0) << c.what;
    }
}

// Trees too deep to be read back.

/// A tree whose leaf "P0" (window 1) lies under `depth` splits; "P<i>" holds window i + 1.
PaneNode chain(int64_t depth) {
    PaneNode node = leaf("P0", {1});
    for (int64_t i = 1; i <= depth; ++i) {
        // Each round puts the tree so far beside one new leaf, under a new split. With depth 2 the
        // result is S2(S1(P0, P1), P2): P0 lies two splits down and P2 only one. A depth of 0
        // gives the bare leaf P0.
        node = hsplit("S" + std::to_string(i), 0.5, node,
                      leaf("P" + std::to_string(i), {static_cast<uint32_t>(i + 1)}));
    }
    return node;
}

TEST(ReviewFaults, ASplitThatWouldNestTooDeepIsRefused) {
    const int64_t limit = PaneLayoutEngine::maximumSplitDepth;
    std::vector<uint32_t> held;
    // The chain has one leaf more than it has splits, P0 to P<limit>, so windows 1 to limit + 1
    // need records. Number 999 has to lie above that range to be a window of its own.
    for (uint32_t id = 1; id <= static_cast<uint32_t>(limit) + 1; ++id) held.push_back(id);
    held.push_back(999);  // free on D1
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .tree("W1", "D1", chain(limit))
                                  .windows("W1", "D1", held)
                                  .build();
    const std::string refusal =
        "Cannot split the pane: a layout can nest at most " + std::to_string(limit) + " splits";
    // Both commands aim at the deepest leaf, one by pane and one through window 1, which P0 holds.
    // P0 already lies under as many splits as are allowed, so one more would make limit + 1.
    for (const OrvaneCommand& command :
         {OrvaneCommand(commands::SplitPaneWithWindow{999, "P0", SplitEdge::top}),
          OrvaneCommand(commands::TileWindow{999, 1, SplitAxis::vertical})}) {
        const ReduceResult result = reduce(state, command);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), StateError(stateErrors::InvalidArgument{refusal}));
    }
    // Beside the shallowest leaf the tree grows no deeper: accepted.
    const ReduceResult shallow = reduce(
        state, commands::SplitPaneWithWindow{999, "P" + std::to_string(limit), SplitEdge::top});
    ASSERT_TRUE(shallow.ok());
    EXPECT_EQ(PaneLayoutEngine::splitDepth(*layoutOf(shallow->state, "W1", "D1").rootPane), limit);
}

// Parking only what no display shows.

/// Whether the list leaves the window parked: a park not undone by a later unpark.
bool leftParked(const std::vector<SideEffect>& effects, uint32_t windowID) {
    // The effects are walked in order, so the last one naming the window decides: a park followed
    // by an unpark gives false, the reverse gives true. A window that no effect names counts as
    // not parked.
    bool parked = false;
    for (const SideEffect& effect : effects) {
        if (const auto* park = std::get_if<effects::ParkWindows>(&effect)) {
            if (std::ranges::count(park->windowIDs, windowID) > 0) parked = true;
        } else if (const auto* unpark = std::get_if<effects::UnparkWindows>(&effect)) {
            if (std::ranges::count(unpark->windowIDs, windowID) > 0) parked = false;
        }
    }
    return parked;
}

TEST(ReviewFaults, UnpinningAWindowAFrozenDisplayShowsLeavesItOnScreen) {
    // D2 is frozen on W2, which holds window 5; window 6 of W2 lives on D1, which shows W1.
    const OrvaneState state =
        StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "One")
            .workspace("W2", "Two")
            .tree("W1", "D1", leaf("A", {1}))
            .tree("W2", "D2", leaf("B", {5}))
            .windows("W1", "D1", {1})
            .window(5, "W2", "D2", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
            .window(6, "W2", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
            .frozen("D2", "W2")
            .build();
    // Passing false takes the pin off. Window 5 is still shown, because D2 stays frozen on its
    // workspace, so only the checkpoint follows.
    const ReduceResult shown = reduce(state, commands::PinWindow{5, false});
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(outline(shown->effects), (Lines{"checkpoint"}));
    // Starts again from the original state. Window 6 was on D1 only through its pin, since D1
    // shows W1, so without the pin it has to be parked.
    const ReduceResult hidden = reduce(state, commands::PinWindow{6, false});
    ASSERT_TRUE(hidden.ok());
    EXPECT_EQ(outline(hidden->effects), (Lines{"park[6]", "checkpoint"}));
}

TEST(ReviewFaults, FocusingAWindowHiddenByAZoomOnAnotherWorkspaceShowsIt) {
    // W2 is on screen; W1's pane A is zoomed, so its pane B with window 3 is parked.
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .tree("W1", "D1", hsplit("S1", 0.5, leaf("A", {1}), leaf("B", {3})))
                            .tree("W2", "D1", leaf("E", {6}))
                            .windows("W1", "D1", {1, 3})
                            .windows("W2", "D1", {6})
                            .active("W2")
                            .build();
    // The outer key is the display set and the inner one the display; with a single display both
    // read D1. W1 was added first, so it is workspace 0.
    state.workspaces[0].layoutsByTopology.at("D1").at("D1").zoomedPaneID = "A";
    // The switch parks window 3 as a hidden pane; the unzoom that follows must show it again.
    const ReduceResult result = reduce(state, commands::FocusWindow{3});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(layoutOf(result->state, "W1", "D1").zoomedPaneID, std::nullopt);
    // Only the net outcome is checked, as the list may rightly park window 3 and then show it
    // again. Window 1 must stay visible too: the zoom on A is lifted, not moved over to B.
    EXPECT_FALSE(leftParked(result->effects, 3)) << testing::describe(result->effects);
    EXPECT_FALSE(leftParked(result->effects, 1)) << testing::describe(result->effects);
}

// One leaf per window across a display set's trees and containers.

TEST(ReviewFaults, JoiningATargetWhoseRecordNamesAnotherDisplayJoinsItWhereItIsHeld) {
    // Window 3 sits in D2's floating container, but its record still names D1, which has no
    // layout; window 5 is tiled on D2.
    DisplayLayout onD2 = tiledLayout(leaf("A", {5}));
    onD2.floatingPane = leaf("floating-F", {3});
    // The record of window 3 and the layout that holds it disagree about the display. A join that
    // looked only at the record would search D1 and find no pane there.
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .display("D2")
                                  .workspace("W1", "One")
                                  .layout("W1", "D2", onD2)
                                  .windows("W1", "D1", {3})
                                  .windows("W1", "D2", {5})
                                  .build();
    for (const OrvaneCommand& command :
         {OrvaneCommand(commands::TabWindow{5, 3}),
          OrvaneCommand(commands::TileWindow{5, 3, SplitAxis::horizontal})}) {
        const ReduceResult result = reduce(state, command);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(windowPlacementFaults(result->state), Lines{}) << testing::commandText(command);
        const DisplayLayout after = layoutOf(result->state, "W1", "D2");
        // Window 5 was alone in the tiled tree, so after the join both windows are in the
        // container. This check must stop the test before the optional is read.
        ASSERT_TRUE(after.floatingPane) << testing::commandText(command);
        // The windows are collected across all leaves, so a shared tab and a split beside window 3
        // read the same here: 3, then 5.
        EXPECT_EQ(PaneLayoutEngine::allWindowIDs(*after.floatingPane),
                  (std::vector<uint32_t>{3, 5}));
    }
}

TEST(ReviewFaults, AWindowTiledSinceADisplaySetWasLeftLeavesTheContainerItRemembers) {
    // Under D1, window 1 was in the floating container; on D2 alone it was moved into the tree.
    DisplayLayout remembered = tiledLayout(leaf("A", {2}));
    remembered.floatingPane = leaf("floating-F", {1});
    const OrvaneState state = StateBuilder()
                                  .display("D2")
                                  .workspace("W1", "One")
                                  .tree("W1", "D2", leaf("B", {1, 2}))
                                  .layoutUnder("D1", "W1", "D1", remembered)
                                  .windows("W1", "D2", {1, 2})
                                  .build();
    // The display set changes from D2 to D1, which brings back the layout remembered for D1: pane
    // A with window 2, and window 1 in the container.
    const ReduceResult result =
        reduce(state, commands::CompleteTopologyChange{{testing::builderDisplay("D1", 0)}});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(windowPlacementFaults(result->state), Lines{});
    const DisplayLayout after = layoutOf(result->state, "W1", "D1");
    // Window 1 was tiled in the set just left, and that wins over the older container. It joins
    // the tree, and the container goes because it held nothing else; keeping both would give
    // window 1 two leaves.
    EXPECT_TRUE(holds(after.rootPane, 1));
    EXPECT_FALSE(after.floatingPane);
}

}  // namespace
}  // namespace orvane
