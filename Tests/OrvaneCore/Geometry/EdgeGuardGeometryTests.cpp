/*
 * Checks the thin bands laid along the edges of visible windows, each keyed by window number and
 * side. A band is built from the window frame, cut to the display area that holds the window's
 * centre, and dropped when a divider's hit rectangle covers too much of it. The divider test runs
 * the whole chain: layout, handles, hit rectangles, then bands.
 */
#include <gtest/gtest.h>

#include "Geometry/DragDropGeometry.h"
#include "Geometry/EdgeGuardGeometry.h"
#include "Geometry/PaneLayoutEngine.h"

namespace orvane {
namespace {

using G = EdgeGuardGeometry;
using Band = G::Band;

const Rect display{0, 0, 2000, 1200};

TEST(EdgeGuards, FourBandsAroundAWindow) {
    // Each band is 8 thick, 5 outside the edge and 3 inside: the right edge at 500 gives 497 to
    // 505. The length also gains 5 at both ends, so 400 becomes 410.
    auto bands = G::bands({{4711, Rect{100, 100, 400, 300}}}, {display}, {});
    EXPECT_EQ(bands, (std::vector<Band>{{"4711-left", {95, 95, 8, 310}},
                                        {"4711-right", {497, 95, 8, 310}},
                                        {"4711-top", {95, 95, 410, 8}},
                                        {"4711-bottom", {95, 397, 410, 8}}}));
}

TEST(EdgeGuards, CutToTheWindowsDisplayArea) {
    auto flush = G::bands({{1, Rect{0, 0, 400, 300}}}, {display}, {});
    ASSERT_EQ(flush.size(), 4u);
    // Uncut, this band would be (-5, -5, 8, 310); the display keeps only the 3 points inside the
    // window and takes 5 off the length.
    EXPECT_EQ(flush[0], (Band{"1-left", {0, 0, 3, 305}}));
    EXPECT_EQ(flush[2], (Band{"1-top", {0, 0, 405, 3}}));

    // Centre (1000, 600) on the first area's right edge: the second area takes it.
    const std::vector<Rect> areas{{0, 0, 1000, 1200}, {1000, 0, 1000, 1200}};
    auto onEdge = G::bands({{1, Rect{800, 500, 400, 200}}}, areas, {});
    ASSERT_EQ(onEdge.size(), 3u);  // the left band lies wholly in the first area
    EXPECT_EQ(onEdge[0], (Band{"1-right", {1197, 495, 8, 210}}));
    // The top band runs from 795 to 1205, and the second area keeps the 205 points from 1000 on.
    EXPECT_EQ(onEdge[1].frame, (Rect{1000, 495, 205, 8}));

    EXPECT_TRUE(
        G::bands({{1, Rect{1800, 1100, 400, 400}}}, {display}, {}).empty());  // centre outside
    EXPECT_TRUE(G::bands({}, {display}, {}).empty());
    EXPECT_TRUE(G::bands({{1, Rect{100, 100, 400, 300}}}, {}, {}).empty());
}

TEST(EdgeGuards, DividersKeepTheirGapFree) {
    const PaneNode tree = PaneNode::split("S", SplitAxis::horizontal, 0.5, PaneNode::leaf("A", {1}),
                                          PaneNode::leaf("B", {2}));
    const Rect bounds{0, 0, 1010, 800};
    auto frames = PaneLayoutEngine::computeLayout(tree, bounds, 30, 4, 10, std::nullopt,
                                                  std::nullopt, std::nullopt, 2)
                      .visibleWindowFrames;
    auto handles = DragDropGeometry::dividers(tree, bounds, 10);
    ASSERT_EQ(handles.size(), 1u);
    const Rect hit = G::dividerHitRect(handles[0]);
    // The hit rectangle reaches 7 points past the 10-point gap on both sides, from 493 to 517.
    EXPECT_EQ(hit, (Rect{493, 0, 24, 800}));
    std::vector<std::string> keys;
    for (const Band& band : G::bands(frames, {bounds}, {hit})) keys.push_back(band.key);
    // The bands facing the gap, 497 to 505 and 505 to 513, lie wholly inside the hit rectangle and
    // go. Window 1's top band stays, as only 12 of its 505 points of length are covered.
    EXPECT_EQ(keys, (std::vector<std::string>{"1-left", "1-top", "1-bottom", "2-right", "2-top",
                                              "2-bottom"}));

    EXPECT_EQ(
        G::dividerHitRect(DividerHandle{"V", SplitAxis::vertical, Rect{0, 100, 500, 10}, bounds}),
        (Rect{0, 93, 500, 24}));
}

TEST(EdgeGuards, SmallDividerOverlapKeepsTheBandAndOrderIsByNumber) {
    // Covers 3 of the right band's 8 points across: less than half.
    auto bands = G::bands({{30, Rect{100, 100, 400, 300}},
                           {7, Rect{600, 100, 100, 100}},
                           {12, Rect{800, 100, 100, 100}}},
                          {display}, {Rect{502, 0, 10, 2000}});
    std::vector<std::string> keys;
    for (const Band& band : bands) keys.push_back(band.key);
    // Windows sort as numbers; sorted as text, 12 and 30 would come before 7.
    EXPECT_EQ(keys, (std::vector<std::string>{"7-left", "7-right", "7-top", "7-bottom", "12-left",
                                              "12-right", "12-top", "12-bottom", "30-left",
                                              "30-right", "30-top", "30-bottom"}));
}

}  // namespace
}  // namespace orvane
