/*
 * Checks that the space the Dock takes on one display is kept free on the others too. The inset on
 * an edge is the distance between a display's frame and its visible frame there; apply() takes the
 * largest one and shrinks the visible frames that reserve less. Full frames, IDs and the main flag
 * stay as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Reducer/DockReservation.h"

namespace orvane {
namespace {

using Edge = DockReservation::Edge;

DisplayInfo display(std::string uuid, Rect frame, Rect visible, bool isMain = false) {
    return DisplayInfo{std::move(uuid), "Display", frame, visible, isMain};
}

// D1 keeps 70 points for the Dock at its bottom, D2 (to its right) keeps none.
std::vector<DisplayInfo> dockOnFirst() {
    // D1's visible area ends at 25 + 705 = 730 of 800, which leaves 70; D2's ends at 25 + 775 =
    // 800. The 25 points at the top do not count for the bottom edge.
    return {display("D1", Rect{0, 0, 1000, 800}, Rect{0, 25, 1000, 705}, true),
            display("D2", Rect{1000, 0, 1000, 800}, Rect{1000, 25, 1000, 775})};
}

TEST(DockReservation, EdgesFromTheirExactTexts) {
    EXPECT_EQ(DockReservation::edge("bottom"), Edge::bottom);
    EXPECT_EQ(DockReservation::edge("left"), Edge::left);
    EXPECT_EQ(DockReservation::edge("right"), Edge::right);
    // Matching is case-sensitive, and unknown texts give no edge instead of a default.
    EXPECT_EQ(DockReservation::edge("Bottom"), std::nullopt);
    EXPECT_EQ(DockReservation::edge("top"), std::nullopt);
    for (Edge edge : {Edge::bottom, Edge::left, Edge::right}) {
        EXPECT_EQ(DockReservation::edge(DockReservation::rawValue(edge)), edge);
    }
}

TEST(DockReservation, EveryDisplayKeepsTheLargestInset) {
    std::vector<DisplayInfo> result = DockReservation::apply(dockOnFirst(), Edge::bottom, false);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], dockOnFirst()[0]);
    // D2 reserved nothing, so its height drops by the full 70: 775 - 70 = 705.
    EXPECT_EQ(result[1].visibleFrame, (Rect{1000, 25, 1000, 705}));
    EXPECT_EQ(result[1].frame, dockOnFirst()[1].frame);
    EXPECT_EQ(result[1].uuid, "D2");
    EXPECT_FALSE(result[1].isMain);

    // With auto-hide nothing changes; without displays nothing comes back.
    EXPECT_EQ(DockReservation::apply(dockOnFirst(), Edge::bottom, true), dockOnFirst());
    EXPECT_TRUE(DockReservation::apply({}, Edge::bottom, false).empty());
}

TEST(DockReservation, LeftAndRightEdges) {
    std::vector<DisplayInfo> left = {
        display("D1", Rect{0, 0, 1000, 800}, Rect{60, 25, 940, 775}),
        display("D2", Rect{1000, 0, 1000, 800}, Rect{1010, 25, 990, 775})};
    std::vector<DisplayInfo> result = DockReservation::apply(left, Edge::left, false);
    EXPECT_EQ(result[0].visibleFrame, left[0].visibleFrame);
    // D2 already keeps 10 of the 60 points, so x moves by 50 and the width shrinks by 50; the
    // right edge stays at 2000.
    EXPECT_EQ(result[1].visibleFrame, (Rect{1060, 25, 940, 775}));

    std::vector<DisplayInfo> right = {
        display("D1", Rect{0, 0, 1000, 800}, Rect{0, 25, 950, 775}),
        display("D2", Rect{1000, 0, 1000, 800}, Rect{1000, 25, 1000, 775})};
    result = DockReservation::apply(right, Edge::right, false);
    EXPECT_EQ(result[0].visibleFrame, right[0].visibleFrame);
    // On the right edge only the width changes, 1000 - 50 = 950, and x stays.
    EXPECT_EQ(result[1].visibleFrame, (Rect{1000, 25, 950, 775}));
}

TEST(DockReservation, NegativeAndUnreadableInsetsGiveUpTheWholeInset) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<DisplayInfo> displays = dockOnFirst();
    // D2's visible frame reaches 10 points below its frame; D3's height is not a number.
    displays[1].visibleFrame = Rect{1000, 25, 1000, 785};
    displays.push_back(display("D3", Rect{2000, 0, 1000, 800}, Rect{2000, 25, 1000, nan}));
    std::vector<DisplayInfo> result = DockReservation::apply(displays, Edge::bottom, false);
    EXPECT_EQ(result[0], displays[0]);
    // D2's inset is 800 - 810 = -10 and counts as zero, so exactly 70 is taken off, not 80.
    EXPECT_EQ(result[1].visibleFrame.height, 785 - 70);
    // NaN is not equal to itself, so D3 is checked by isnan and by its frame, not as a whole. Its
    // NaN must not spoil the maximum for the others either.
    EXPECT_TRUE(std::isnan(result[2].visibleFrame.height));
    EXPECT_EQ(result[2].frame, displays[2].frame);

    // No display with a positive inset on the edge: nothing changes.
    std::vector<DisplayInfo> none = {
        display("D1", Rect{0, 0, 1000, 800}, Rect{0, 25, 1000, 790}),
        display("D2", Rect{1000, 0, 1000, 800}, Rect{1000, 0, 1000, 830}),
        display("D3", Rect{2000, 0, 1000, 800}, Rect{2000, 25, 1000, 775})};
    // The bottom insets are -15, -30 and 0, so the largest usable one is zero.
    EXPECT_EQ(DockReservation::apply(none, Edge::bottom, false), none);
}

}  // namespace
}  // namespace orvane
