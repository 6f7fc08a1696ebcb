/*
 * Checks the StateReducer helpers that move windows in and out of panes and read facts back from
 * the trees. The first tests cover taking a window out of layouts and joining it to a container,
 * with the follow-up changes to zoom, centring, active pane and put-away flag. The later ones
 * cover rebuilding a tree from a wanted set of windows, deriving each record's display, listing
 * tiled windows and turning learned size constraints into limits. Layouts are keyed by display set
 * and then by display, so several tests add a layout under another key to see whether it is
 * touched.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::DeterministicIDs;
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;

// Returns a reference into the state, so it shows later changes to the layouts. The workspace must
// exist and have layouts under the current display set, since nothing here handles a missing one.
const DisplayLayouts& current(const OrvaneState& state, const std::string& workspaceID) {
    return state.workspace(workspaceID)->layoutsByTopology.at(state.currentTopology().rawValue);
}

TEST(RemoveFromContainers, TakesTheWindowOutOfEveryLayoutOfTheWorkspace) {
    // Window 1 appears three times: in the zoomed pane on D1, in the floating container on D2 and
    // in a layout under the key OLD. Centring B, a pane that survives, lets the test tell a reset
    // from the loss of the centred pane.
    DisplayLayout zoomed = tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})));
    zoomed.zoomedPaneID = "A";
    zoomed.centeredPaneID = "B";
    DisplayLayout floating = tiledLayout(leaf("C", {3}));
    floating.floatingPane = leaf("floating-F", {1});
    floating.setFloatingPutAway(true);
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .layout("W1", "D1", zoomed)
                            .layout("W1", "D2", floating)
                            .layoutUnder("OLD", "W1", "D1", tiledLayout(leaf("O", {1, 4})))
                            .build();

    OrvaneState onlyCurrent = state;
    // The third argument limits the removal to the current display set, so the layout under OLD
    // must still hold window 1 afterwards.
    EXPECT_EQ(StateReducer::removeFromContainers(1, "W1", true, onlyCurrent),
              "D2");  // the last display found
    EXPECT_EQ(onlyCurrent.workspace("W1")->layoutsByTopology.at("OLD").at("D1").rootPane,
              leaf("O", {1, 4}));

    // Without the limit the other display sets are searched too. They do not affect the returned
    // display, which is why window 4, found just under OLD, is removed below but gives no result.
    EXPECT_EQ(StateReducer::removeFromContainers(1, "W1", false, state), "D2");
    const DisplayLayouts& layouts = current(state, "W1");
    // The zoomed leaf lost its last window: zoom and centring both go.
    EXPECT_EQ(layouts.at("D1").rootPane, leaf("B", {2}));
    EXPECT_EQ(layouts.at("D1").zoomedPaneID, std::nullopt);
    EXPECT_EQ(layouts.at("D1").centeredPaneID, std::nullopt);
    // The emptied floating container goes with its put-away flag.
    EXPECT_EQ(layouts.at("D2").floatingPane, std::nullopt);
    EXPECT_EQ(layouts.at("D2").floatingAway, std::nullopt);
    EXPECT_EQ(layouts.at("D2").rootPane, leaf("C", {3}));
    EXPECT_EQ(state.workspace("W1")->layoutsByTopology.at("OLD").at("D1").rootPane, leaf("O", {4}));

    EXPECT_EQ(StateReducer::removeFromContainers(2, "W9", false, state), std::nullopt);
    // A window only held under another key is found there but reported under none.
    EXPECT_EQ(StateReducer::removeFromContainers(4, "W1", false, state), std::nullopt);
}

TEST(RemoveFromContainers, AnUnzoomedLayoutKeepsItsCentredPane) {
    DisplayLayout centred = tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2})));
    centred.centeredPaneID = "A";
    OrvaneState state =
        StateBuilder().display("D1").workspace("W1", "One").layout("W1", "D1", centred).build();
    // Pane A disappears with window 1 and yet stays named as the centred pane. Centring is reset
    // together with a lost zoom, as in the test above, and not because the centred pane is gone.
    StateReducer::removeFromContainers(1, "W1", true, state);
    EXPECT_EQ(current(state, "W1").at("D1").centeredPaneID, "A");
}

TEST(JoinContainer, AppendsToTheActivePaneOrMakesTheFirstLeaf) {
    DeterministicIDs ids;
    DisplayLayout floatingMode = tiledLayout(leaf("F", {9}));
    floatingMode.mode = DisplayMode::floating;
    OrvaneState state =
        StateBuilder()
            .display("D1")
            .display("D2")
            .workspace("W1", "One")
            .workspace("W2", "Two")
            .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3}, 0)), "B")
            .tree("W2", "D1", leaf("C", {4}), "STALE")
            .layout("W2", "D2", floatingMode)
            .build();

    // The second argument is an index into the workspaces, so 0 means W1. Window 7 goes to the end
    // of the active pane B and becomes its shown tab, moving the active index from 0 to 2.
    StateReducer::joinContainer(7, 0, "D1", state);
    EXPECT_EQ(current(state, "W1").at("D1").rootPane,
              hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3, 7}, 2)));
    // A stale active pane: the first leaf, which becomes the active pane.
    StateReducer::joinContainer(8, 1, "D1", state);
    EXPECT_EQ(current(state, "W2").at("D1").rootPane, leaf("C", {4, 8}, 1));
    EXPECT_EQ(current(state, "W2").at("D1").activePaneID, "C");
    // A floating-mode layout is left alone.
    StateReducer::joinContainer(8, 1, "D2", state);
    EXPECT_EQ(current(state, "W2").at("D2").rootPane, leaf("F", {9}));
    // No layout yet: a tiled one with a one-tab leaf.
    StateReducer::joinContainer(5, 0, "D2", state);
    // The new leaf has the first generated ID, which also shows that the joins before it created
    // no pane or split.
    EXPECT_EQ(current(state, "W1").at("D2").rootPane, leaf(ids.uuid(1), {5}));
    EXPECT_EQ(current(state, "W1").at("D2").activePaneID, ids.uuid(1));
    EXPECT_EQ(current(state, "W1").at("D2").mode, DisplayMode::tiled);
}

TEST(JoinContainer, NothingIsCreatedWhereTheDisplayShowsAFloatingLayout) {
    DisplayLayout floatingMode;
    floatingMode.mode = DisplayMode::floating;
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .layout("W1", "D1", floatingMode)
                            .build();
    // W2 has no layout on D1, so a join would normally create a tiled one. The display is showing
    // the floating layout of W1, and in that case the state must stay exactly as it was.
    OrvaneState before = state;
    StateReducer::joinContainer(5, 1, "D1", state);
    EXPECT_EQ(state, before);
}

TEST(PaneHelpers, TidiedTreeKeepsWhatStaysAndAddsTheRest) {
    DeterministicIDs ids;
    DisplayInfo display = testing::builderDisplay("D1", 0);
    // The records share one frame and differ just in their id, so the expected trees cannot depend
    // on where the windows are.
    auto window = [](uint32_t id) {
        WindowRecord record;
        record.id = id;
        record.frame = Rect{700, 100, 200, 200};
        return record;
    };
    // Three outcomes follow from this tree. With part of it wanted, the existing panes are kept.
    // With windows 3 and 4 wanted, A empties and the split collapses to B, so the first leaf that
    // receives window 4 is B and not A. With window 6 alone wanted, no leaf is left to keep and a
    // new one with a generated ID is made.
    PaneNode tree = hsplit("S", 0.3, leaf("A", {1, 2}), leaf("B", {3}));
    // 2 goes, 4 and 5 join the active pane, the last added shown; ratios and ids stay.
    EXPECT_EQ(
        StateReducer::tidiedTree(tree, "B", {window(1), window(3), window(4), window(5)}, display),
        hsplit("S", 0.3, leaf("A", {1}), leaf("B", {3, 4, 5}, 2)));
    // A stale active pane: the first leaf.
    EXPECT_EQ(StateReducer::tidiedTree(tree, "GONE", {window(3), window(4)}, display),
              leaf("B", {3, 4}, 1));
    // Nothing wanted is left: a balanced tree of the windows; nothing at all: nothing.
    EXPECT_EQ(StateReducer::tidiedTree(tree, "A", {window(6)}, display), leaf(ids.uuid(1), {6}));
    EXPECT_EQ(StateReducer::tidiedTree(std::nullopt, std::nullopt, {}, display), std::nullopt);
}

TEST(PaneHelpers, RemoveWindowSparesOneDisplay) {
    DisplayLayout first = tiledLayout(leaf("A", {1}), "A");
    DisplayLayout second = tiledLayout(leaf("B", {1, 2}));
    second.floatingPane = leaf("floating-F", {1});
    DisplayLayouts table{{"D1", first}, {"D2", second}};
    // The last argument names a display to leave alone, so D2 keeps window 1 in both its tree and
    // its container. The second call spares none, and the container that becomes empty there is
    // dropped.
    StateReducer::removeWindow(1, table, std::string("D2"));
    EXPECT_EQ(table.at("D1").rootPane, std::nullopt);
    EXPECT_EQ(table.at("D1").activePaneID, "A");  // left naming the vanished leaf
    EXPECT_EQ(table.at("D2"), second);
    StateReducer::removeWindow(1, table, std::nullopt);
    EXPECT_EQ(table.at("D2").rootPane, leaf("B", {2}));
    EXPECT_EQ(table.at("D2").floatingPane, std::nullopt);
}

TEST(DisplayMembership, WindowsFollowTheTreesThatHoldThem) {
    DisplayLayout floatingOnly;
    floatingOnly.floatingPane = leaf("floating-F", {4});
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .tree("W1", "D2", leaf("A", {1, 2}))
                            .layout("W1", "D1", floatingOnly)
                            .tree("W1", "GONE", leaf("G", {5}))
                            .layoutUnder("OLD", "W1", "D1", tiledLayout(leaf("O", {6})))
                            .windows("W1", "D1", {1, 4, 5, 6})
                            .window(2, "W2", "D1")  // held by another workspace's tree
                            .build();
    // Window 1 moves to D2, whose tree holds it. Window 2 is in the same tree but its record
    // belongs to W2, so the tree of W1 has no say over it. Window 4 shows that a floating
    // container counts as well. Window 5 is held under a display that is not connected and
    // therefore keeps D1.
    StateReducer::deriveDisplayMembership(state);
    EXPECT_EQ(state.windows.at(1).displayUUID, "D2");
    EXPECT_EQ(state.windows.at(2).displayUUID, "D1");
    EXPECT_EQ(state.windows.at(4).displayUUID, "D1");
    EXPECT_EQ(state.windows.at(5).displayUUID, "D1");
    EXPECT_EQ(state.windows.at(6).displayUUID, "D1");

    OrvaneState none = StateBuilder()
                           .workspace("W1", "One")
                           .tree("W1", "D1", leaf("A", {1}))
                           .window(1, "W1", "X")
                           .build();
    // With no display connected the record keeps X, even though a tree under D1 holds the window.
    StateReducer::deriveDisplayMembership(none);
    EXPECT_EQ(none.windows.at(1).displayUUID, "X");
}

TEST(PaneLocation, TrackedWindowsOfTiledLayouts) {
    DisplayLayout withContainer = tiledLayout(leaf("A", {1}));
    withContainer.floatingPane = leaf("floating-F", {2});
    DisplayLayout floatingMode = tiledLayout(leaf("M", {3}));
    floatingMode.mode = DisplayMode::floating;
    floatingMode.floatingPane = leaf("floating-G", {4});
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .workspace("W3", "Three")
                            .layout("W1", "D1", withContainer)
                            .layout("W1", "D2", floatingMode)
                            .tree("W2", "D2", leaf("B", {5}))
                            .tree("W3", "D1", leaf("C", {6}))
                            .layoutUnder("OLD", "W1", "D1", tiledLayout(leaf("O", {7})))
                            .frozen("D2", "W2")
                            .build();
    // The flag restricts the result to workspaces on show: W1 on D1 and, through the freeze, W2 on
    // D2. Without it window 6 of the hidden W3 is added. Windows 3 and 4 stay out both times
    // because their layout is in floating mode, container included, and window 7 because it is
    // under another display set.
    EXPECT_EQ(StateReducer::tiledTrackedWindowIDs(state, true), (std::set<uint32_t>{1, 2, 5}));
    EXPECT_EQ(StateReducer::tiledTrackedWindowIDs(state, false), (std::set<uint32_t>{1, 2, 5, 6}));
}

TEST(SizeLimits, LearnedMinimumsAreCappedMaximumsTakenAsTheyAre) {
    OrvaneState state =
        StateBuilder()
            .display(
                DisplayInfo{"D1", "Small", Rect{0, 0, 1000, 825}, Rect{0, 25, 1000, 800}, true})
            .display(DisplayInfo{"D2", "Same", Rect{1000, 0, 800, 1025}, Rect{1000, 25, 800, 1000},
                                 false})
            .workspace("W1", "One")
            .window(1, "W1", "D1",
                    [](WindowRecord& w) {
                        // The fields are minimum width, minimum height, maximum width and maximum
                        // height; an empty one means that nothing was learned.
                        w.sizeConstraints = SizeConstraints{900.0, 700.0, {}, {}};
                    })
            .window(2, "W1", "D1",
                    [](WindowRecord& w) {
                        w.sizeConstraints = SizeConstraints{{}, 100.0, {}, 300.0};
                    })
            .window(3, "W1", "D1", [](WindowRecord& w) { w.sizeConstraints = SizeConstraints{}; })
            .build();
    // Both visible frames have the area 800 000: the first display gives the cap 600 x 480.
    auto minimums = StateReducer::minimumSizes(state);
    // The cap is 60 percent of the chosen visible frame: 1000 x 800 gives 600 x 480, which cuts
    // 900 x 700 down on both axes. The tie matters because D2 would have given 480 x 600. Window 2
    // has no minimum width, which becomes 0, and window 3 with empty constraints gets no entry.
    ASSERT_EQ(minimums.size(), 2u);
    EXPECT_EQ(minimums.at(1), (PaneLayoutEngine::MinimumSize{600, 480}));
    EXPECT_EQ(minimums.at(2), (PaneLayoutEngine::MinimumSize{0, 100}));
    auto maximums = StateReducer::maximumSizes(state);
    ASSERT_EQ(maximums.size(), 1u);
    EXPECT_EQ(maximums.at(2), (PaneLayoutEngine::MaximumSize{std::nullopt, 300.0}));

    // Without a display there is no frame to derive a cap from, so the learned minimum passes
    // through unchanged.
    state.displays.clear();
    EXPECT_EQ(StateReducer::minimumSizes(state).at(1), (PaneLayoutEngine::MinimumSize{900, 700}));
}

}  // namespace
}  // namespace orvane
