/*
 * Checks the helpers that search pane trees, find what a display shows and edit it in place. Much
 * of it rests on one rule: a display shows the layout of the active workspace unless it is frozen,
 * and then that of its home workspace. The tests use a pair of displays, one of each sort, and
 * look for windows on both. For edits that find no target they compare the whole state with a copy
 * from before, so a stray change anywhere would show.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "Reducer/TopologyReconciler.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::DeterministicIDs;
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::vsplit;

TEST(PaneHelpers, TreeQueries) {
    // Window 1 is a tab of both A and B so that the search order matters, and the index of pane A
    // is 2 although it has two tabs, one past the last.
    PaneNode tree = hsplit("S", 0.5, vsplit("T", 0.5, leaf("A", {1, 2}, 2), leaf("B", {3, 1})),
                           leaf("C", {4}, 0));
    EXPECT_EQ(StateReducer::findPaneID(1, tree), "A");  // first leaf depth first
    EXPECT_EQ(StateReducer::findPaneID(9, tree), std::nullopt);
    EXPECT_EQ(StateReducer::findActiveWindow(tree, "A"),
              std::nullopt);  // index == count: no clamping
    // Leaf B gives no index and so shows its first tab, window 3.
    EXPECT_EQ(StateReducer::findActiveWindow(tree, "B"), 3u);
    // S is a split; only leaves have a shown window.
    EXPECT_EQ(StateReducer::findActiveWindow(tree, "S"), std::nullopt);
    EXPECT_EQ(StateReducer::firstLeafID(tree), "A");
    EXPECT_EQ(StateReducer::leafNode(4, tree)->id(), "C");

    // The flattened leaves come in depth-first order A, B, C and keep the stored index of A as it
    // is, out of range or not.
    auto leaves = TopologyReconciler::leaves(tree);
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0], (TopologyReconciler::Leaf{"A", {1, 2}, 2}));
    EXPECT_EQ(leaves[2], (TopologyReconciler::Leaf{"C", {4}, 0}));
}

TEST(PaneHelpers, BalancedInitialTreeSplitsByTheCentreLine) {
    DeterministicIDs ids;
    DisplayInfo display = testing::builderDisplay("D1", 0);  // centre line at x = 500
    // The windows are 200 wide, so the centre lies at x + 100: x = 400 puts it exactly on the line
    // at 500.
    auto at = [](uint32_t id, double x) {
        WindowRecord record;
        record.id = id;
        record.frame = Rect{x, 100, 200, 200};
        return record;
    };
    EXPECT_EQ(StateReducer::buildBalancedInitialTree({}, display), std::nullopt);
    // A single window gets a plain leaf whatever side it is on, and this draws one identifier. The
    // later calls draw three each, so the numbers depend on the order of these checks.
    EXPECT_EQ(StateReducer::buildBalancedInitialTree({at(1, 0)}, display), leaf(ids.uuid(1), {1}));

    // All left: the last moves right. All right (a centre on the line counts as right): the
    // first moves left. Identifiers are drawn split, first leaf, second leaf.
    EXPECT_EQ(StateReducer::buildBalancedInitialTree({at(1, 0), at(2, 50), at(3, 100)}, display),
              hsplit(ids.uuid(2), 0.5, leaf(ids.uuid(3), {1, 2}), leaf(ids.uuid(4), {3})));
    // The centres are 500, 800 and 900, all on the right, so window 1 is moved to the left half to
    // keep it from being empty.
    EXPECT_EQ(StateReducer::buildBalancedInitialTree({at(1, 400), at(2, 700), at(3, 800)}, display),
              hsplit(ids.uuid(5), 0.5, leaf(ids.uuid(6), {1}), leaf(ids.uuid(7), {2, 3})));
    // The centres are 900 and 100. Both sides have a window, so nothing is moved, and the side
    // follows from the position and not from the order in the list.
    EXPECT_EQ(StateReducer::buildBalancedInitialTree({at(1, 800), at(2, 0)}, display),
              hsplit(ids.uuid(8), 0.5, leaf(ids.uuid(9), {2}), leaf(ids.uuid(10), {1})));
}

// D1 shows W1 (active); D2 is frozen on W2.
OrvaneState frozenPair() {
    // W2 has a tiled pane and a floating container on D2. W1 has a tree for D2 as well, but the
    // freeze keeps it off screen; window 8 is there for lookups that must miss it.
    DisplayLayout floating = testing::tiledLayout(leaf("A2", {2}));
    floating.floatingPane = leaf("floating-X", {5});
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1, 6}, 1), leaf("B", {7})))
        .tree("W1", "D2", leaf("HIDDEN", {8}))
        .layout("W2", "D2", floating)
        .frozen("D2", "W2")
        .build();
}

TEST(PaneHelpers, ShownLayoutQueriesRespectFrozenDisplays) {
    OrvaneState state = frozenPair();
    EXPECT_EQ(StateReducer::paneID(7, state), "B");
    EXPECT_EQ(StateReducer::paneID(5, state), "floating-X");
    EXPECT_EQ(StateReducer::paneID(8, state), std::nullopt);  // W1's layout of D2 is not shown
    // Pane A holds {1, 6} with index 1, hence window 6.
    EXPECT_EQ(StateReducer::activeWindowID(state, "A"), 6u);
    EXPECT_EQ(StateReducer::activeWindowID(state, "floating-X"), 5u);
    EXPECT_EQ(StateReducer::activeTree(state, "D2"), leaf("A2", {2}));

    // Window 2 is on the frozen D2, whose home W2 still exists. It is not found all the same,
    // because without a valid active workspace no layout counts as shown.
    OrvaneState orphan = state;
    orphan.activeWorkspaceID = "W9";
    EXPECT_EQ(StateReducer::paneID(2, orphan), std::nullopt);
}

TEST(PaneHelpers, MutateAndRecordActivePane) {
    OrvaneState state = frozenPair();
    int calls = 0;
    // The callback returns the tree to store. It is called for shown trees only, so W1's tree for
    // D2 is not among the three calls, and handing back the same tree leaves the state equal.
    StateReducer::mutateActivePaneTrees(state, [&](const PaneNode& tree) {
        ++calls;
        return tree;
    });
    EXPECT_EQ(calls, 3);  // D1's tree, D2's tree and its floating pane
    EXPECT_EQ(state, frozenPair());

    StateReducer::recordActivePaneID("floating-X", state);  // floating panes are not searched
    EXPECT_EQ(state, frozenPair());
    StateReducer::recordActivePaneID("B", state);
    EXPECT_EQ(state.shownLayouts()->at("D1").activePaneID, "B");
    // The pane of a frozen display is recorded in the home workspace, so the check below reads
    // W2's own layouts instead of those of the active W1.
    StateReducer::recordActivePaneID("A2", state);
    EXPECT_EQ(state.workspace("W2")->layoutsByTopology.begin()->second.at("D2").activePaneID, "A2");
}

TEST(PaneLocation, LocatesTabsAndFloatingContainers) {
    OrvaneState state = frozenPair();
    auto tab = StateReducer::locatePane(1, state);
    ASSERT_TRUE(tab);
    EXPECT_EQ(*tab, (PaneLocation{"D1", "A", 0, 1, std::nullopt, std::nullopt, false, false}));
    auto floating = StateReducer::locatePane(5, state);
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->isFloating);
    EXPECT_TRUE(floating->floatingShown);
    EXPECT_EQ(StateReducer::locatePane(8, state), std::nullopt);

    // Floating-mode layouts hold no locations.
    state.updateShownLayouts(
        [](DisplayLayouts& layouts) { layouts["D1"].mode = DisplayMode::floating; });
    // The tree of D1 still holds window 1; the change of mode alone takes it out of the lookup.
    EXPECT_EQ(StateReducer::locatePane(1, state), std::nullopt);
}

TEST(PaneLocation, SettersEditTheShownLayout) {
    OrvaneState state = frozenPair();
    StateReducer::setZoomedPane("A2", "D2", state);
    StateReducer::setCenteredPane("A", "D1", state);
    StateReducer::setFloatingPutAway(true, "D2", state);
    auto shown = state.shownLayouts();
    EXPECT_EQ(shown->at("D2").zoomedPaneID, "A2");
    EXPECT_EQ(shown->at("D1").centeredPaneID, "A");
    EXPECT_EQ(shown->at("D2").floatingAway, true);
    // Not put away is stored as absent, not as false, so the layout compares equal to one that was
    // never put away.
    StateReducer::setFloatingPutAway(false, "D2", state);
    EXPECT_EQ(state.shownLayouts()->at("D2").floatingAway, std::nullopt);

    OrvaneState before = state;
    StateReducer::setFloatingPutAway(true, "D1", state);  // no floating container there
    StateReducer::setZoomedPane("Z", "D9", state);        // no such display
    EXPECT_EQ(state, before);

    // An active workspace that resolves to nothing: not even the frozen display is touched.
    OrvaneState orphan = frozenPair();
    orphan.activeWorkspaceID = "W9";
    const OrvaneState orphanBefore = orphan;
    StateReducer::setZoomedPane("A2", "D2", orphan);
    StateReducer::recordActivePaneID("A2", orphan);
    EXPECT_EQ(orphan, orphanBefore);
}

TEST(PaneLocation, OnTheActiveWorkspace) {
    OrvaneState state = frozenPair();
    // The question is answered from the workspace, display and pin flag of the record, which need
    // not be in the state. W2 is shown on D2 through the freeze, while D1 shows W1; a pinned
    // window counts as shown even there.
    WindowRecord record;
    record.workspaceID = "W2";
    record.displayUUID = "D2";
    EXPECT_TRUE(state.isShownOnItsDisplay(record));
    record.displayUUID = "D1";
    EXPECT_FALSE(state.isShownOnItsDisplay(record));
    record.pinnedAllWorkspaces = true;
    EXPECT_TRUE(state.isShownOnItsDisplay(record));
}

TEST(ResolveWorkspaceIndex, IdsFirstThenNamesIgnoringCase) {
    OrvaneState state =
        StateBuilder().workspace("1", "Main").workspace("2", "1").workspace("3", "Straße").build();
    // "1" is both the identifier of the first workspace and the name of the second. The identifier
    // wins, which gives index 0.
    EXPECT_EQ(StateReducer::resolveWorkspaceIndex(state, "1"), 0);
    EXPECT_EQ(StateReducer::resolveWorkspaceIndex(state, "main"), 0);
    // Matching needs full case folding, where ß equals ss; lowering letter by letter would miss
    // it.
    EXPECT_EQ(StateReducer::resolveWorkspaceIndex(state, "STRASSE"), 2);
    // Spaces are not trimmed, so the trailing one prevents a match.
    EXPECT_EQ(StateReducer::resolveWorkspaceIndex(state, "Main "), std::nullopt);
    EXPECT_EQ(StateReducer::resolveWorkspaceIndex(state, ""), std::nullopt);
}

TEST(FrozenDisplays, PruneRepairsTheBookkeeping) {
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .frozen("D1", "W9")    // home gone: becomes the active workspace
                            .frozen("GONE", "W2")  // display gone
                            .build();
    // Adds a home for a display that is not frozen, the third kind of stale entry beside the
    // missing home and the missing display.
    std::map<std::string, std::string> homes = state.frozenHomeWorkspaceIDs();
    homes["UNFROZEN"] = "W2";
    state.setFrozenHomeWorkspaceIDs(homes);
    StateReducer::pruneFrozenDisplays(state);
    // GONE leaves the set and the home table, UNFROZEN leaves the table, and D1 stays frozen but
    // now on the active W1.
    EXPECT_EQ(state.pinnedDisplayUUIDs, (std::set<std::string>{"D1"}));
    EXPECT_EQ(state.frozenHomeWorkspaceIDs(), (std::map<std::string, std::string>{{"D1", "W1"}}));

    // Without displays frozen displays are kept; an empty home table is stored absent.
    OrvaneState none = StateBuilder().workspace("W1", "One").frozen("GONE", "W1").build();
    StateReducer::pruneFrozenDisplays(none);
    EXPECT_EQ(none.pinnedDisplayUUIDs.size(), 1u);
    // Emptying the set by hand leaves a home without a frozen display. Pruning drops that entry
    // even though the state has no displays.
    none.pinnedDisplayUUIDs.clear();
    StateReducer::pruneFrozenDisplays(none);
    EXPECT_EQ(none.frozenHomes, std::nullopt);
}

}  // namespace
}  // namespace orvane
