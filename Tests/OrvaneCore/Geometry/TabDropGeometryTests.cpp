/*
 * Checks how a pointer position during a tab drag becomes a drop zone with a preview rectangle. A
 * candidate pane first decides which zones it offers; the point is then matched against compass
 * tiles around the pane's centre, bands along its edges, and joining as the remaining choice. The
 * source pane offers no join and, where it contains the point, keeps panes behind it from being
 * tried. The preview of the chosen zone is half the pane less half the gap, or the whole pane for
 * a join.
 */
#include "Geometry/TabDropGeometry.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using TabDropGeometry::resolve;

const TabDropZone left = TabDropZone::split(SplitEdge::left),
                  right = TabDropZone::split(SplitEdge::right),
                  top = TabDropZone::split(SplitEdge::top),
                  bottom = TabDropZone::split(SplitEdge::bottom), join = TabDropZone::join();

TabDropCandidate pane(std::string id, Rect frame, bool source = false, int windows = 1) {
    return {std::move(id), frame, source, windows};
}

TEST(TabDropGeometry, ZonesPerCandidate) {
    // Splitting a pane with its own single window would leave nothing behind, so no zone is
    // offered. With two windows the edges are possible, but joining its own pane is not.
    EXPECT_TRUE(pane("a", {}, true, 1).availableZones().empty());
    EXPECT_EQ(pane("a", {}, true, 2).availableZones(),
              (std::vector<TabDropZone>{left, right, top, bottom}));
    EXPECT_EQ(pane("a", {}, false, 0).availableZones(),
              (std::vector<TabDropZone>{left, right, top, bottom, join}));
}

TEST(TabDropGeometry, ResolvesTilesBandsAndJoin) {
    const Rect frame{0, 0, 1000, 500};
    const std::vector<TabDropCandidate> other{pane("p", frame)};
    struct Case {
        double x, y;
        std::optional<TabDropZone> zone;
        const char* why;
    };
    // Bands scale with the pane: 28 % is 280 points across but 140 down. Tiles are 44 points wide
    // with centres 52 apart, so the left one spans x from 426 to 470, well outside the 280-point
    // band.
    const std::vector<Case> cases{
        {280, 250, left, "exactly 28 % from the left counts"},
        {281, 250, join, "just past the band"},
        {720, 250, right, "28 % from the right"},
        {500, 140, top, "28 % from the top"},
        {500, 360, bottom, "28 % from the bottom"},
        {50, 50, left, "as near the left as the top: left wins"},
        {950, 450, right, "as near the right as the bottom: right wins"},
        {500, 250, join, "the centre tile"},
        {500 - 22 - 52, 250, left, "the left tile's outer edge, inside no band"},
        {500, 250 - 52, top, "the top tile"},
        {0, 0, left, "the frame's corner is inside"},
        {1000.5, 250, std::nullopt, "outside every candidate"},
    };
    for (const Case& c : cases) {
        auto resolution = resolve(c.x, c.y, other, 10);
        // Stops the test on a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ(resolution.has_value(), c.zone.has_value()) << c.why;
        if (!resolution) continue;
        EXPECT_EQ(resolution->zone, *c.zone) << c.why;
        EXPECT_EQ(resolution->paneID, "p");
        EXPECT_EQ(resolution->containerFrame, frame);
        EXPECT_EQ(resolution->previewRect, TabDropGeometry::previewRect(*c.zone, frame, 10));
    }
    // Equally near top and bottom gives top (a pane with no height: fractions against 1).
    EXPECT_EQ(resolve(300, 0, {pane("q", {0, 0, 1000, 0})}, 0)->zone, top);
}

TEST(TabDropGeometry, TheSourcePaneDecidesAloneWhereItContainsThePoint) {
    const Rect frame{0, 0, 1000, 500};
    // One window: nothing, and a candidate behind it at the same place is not tried.
    EXPECT_FALSE(resolve(500, 250, {pane("s", frame, true, 1), pane("o", frame)}, 0));
    // Two windows, away from tiles and bands: no join for the source.
    const std::vector<TabDropCandidate> two{pane("s", frame, true, 2)};
    // The point is 35 % from the left and 36 % from the bottom and touches no tile, so only a join
    // would remain, which the source lacks.
    EXPECT_FALSE(resolve(350, 320, two, 0));
    EXPECT_EQ(resolve(350, 320, {pane("o", frame)}, 0)->zone, join);
    EXPECT_EQ(resolve(500 + 52 + 10, 250, two, 0)->zone, right);  // the right tile
    EXPECT_EQ(resolve(500, 250, two, 0), std::nullopt);  // no centre tile: the middle is no band
}

TEST(TabDropGeometry, CompassTilesAndPreviews) {
    // The pane's centre is (300, 250), so the middle tile starts at 300 - 22 = 278 and 228; the
    // others are 52 points away along one axis.
    auto tiles = TabDropGeometry::compassTiles(pane("p", {100, 100, 400, 300}));
    // Has to stop the test on failure, because the tiles are indexed directly below.
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[0], (TabDropGeometry::CompassTile{left, {226, 228, 44, 44}}));
    EXPECT_EQ(tiles[1].rect, (Rect{330, 228, 44, 44}));
    EXPECT_EQ(tiles[2].rect, (Rect{278, 176, 44, 44}));
    EXPECT_EQ(tiles[3].rect, (Rect{278, 280, 44, 44}));
    EXPECT_EQ(tiles[4], (TabDropGeometry::CompassTile{join, {278, 228, 44, 44}}));
    EXPECT_EQ(TabDropGeometry::compassTiles(pane("s", {}, true, 2)).size(), 4u);

    const Rect p{10, 20, 400, 300};
    EXPECT_EQ(TabDropGeometry::previewRect(left, p, 10), (Rect{10, 20, 195, 300}));
    // The gap lies between the halves: (400 - 10) / 2 = 195, and the right half starts at 10 + 195
    // + 10 = 215.
    EXPECT_EQ(TabDropGeometry::previewRect(right, p, 10), (Rect{215, 20, 195, 300}));
    EXPECT_EQ(TabDropGeometry::previewRect(top, p, 10), (Rect{10, 20, 400, 145}));
    EXPECT_EQ(TabDropGeometry::previewRect(bottom, p, 10), (Rect{10, 175, 400, 145}));
    EXPECT_EQ(TabDropGeometry::previewRect(join, p, 10), p);
    // Narrower than the gap: zero, never negative.
    EXPECT_EQ(TabDropGeometry::previewRect(left, {0, 0, 6, 100}, 10).width, 0);
    // A pane with no width does not divide by zero; equally near left and right gives left.
    EXPECT_EQ(resolve(5, 10, {pane("z", {5, 0, 0, 1000})}, 0)->zone, left);
}

}  // namespace
}  // namespace orvane
