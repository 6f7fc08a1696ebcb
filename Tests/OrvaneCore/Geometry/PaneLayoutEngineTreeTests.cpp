/*
 * Checks the edits and queries on a pane tree, where an edit returns a new tree and leaves its
 * input as it was, so one constant tree can serve several expectations. An edit that relocates a
 * window takes it out of its old pane first, which can collapse a split or remove the target pane
 * before anything is inserted. Indices out of range are clamped, wrapped or ignored depending on
 * the operation. The tests that create splits put a sequential identifier source in place for
 * their own scope.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Geometry/PaneLayoutEngine.h"
#include "Model/OrvaneState.h"
#include "Support/UUIDSource.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using E = PaneLayoutEngine;

using testing::leaf;

// Takes the ratio last with a default of 0.5, unlike the shared builder of the same name, which
// takes it second. Only leaf is imported above, so calls here resolve to this helper.
PaneNode hsplit(std::string id, PaneNode a, PaneNode b, double ratio = 0.5) {
    return PaneNode::split(std::move(id), SplitAxis::horizontal, ratio, std::move(a), std::move(b));
}

// S1(A[1,2], S2(B[3], C[4]))
PaneNode sampleTree() {
    // The two splits differ in axis and ratio, so an edit applied to the wrong one shows up in a
    // comparison.
    return hsplit("S1", leaf("A", {1, 2}),
                  PaneNode::split("S2", SplitAxis::vertical, 0.4, leaf("B", {3}), leaf("C", {4})));
}

TEST(PaneTreeRemove, CollapsesSplitsAndEmptiesTheTree) {
    EXPECT_EQ(E::removeWindow(7, leaf("P", {7})), std::nullopt);
    PaneNode two = hsplit("S", leaf("A", {1}), leaf("B", {2}));
    EXPECT_EQ(E::removeWindow(1, two), leaf("B", {2}));
    // Removing 3 empties B, so S2 gives way to its remaining child C, which becomes the second
    // child of S1. S1 keeps its own identifier and ratio.
    EXPECT_EQ(E::removeWindow(3, sampleTree()), hsplit("S1", leaf("A", {1, 2}), leaf("C", {4})));
    EXPECT_EQ(E::removeWindow(99, sampleTree()), sampleTree());
}

TEST(PaneTreeRemove, DuplicatesInOneLeafLoseTheFirstOnlyAndEveryLeafLosesIt) {
    // Within a leaf the search stops at the first match, so {5, 6, 5} keeps its last 5. Across
    // leaves it goes on, so both A and B lose theirs.
    EXPECT_EQ(E::removeWindow(5, leaf("P", {5, 6, 5})), leaf("P", {6, 5}));
    EXPECT_EQ(E::removeWindow(5, hsplit("S", leaf("A", {5, 1}), leaf("B", {2, 5}))),
              hsplit("S", leaf("A", {1}), leaf("B", {2})));
}

TEST(PaneTreeRemove, ActiveIndexFollowsTheShownTab) {
    struct Case {
        uint32_t removed;
        int64_t active;
        std::vector<uint32_t> windows;
        int64_t expected;
    };
    // Removing a tab before the active one shifts the index down by one, so the same window stays
    // shown: without 1, index 2 becomes 1 and still means 3. Removing the active tab keeps the
    // index, which then shows the next window, or the last one if none follows. A stored index of
    // 9 ends up clamped to the last tab.
    const Case cases[] = {{3, 2, {1, 2}, 1},
                          {1, 2, {2, 3}, 1},
                          {1, 0, {2, 3}, 0},
                          {2, 1, {1, 3}, 1},
                          {1, 9, {2, 3}, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(E::removeWindow(c.removed, leaf("P", {1, 2, 3}, c.active)),
                  leaf("P", c.windows, c.expected))
            << "removing " << c.removed << " at active " << c.active;
    }
}

TEST(PaneTreeRemove, UntouchedSubtreesStayShared) {
    PaneNode tree = sampleTree();
    // The dereference relies on a tree being left; absence is the result only when the last window
    // goes.
    PaneNode edited = *E::removeWindow(1, tree);
    EXPECT_EQ(edited.asSplit().second, tree.asSplit().second);  // the same node, not a copy
    EXPECT_EQ(edited.asSplit().firstNode(), leaf("A", {2}));
}

TEST(PaneTreeMoveTab, MovesWithinAndAcrossPanes) {
    PaneNode tree = hsplit("S", leaf("A", {1, 2, 3}, 1), leaf("B", {4}));
    // The moved window becomes the active tab of its destination, here index 0, although 2 was
    // shown before.
    EXPECT_EQ(E::moveTab(tree, 3, "A", 0), hsplit("S", leaf("A", {3, 1, 2}, 0), leaf("B", {4})));
    // Without an index the tab goes to the end. Pane A showed 2 at index 1 and still shows it at
    // index 0 once 1 has left.
    EXPECT_EQ(E::moveTab(tree, 1, "B", std::nullopt),
              hsplit("S", leaf("A", {2, 3}, 0), leaf("B", {4, 1}, 1)));
    EXPECT_EQ(E::moveTab(tree, 1, "B", 99),
              hsplit("S", leaf("A", {2, 3}, 0), leaf("B", {4, 1}, 1)));
    // A negative index means the front, just as one past the end, like 99 above, means the end.
    EXPECT_EQ(E::moveTab(tree, 1, "B", -5),
              hsplit("S", leaf("A", {2, 3}, 0), leaf("B", {1, 4}, 0)));
    // The only window of B moved to B itself: B vanishes first, so the window leaves the tree.
    EXPECT_EQ(E::moveTab(tree, 4, "B", 0), leaf("A", {1, 2, 3}, 1));
    // The only window of the tree stays where it is.
    EXPECT_EQ(E::moveTab(leaf("A", {1}), 1, "A", std::nullopt), leaf("A", {1}, 0));
}

TEST(PaneTreeTabs, SelectCycleAndReorder) {
    const PaneNode three = leaf("P", {1, 2, 3}, 0);
    // Selection clamps to the nearest valid tab instead of wrapping as cycling does; an empty pane
    // gets index 0, and an unknown pane changes nothing.
    EXPECT_EQ(E::selectTab(three, "P", 99), leaf("P", {1, 2, 3}, 2));
    EXPECT_EQ(E::selectTab(three, "P", -1), leaf("P", {1, 2, 3}, 0));
    EXPECT_EQ(E::selectTab(leaf("P", {}), "P", 4), leaf("P", {}, 0));
    EXPECT_EQ(E::selectTab(three, "Q", 2), three);

    // The new index is the sum modulo the tab count, brought into the non-negative range: 0 - 1
    // gives 2, and 0 + 4 gives 1. An empty pane must be handled apart, since there is no count to
    // divide by.
    EXPECT_EQ(E::cycleTab(three, "P", -1), leaf("P", {1, 2, 3}, 2));
    EXPECT_EQ(E::cycleTab(three, "P", 4), leaf("P", {1, 2, 3}, 1));
    EXPECT_EQ(E::cycleTab(leaf("P", {}, 5), "P", 1), leaf("P", {}, 0));
    EXPECT_EQ(E::cycleTab(leaf("P", {1, 2, 3}, 7), "P", 0),
              leaf("P", {1, 2, 3}, 1));  // stored index, unclamped

    // The destination is clamped, so 99 means the end, and the active index moves along with the
    // shown tab 1. A source index outside the tabs, such as 3 or -1 below, leaves the pane
    // unchanged.
    EXPECT_EQ(E::reorderTab(three, "P", 0, 99), leaf("P", {2, 3, 1}, 2));
    EXPECT_EQ(E::reorderTab(leaf("P", {1, 2, 3}, 1), "P", 3, 0), leaf("P", {1, 2, 3}, 1));
    EXPECT_EQ(E::reorderTab(leaf("P", {1, 2, 3}, 0), "P", 1, 1), leaf("P", {1, 2, 3}, 0));
    EXPECT_EQ(E::reorderTab(leaf("P", {1, 2, 3}, 0), "P", -1, 1), leaf("P", {1, 2, 3}, 0));
}

TEST(PaneTreeTabs, CycleWithExtremeDeltasDoesNotOverflow) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    // max = 3 * 3074457345618258602 + 1, min = -(3 * 3074457345618258602) - 2.
    EXPECT_EQ(E::cycleTab(leaf("P", {1, 2, 3}, 2), "P", max), leaf("P", {1, 2, 3}, 0));
    // Adding first would overflow a signed integer, which is undefined, so both operands have to
    // be reduced modulo 3 beforehand. Here min leaves 1, and 0 + 1 = 1.
    EXPECT_EQ(E::cycleTab(leaf("P", {1, 2, 3}, 0), "P", min), leaf("P", {1, 2, 3}, 1));
    EXPECT_EQ(E::cycleTab(leaf("P", {1, 2, 3}, max), "P", max), leaf("P", {1, 2, 3}, 2));
    // Stored index and delta each reduce to 1, giving 2.
    EXPECT_EQ(E::cycleTab(leaf("P", {1, 2, 3}, min), "P", min), leaf("P", {1, 2, 3}, 2));
}

TEST(PaneTreeSplitPane, PlacesTheNewPaneByEdge) {
    SequentialUUIDSource ids;
    // Declared after the source it refers to, so it is destroyed first and the source outlives its
    // use.
    ScopedUUIDSource scope(ids);
    // Window 3 starts in Q beside 2, so Q survives the move and the outer split stays in place.
    const PaneNode tree = hsplit("S", leaf("P", {1}), leaf("Q", {2, 3}));
    auto left = E::splitPane(tree, "P", "N", 3, SplitEdge::left);
    ASSERT_TRUE(left);
    const PaneSplit& inner = left->asSplit().firstNode().asSplit();
    EXPECT_EQ(inner.axis, SplitAxis::horizontal);
    EXPECT_EQ(inner.ratio, 0.5);
    // Left puts the new pane first; bottom, further down, puts it second on the vertical axis. The
    // split pane itself keeps its identifier P in both cases.
    EXPECT_EQ(inner.firstNode(), leaf("N", {3}));
    EXPECT_EQ(inner.secondNode(), leaf("P", {1}));
    EXPECT_EQ(left->asSplit().secondNode(), leaf("Q", {2}, 0));

    auto bottom = E::splitPane(tree, "P", "N", 3, SplitEdge::bottom);
    const PaneSplit& stacked = bottom->asSplit().firstNode().asSplit();
    EXPECT_EQ(stacked.axis, SplitAxis::vertical);
    EXPECT_EQ(stacked.firstNode(), leaf("P", {1}));
    EXPECT_EQ(stacked.secondNode(), leaf("N", {3}));
    EXPECT_NE(inner.id, stacked.id);
    EXPECT_NE(stacked.id, "S");
}

TEST(PaneTreeSplitPane, NothingLeftToSplitIsAbsent) {
    EXPECT_EQ(E::splitPane(leaf("P", {1}), "P", "N", 1, SplitEdge::right), std::nullopt);
    // Window 1 is removed before the split, which empties P and leaves only Q, so the target no
    // longer exists. A pane therefore cannot be split with its own only window.
    EXPECT_EQ(
        E::splitPane(hsplit("S", leaf("P", {1}), leaf("Q", {2})), "P", "N", 1, SplitEdge::right),
        std::nullopt);
    EXPECT_EQ(E::splitPane(leaf("P", {1}), "Z", "N", 2, SplitEdge::right), std::nullopt);
}

TEST(PaneTreeSplitLeafAndAddTab, EditThePaneHoldingTheTarget) {
    SequentialUUIDSource ids;
    ScopedUUIDSource scope(ids);
    const PaneNode tree = hsplit("S", leaf("A", {1, 2}, 1), leaf("B", {3}));
    PaneNode split = E::splitLeaf(tree, 3, 1, SplitAxis::vertical);
    const PaneSplit& added = split.asSplit().secondNode().asSplit();
    EXPECT_EQ(added.axis, SplitAxis::vertical);
    EXPECT_EQ(added.ratio, 0.5);
    EXPECT_EQ(added.firstNode(), leaf("B", {3}));
    // Only the windows are compared, because the new pane's identifier is generated and not passed
    // in.
    EXPECT_EQ(added.secondNode().asLeaf().windowIDs, std::vector<uint32_t>{1});
    EXPECT_NE(added.secondNode().id(), added.id);
    EXPECT_EQ(split.asSplit().firstNode(), leaf("A", {2}, 0));

    // The target is looked up after the removal: with no window 99 to attach to, window 1 is still
    // gone from A and appears nowhere in the result. Callers that need to keep it must check the
    // target first.
    EXPECT_EQ(E::splitLeaf(tree, 99, 1, SplitAxis::horizontal),
              hsplit("S", leaf("A", {2}, 0), leaf("B", {3})));
    EXPECT_EQ(E::addTab(tree, 99, 1), hsplit("S", leaf("A", {2}, 0), leaf("B", {3})));

    EXPECT_EQ(E::addTab(tree, 3, 1), hsplit("S", leaf("A", {2}, 0), leaf("B", {3, 1}, 1)));
    // A window added to itself is left alone, since removing it first would take away the target
    // as well.
    EXPECT_EQ(E::addTab(tree, 1, 1), tree);
    EXPECT_EQ(E::addTab(leaf("A", {1}), 1, 2), leaf("A", {1, 2}, 1));
}

TEST(PaneTreeResize, ClampsTheRatioAndTouchesOnlyTheNamedSplit) {
    const PaneNode tree = sampleTree();
    struct Case {
        double ratio;
        double stored;
    };
    // Ratios are held between 0.15 and 0.85. NaN must end up at a bound too: stored as it is, it
    // would compare unequal even to itself and spoil later layout arithmetic.
    for (Case c : {Case{0.95, 0.85}, Case{0.05, 0.15}, Case{0.3, 0.3},
                   Case{std::numeric_limits<double>::quiet_NaN(), 0.85}}) {
        PaneNode resized = E::resizeSplit(tree, "S2", c.ratio);
        EXPECT_EQ(resized.asSplit().secondNode().asSplit().ratio, c.stored) << c.ratio;
        EXPECT_EQ(resized.asSplit().ratio, 0.5);
    }
    EXPECT_EQ(E::resizeSplit(tree, "A", 0.3), tree);  // a leaf's identifier names no split
    EXPECT_EQ(E::resizeSplit(tree, "none", 0.3), tree);
}

TEST(PaneTreeQueries, ListInTreeOrder) {
    // The empty pane D adds no window but is still listed as a leaf and counted as 0, so the
    // counts line up with the leaf identifiers by position.
    const PaneNode tree = hsplit("S", sampleTree(), leaf("D", {}));
    EXPECT_EQ(E::allWindowIDs(tree), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(E::allLeafIDs(tree), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(E::allLeafWindowCounts(tree), (std::vector<int64_t>{2, 1, 1, 0}));
    EXPECT_EQ(E::findLeaf("C", tree), leaf("C", {4}));
    EXPECT_EQ(E::findLeaf("S2", tree), std::nullopt);
}

TEST(PaneTreeQueries, StateLeavesLeaveOutFloatingContainers) {
    OrvaneState state;
    DisplayLayout first;
    first.rootPane = sampleTree();
    first.floatingPane = leaf("floating-X", {9});
    DisplayLayout second;
    second.rootPane = leaf("E", {5});
    state.workspaces = {Workspace{"W1", "One", {{"T1", {{"U", first}}}}},
                        Workspace{"W2", "Two", {{"T2", {{"U", second}}}}}};
    // The result is a set gathered across both workspaces, so it carries no tree order; floating-X
    // is absent although its window 9 exists.
    EXPECT_EQ(E::allLeafIDs(state), (std::set<std::string>{"A", "B", "C", "E"}));
}

}  // namespace
}  // namespace orvane
