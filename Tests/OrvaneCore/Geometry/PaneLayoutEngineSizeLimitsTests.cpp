#include <gtest/gtest.h>

#include <limits>

#include "Geometry/PaneLayoutEngine.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::hsplit;
using testing::leaf;
using testing::vsplit;
using Minimums = PaneLayoutEngine::MinimumSizes;
using Maximums = PaneLayoutEngine::MaximumSizes;

double ratioOf(const PaneNode& tree) {
    return tree.asSplit().ratio;
}

PaneNode enforce(const PaneNode& tree, const Rect& in, const Minimums& minimums,
                 const Maximums& maximums = {}) {
    return PaneLayoutEngine::enforceSizeLimits(tree, in, minimums, maximums, 30, 4, 10);
}

// Limits far beyond any screen are summed without overflowing: two equal minimums still
// share the space equally, and maximums that large bound nothing.
TEST(EnforceSizeLimits, HugeLimitsAreSummedWithoutOverflow) {
    const double huge = std::numeric_limits<double>::max();
    PaneNode tree = hsplit("S", 0.3, leaf("A", {1}), leaf("B", {2}));
    EXPECT_EQ(ratioOf(enforce(tree, Rect{0, 0, 1010, 500}, {{1, {huge, 0}}, {2, {huge, 0}}})), 0.5);
    EXPECT_EQ(
        ratioOf(enforce(tree, Rect{0, 0, 1010, 500}, {}, {{1, {huge, huge}}, {2, {huge, huge}}})),
        0.3);
}

TEST(EnforceSizeLimits, EmptyTablesLeaveTheTreeAlone) {
    PaneNode tree = hsplit("S", 0.95, leaf("A", {1}), leaf("B", {2}));
    EXPECT_EQ(enforce(tree, Rect{0, 0, 1010, 500}, {}), tree);
}

TEST(EnforceSizeLimits, RatiosFollowMinimumsAndMaximums) {
    const Rect wide{0, 0, 1010, 500};
    PaneNode tree = hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2}));
    struct Case {
        const char* name;
        Minimums minimums;
        Maximums maximums;
        double ratio;
    };
    const Case cases[] = {
        {"minimum on the left", {{1, {700, 0}}}, {}, 0.7},
        {"minimums that do not fit share in proportion",
         {{1, {700, 0}}, {2, {500, 0}}},
         {},
         700.0 / 1200},
        {"a maximum on the left", {}, {{1, {300.0, std::nullopt}}}, 0.3},
        {"a maximum on the right", {}, {{2, {200.0, std::nullopt}}}, 0.8},
        {"a bound past the clamp", {{1, {950, 0}}}, {}, 0.85},
        {"a height limit does not bend a horizontal split", {}, {{1, {std::nullopt, 100.0}}}, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ratioOf(enforce(tree, wide, c.minimums, c.maximums)), c.ratio, 1e-9) << c.name;
    }
}

TEST(EnforceSizeLimits, SmallChangesKeepTheStoredRatio) {
    // 500.3 of 1000 would be 0.5003: less than 0.0005 away, so 0.5 stays exactly.
    PaneNode tree = hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2}));
    PaneNode result = enforce(tree, Rect{0, 0, 1010, 500}, {{1, {500.3, 0}}});
    EXPECT_EQ(ratioOf(result), 0.5);
    EXPECT_EQ(result, tree);
}

TEST(EnforceSizeLimits, TabbedPanesNeedTheirChrome) {
    // Two tabs of minimum 600 need 608 points; one tab 600.
    PaneNode tabbed = hsplit("S", 0.5, leaf("A", {1, 3}), leaf("B", {2}));
    EXPECT_NEAR(ratioOf(enforce(tabbed, Rect{0, 0, 1010, 500}, {{1, {600, 0}}})), 0.608, 1e-9);
    PaneNode single = hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2}));
    EXPECT_NEAR(ratioOf(enforce(single, Rect{0, 0, 1010, 500}, {{1, {600, 0}}})), 0.6, 1e-9);
    // Stacked: a tabbed pane's minimum height adds the bar and two insets.
    PaneNode stacked = vsplit("V", 0.5, leaf("A", {1, 3}), leaf("B", {2}));
    EXPECT_NEAR(ratioOf(enforce(stacked, Rect{0, 0, 500, 1010}, {{1, {0, 600}}})), 0.638, 1e-9);
}

TEST(EnforceSizeLimits, NestedSplitsAreAdjustedInTheirOwnRectangles) {
    PaneNode tree =
        hsplit("S", 0.5, hsplit("T", 0.5, leaf("A", {1}), leaf("B", {2})), leaf("C", {3}));
    PaneNode result = enforce(tree, Rect{0, 0, 1010, 500}, {{1, {400, 0}}, {2, {290, 0}}});
    // Left needs 400 + 10 + 290 = 700 of 1000.
    EXPECT_NEAR(ratioOf(result), 0.7, 1e-9);
    // The inner split has 700 points: u = 690, its first child needs 400.
    EXPECT_NEAR(ratioOf(result.asSplit().firstNode()), 400.0 / 690, 1e-9);
}

TEST(InferSplitResize, PicksTheInnermostSplitWhoseEdgeMoved) {
    const Rect bounds{0, 0, 1010, 810};
    PaneNode tree =
        vsplit("V", 0.5, hsplit("H", 0.5, leaf("A", {1}), leaf("B", {2})), leaf("C", {3}));
    // Window 1 lies at (0, 0, 500, 400). Its right edge moved by 11 points: nothing.
    EXPECT_EQ(PaneLayoutEngine::inferSplitResize(tree, bounds, 1, Rect{0, 0, 511, 400}, 10),
              std::nullopt);
    // By 12 points: the horizontal split takes (512 + 4) / 1000.
    auto right = PaneLayoutEngine::inferSplitResize(tree, bounds, 1, Rect{0, 0, 512, 400}, 10);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->splitID, "H");
    EXPECT_NEAR(right->ratio, 0.516, 1e-9);
    // The bottom edge moved: the horizontal split does not match, the vertical one does.
    auto bottom = PaneLayoutEngine::inferSplitResize(tree, bounds, 1, Rect{0, 0, 500, 500}, 10);
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->splitID, "V");
    EXPECT_NEAR(bottom->ratio, 0.63, 1e-9);
    // A window of the second child whose top edge moved; a window not laid out gives nothing.
    auto top = PaneLayoutEngine::inferSplitResize(tree, bounds, 3, Rect{0, 300, 1010, 510}, 10);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->splitID, "V");
    EXPECT_NEAR(top->ratio, 290.0 / 800, 1e-9);  // (300 - 10) / (810 - 10)
    EXPECT_EQ(PaneLayoutEngine::inferSplitResize(tree, bounds, 9, Rect{0, 300, 1010, 510}, 10),
              std::nullopt);
}

}  // namespace
}  // namespace orvane
