/*
 * Checks the showcase's layout arithmetic against numbers worked out by hand. The functions under
 * test take sizes or progress values and return rectangles, points or shadows, so a test needs no
 * window and shares no state with the others. Unit rectangles hold fractions of a space and become
 * points through inPoints; the desk test goes the other way with inside, then converts back.
 * Results of floating-point arithmetic are compared with a small tolerance, while values that must
 * come out unchanged are compared exactly.
 */
#include <gtest/gtest.h>

#include "Showcase/Desk.h"
#include "Showcase/FingersLayout.h"
#include "Showcase/MiniWindowLayout.h"
#include "Showcase/PointerGeometry.h"
#include "Showcase/ShowcaseScreenLayout.h"
#include "Showcase/ShowcaseShadow.h"
#include "Showcase/TileLayout.h"

namespace orvane::showcase {
namespace {

void expectNear(const PointRect& actual, const PointRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

TEST(ShowcaseScreenLayout, TheLargestSixteenByTenScreenCentredInTheSpace) {
    // The three spaces cover the three ways to fit. 600 by 300 is limited by its height: 300 · 1.6
    // = 480 wide, leaving (600 − 480) / 2 = 60 on the left. 320 by 400 is limited by its width:
    // 320 / 1.6 = 200 high, leaving 100 above. 512 by 320 already has the ratio and is filled.
    expectNear(ShowcaseScreenLayout::screenFrame({600, 300}), {60, 0, 480, 300});
    expectNear(ShowcaseScreenLayout::screenFrame({320, 400}), {0, 100, 320, 200});
    expectNear(ShowcaseScreenLayout::screenFrame({512, 320}), {0, 0, 512, 320});
}

TEST(UnitRect, InPointsAndUnclampedMix) {
    const UnitRect tile = TileLayout::all[1];
    const PointRect r = tile.inPoints({480, 300});
    expectNear(r, {244.8, 15, 223.2, 132});
    EXPECT_NEAR(r.centre().x, 356.4, 1e-9);
    EXPECT_NEAR(r.centre().y, 81, 1e-9);
    const UnitRect to{0, 0, 1, 1};
    EXPECT_EQ(tile.mixed(to, 0), tile);
    // Progress past 1 must carry on beyond the target, because an overshooting spring feeds it in.
    // At 1.1 the width is 0.465 + 1.1 · 0.535 = 1.0535 and x is 0.51 − 1.1 · 0.51 = −0.051; a
    // clamp would stop both at the target.
    const UnitRect past = tile.mixed(to, 1.1);
    EXPECT_GT(past.w, 1);
    EXPECT_LT(past.x, 0);
}

TEST(MiniWindowLayout, BarUnitIsSevenPercentBetweenSixAndTen) {
    // 50 · 0.07 = 3.5 is raised to 6, 120 · 0.07 = 8.4 is kept, and 143 · 0.07 = 10.01 is cut to
    // 10.
    const std::pair<double, double> cases[] = {
        {20, 6}, {50, 6}, {120, 8.4}, {10 / 0.07, 10}, {143, 10}, {400, 10},
    };
    for (const auto& [width, unit] : cases) {
        SCOPED_TRACE(width);
        EXPECT_NEAR(MiniWindowLayout::barUnitFor(width), unit, 1e-12);
    }
}

TEST(MiniWindowLayout, PartsStackFromTheTopEdge) {
    // 120 wide: b = 8.4. No tabs: the title bar's dots are centred in the top b.
    const auto plain = MiniWindowLayout::make({120, 80}, 0, true);
    EXPECT_TRUE(plain.tabPills.empty());
    ASSERT_EQ(plain.dots.size(), 3u);
    const double b = 8.4, dot = 0.38 * b, spacing = 0.22 * b;
    for (int i = 0; i < 3; ++i)
        expectNear(plain.dots[i], {0.45 * b + i * (dot + spacing), (b - dot) / 2, dot, dot});
    // The heading ends at 1.3·b + 0.4·b = 1.7·b, which is where the 0.35·b gap before the first
    // line starts.
    expectNear(plain.heading, {0.6 * b, b + 0.3 * b, 54, 0.4 * b});
    expectNear(plain.lines[0], {0.6 * b, 1.7 * b + 0.35 * b, 0.78 * 120, 0.25 * b});
    EXPECT_NEAR(plain.lines[3].width, 60, 1e-9);

    // Neither tabs nor title bar: the sketch starts 0.3·b below the top.
    const auto bare = MiniWindowLayout::make({120, 80}, 0, false);
    EXPECT_TRUE(bare.dots.empty());
    EXPECT_NEAR(bare.heading.y, 0.3 * b, 1e-12);

    // Two tabs share the strip (3 pt in from the sides and the top, 2 pt apart); the title
    // bar follows under the strip.
    const auto tabbed = MiniWindowLayout::make({120, 80}, 2, true);
    ASSERT_EQ(tabbed.tabPills.size(), 2u);
    // The pill width is what the insets and the gap leave: (120 − 2 · 3 − 2) / 2 = 56, so the
    // second pill starts at 3 + 56 + 2 = 61.
    expectNear(tabbed.tabPills[0], {3, 3, 56, 0.75 * b});
    expectNear(tabbed.tabPills[1], {61, 3, 56, 0.75 * b});
    EXPECT_NEAR(tabbed.dots[0].y, 3 + 0.75 * b + (b - dot) / 2, 1e-12);

    // The small minimums: a 50 pt window has b = 6, lines at least 1.5 and gaps at least 2.
    const auto small = MiniWindowLayout::make({50, 40}, 0, false);
    EXPECT_NEAR(small.heading.height, 2.4, 1e-12);
    EXPECT_NEAR(small.lines[0].y - small.heading.maxY(), 2.1, 1e-12);
    EXPECT_NEAR(small.lines[0].height, 1.5, 1e-12);
}

TEST(FingersLayout, ARowCentredOnTheHandWithTheOuterFingersLower) {
    // 480 · 0.032 = 15.36, but 100 · 0.032 = 3.2 falls under the minimum of 7.
    EXPECT_DOUBLE_EQ(FingersLayout::diameter(100), 7);
    EXPECT_DOUBLE_EQ(FingersLayout::diameter(480), 15.36);
    const auto four = FingersLayout::offsets(4, 10);
    ASSERT_EQ(four.size(), 4u);
    // Neighbours are 1.35 diameters apart, so four fingers of 10 start at −1.5 · 13.5 = −20.25.
    // The first and last sit 0.35 diameters lower.
    const Point expected[] = {{-20.25, 3.5}, {-6.75, 0}, {6.75, 0}, {20.25, 3.5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(four[i].x, expected[i].x, 1e-12);
        EXPECT_NEAR(four[i].y, expected[i].y, 1e-12);
    }
    // A single finger is both first and last, so it is centred and still lowered by 3.5.
    EXPECT_EQ(FingersLayout::offsets(1, 10), (std::vector<Point>{{0, 3.5}}));
    EXPECT_TRUE(FingersLayout::offsets(0, 10).empty());
}

TEST(PointerGeometry, TheTipSitsAtTheStacksTopLeft) {
    const Point p{100, 50};
    EXPECT_EQ(PointerGeometry::tip(p, 0), (Point{99, 48.5}));
    EXPECT_EQ(PointerGeometry::tip(p, 0.3), (Point{97, 48.5}));
    const auto outline = PointerGeometry::arrowOutline({0, 0, 10, 15});
    const Point expected[] = {{0, 0},      {0, 12},     {2.7, 9},   {4.7, 14.7},
                              {6.6, 13.5}, {4.7, 8.25}, {8.2, 8.25}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(outline[i].x, expected[i].x, 1e-12);
        EXPECT_NEAR(outline[i].y, expected[i].y, 1e-12);
    }
    // The product is checked, so the diameter and the scale may change together as long as the
    // drawn ring still grows from 5.6 to 25.2.
    EXPECT_NEAR(PointerGeometry::ringScale(0) * PointerGeometry::ringDiameter, 5.6, 1e-12);
    EXPECT_NEAR(PointerGeometry::ringScale(1) * PointerGeometry::ringDiameter, 25.2, 1e-12);
}

TEST(ShowcaseShadow, DeepensWithLift) {
    EXPECT_EQ(ShowcaseShadow::forLift(0), (ShowcaseShadow{0.14, 1.5, 0, 1}));
    const auto lifted = ShowcaseShadow::forLift(1);
    EXPECT_NEAR(lifted.opacity, 0.46, 1e-12);
    EXPECT_DOUBLE_EQ(lifted.radius, 17.5);
    EXPECT_DOUBLE_EQ(lifted.offsetY, 8);
}

TEST(Desk, TheDisplayIsLimitedByTheWidthOrTheHeight) {
    const Desk desk({512, 320});
    // Monitor, gap and laptop are centred as one group: 0.56 · 512 = 286.72, a gap of 25.6 and
    // 0.52 · 286.72 = 149.0944 add up to 461.4144, which leaves 25.2928 on either side.
    expectNear(desk.monitor, {25.2928, 41.648, 286.72, 179.2});
    EXPECT_NEAR(desk.standHeight, 21.504, 1e-9);
    expectNear(desk.laptop, {337.6128, 145.168, 149.0944, 93.184});
    EXPECT_NEAR(desk.pillCentre().x, 168.6528, 1e-9);
    // The pill is centred under the monitor, 14 below the foot of the stand: 41.648 + 179.2 +
    // 21.504 + 14 = 256.352.
    EXPECT_NEAR(desk.pillCentre().y, 256.352, 1e-9);

    // Wide and short: by the height; tall and narrow: by the width.
    EXPECT_NEAR(Desk({1000, 160}).monitor.width, 112 / 1.12 * 1.6, 1e-9);
    EXPECT_NEAR(Desk({300, 900}).monitor.width, 0.56 * 300, 1e-9);
    // The fractions are relative to the monitor, but the result is relative to the whole desk, so
    // it has to be converted with desk.size and not with the monitor's size.
    const UnitRect left = desk.inside(desk.monitor, 0.025, 0.05, 0.465, 0.9);
    expectNear(left.inPoints(desk.size),
               {25.2928 + 0.025 * 286.72, 41.648 + 0.05 * 179.2, 0.465 * 286.72, 0.9 * 179.2});
}

}  // namespace
}  // namespace orvane::showcase
