/*
 * Checks how the pane trees of one or more displays are merged into a single row of columns for a
 * target display. The target's visible width sets the largest number of columns, the first source
 * shapes them, and later sources add their windows to the columns that are there. Each resulting
 * column is one leaf with its windows as tabs, so the tests read the result through columnsOf.
 * Pane ids are compared with those of the result's own leaves, not with the source names.
 */
#include <gtest/gtest.h>

#include "Geometry/LayoutCompaction.h"
#include "Reducer/TopologyReconciler.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::DeterministicIDs;
using testing::hsplit;
using testing::leaf;
using testing::vsplit;

DisplayInfo wide(double width) {
    DisplayInfo display;
    display.uuid = "T";
    display.frame = Rect{0, 0, width, 1000};
    display.visibleFrame = Rect{0, 25, width, 975};
    return display;
}

// Lists the windows of each leaf in the order TopologyReconciler::leaves returns them, which for a
// compacted tree means one entry per column.
std::vector<std::vector<uint32_t>> columnsOf(const PaneNode& root) {
    std::vector<std::vector<uint32_t>> result;
    for (const auto& each : TopologyReconciler::leaves(root)) result.push_back(each.windowIDs);
    return result;
}

TEST(LayoutCompaction, OneColumnPerThousandPointsOfVisibleWidth) {
    // The width is divided by 1000 and rounded down, so 1999 gives 1 and 3440 gives 3. Zero and
    // negative widths still give one column, so there is a place for the windows.
    const std::vector<std::pair<double, int64_t>> cases{{2560, 2}, {1999, 1}, {3440, 3},
                                                        {800, 1},  {0, 1},    {-5, 1}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(LayoutCompaction::maximumColumns(wide(width)), columns) << width;
}

TEST(LayoutCompaction, ColumnsFollowTheFirstSourceAndTheTargetWidth) {
    DeterministicIDs ids;
    const PaneNode tree = hsplit("S", 0.6, leaf("A", {1, 2}, 1), leaf("B", {3}));
    const LayoutCompaction::Source source{tree, wide(2000), "B"};

    // Two columns on 2560: the source's own ratio is kept and B stays active.
    auto two = LayoutCompaction::compact({source}, wide(2560));
    ASSERT_TRUE(two);
    EXPECT_EQ(columnsOf(two->root), (std::vector<std::vector<uint32_t>>{{1, 2}, {3}}));
    EXPECT_EQ(two->root.asSplit().ratio, 0.6);
    EXPECT_EQ(two->activePaneID, TopologyReconciler::leaves(two->root)[1].id);
    // Index 1 comes from leaf A, so window 2 stays the shown tab.
    EXPECT_EQ(TopologyReconciler::leaves(two->root)[0].activeIndex, 1);

    // One column on 1920: every window a tab of one leaf, the first container's tab shown.
    auto one = LayoutCompaction::compact({source}, wide(1920));
    ASSERT_TRUE(one);
    ASSERT_TRUE(one->root.isLeaf());
    EXPECT_EQ(one->root.asLeaf().windowIDs, (std::vector<uint32_t>{1, 2, 3}));
    // B was the active pane, yet index 1 still points at window 2, the shown tab of leaf A.
    EXPECT_EQ(one->root.asLeaf().activeIndex, 1);
    EXPECT_EQ(one->activePaneID, one->root.id());
}

TEST(LayoutCompaction, ThreeSideBySideLeavesGiveEqualColumns) {
    DeterministicIDs ids;
    const PaneNode tree =
        hsplit("S", 1.0 / 3, leaf("A", {1}), hsplit("T", 0.5, leaf("B", {2}), leaf("C", {3})));
    auto result = LayoutCompaction::compact({{tree, wide(3440), std::nullopt}}, wide(3440));
    ASSERT_TRUE(result);
    EXPECT_EQ(columnsOf(result->root), (std::vector<std::vector<uint32_t>>{{1}, {2}, {3}}));
    // A third for the first column, then half of the remaining two thirds, makes all three equally
    // wide.
    EXPECT_DOUBLE_EQ(result->root.asSplit().ratio, 1.0 / 3);
    EXPECT_DOUBLE_EQ(result->root.asSplit().secondNode().asSplit().ratio, 0.5);
    // The source names no active pane, so the first column becomes active.
    EXPECT_EQ(result->activePaneID, TopologyReconciler::leaves(result->root)[0].id);
}

TEST(LayoutCompaction, StackedLeavesShareAColumnAndLaterSourcesGoByTheirCentre) {
    DeterministicIDs ids;
    const PaneNode first =
        hsplit("S", 0.5, vsplit("V", 0.5, leaf("A", {1}), leaf("B", {2})), leaf("C", {3}));
    // The second source's leaves are centred at 10 % and 80 % of its width.
    const PaneNode second = hsplit("X", 0.2, leaf("D", {4}), leaf("E", {5}));
    // X splits at 0.2, so D spans 0 to 0.2 with its centre at 0.1, and E spans 0.2 to 1 with its
    // centre at 0.6. Measured against two equal columns, window 4 joins the left one and window 5
    // the right. Positions are relative, so the second display's width of 1000 does not matter.
    auto result = LayoutCompaction::compact(
        {{first, wide(2560), "B"}, {second, wide(1000), std::nullopt}}, wide(2560));
    ASSERT_TRUE(result);
    EXPECT_EQ(columnsOf(result->root), (std::vector<std::vector<uint32_t>>{{1, 2, 4}, {3, 5}}));
    // B was merged into the left column together with A, so that column takes over as the active
    // pane.
    EXPECT_EQ(result->activePaneID, TopologyReconciler::leaves(result->root)[0].id);
}

TEST(LayoutCompaction, AWindowListedTwiceKeepsOnlyItsFirstPlace) {
    DeterministicIDs ids;
    const PaneNode first = hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {3}));
    const PaneNode second = hsplit("X", 0.5, leaf("D", {2}), leaf("E", {1, 4}));
    auto result = LayoutCompaction::compact(
        {{first, wide(2560), std::nullopt}, {second, wide(2560), std::nullopt}}, wide(2560));
    ASSERT_TRUE(result);
    // Leaf D brings only window 2, already placed, and adds nothing. Leaf E loses window 1 but
    // keeps 4, which goes right because E's centre is at 0.75.
    EXPECT_EQ(columnsOf(result->root), (std::vector<std::vector<uint32_t>>{{1, 2}, {3, 4}}));
    // A later source repeating a window adds nothing.
    auto repeated = LayoutCompaction::compact(
        {{first, wide(2560), std::nullopt}, {leaf("Z", {3}), wide(2560), std::nullopt}},
        wide(1500));
    ASSERT_TRUE(repeated);
    EXPECT_EQ(columnsOf(repeated->root), (std::vector<std::vector<uint32_t>>{{1, 2, 3}}));
}

TEST(LayoutCompaction, NothingWithoutSources) {
    EXPECT_FALSE(LayoutCompaction::compact({}, wide(2560)));
}

}  // namespace
}  // namespace orvane
