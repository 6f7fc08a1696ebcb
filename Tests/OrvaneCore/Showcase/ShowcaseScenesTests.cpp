#include <gtest/gtest.h>

#include "Showcase/CentreStageScene.h"
#include "Showcase/DisplaysScene.h"
#include "Showcase/FloatingAppsScene.h"
#include "Showcase/GesturesScene.h"
#include "Showcase/TileLayout.h"

namespace orvane::showcase {
namespace {

void expectNear(const UnitRect& actual, const UnitRect& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.h, expected.h, tolerance);
}

TEST(CentreStageScene, AtRestAndOnTheStage) {
    for (double t : {0.0, 6.9}) {
        SCOPED_TRACE(t);
        const auto rest = CentreStageScene::at(t, 0.75);
        EXPECT_EQ(rest.centre, 0);
        EXPECT_EQ(rest.dim, 0);
        EXPECT_EQ(rest.fingersOpacity, 0);
        EXPECT_EQ(rest.tilesScale, 1);
        EXPECT_EQ(rest.movingWindow, TileLayout::all[1]);
    }
    // The still picture: the window fills the stage, full dimming, the hand hidden exactly.
    const auto still = CentreStageScene::at(CentreStageScene::still, 0.75);
    EXPECT_EQ(still.centre, 1);
    EXPECT_EQ(still.dim, 1);
    EXPECT_DOUBLE_EQ(still.tilesScale, 0.985);
    EXPECT_EQ(still.fingersOpacity, 0);
    EXPECT_EQ(still.fingersAt, (UnitPoint{0.5, 0.5}));
    expectNear(still.movingWindow, {0.125, 0.125, 0.75, 0.75});
    expectNear(CentreStageScene::at(2.5, 0.5).movingWindow, {0.25, 0.25, 0.5, 0.5});
    EXPECT_EQ(CentreStageScene::at(2.99, 0.75).fingersAt, (UnitPoint{0.7425, 0.27}));
}

TEST(CentreStageScene, TapsPressTheFingersAndTheLargerPulseRipples) {
    const auto first = CentreStageScene::at(1.0, 0.75);
    EXPECT_EQ(first.ripple, 0);
    EXPECT_EQ(first.pressed, 0.4);
    const auto overlap = CentreStageScene::at(1.26, 0.75);
    EXPECT_DOUBLE_EQ(overlap.pulses[0], 0.26 / 0.3);
    EXPECT_NEAR(overlap.pulses[1], 0.01 / 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(overlap.ripple, overlap.pulses[0]);
    EXPECT_EQ(overlap.pressed, 1.0);
    EXPECT_EQ(CentreStageScene::at(1.55, 0.75).ripple, 0);
    EXPECT_GT(CentreStageScene::at(4.3, 0.75).ripple, 0);
}

TEST(CentreStageScene, OvershootsTheStageButNotTheTile) {
    const auto arriving = CentreStageScene::at(1.67, 0.75);
    EXPECT_NEAR(arriving.centre, 1.018, 0.001);
    EXPECT_GT(arriving.movingWindow.w, 0.75);
    // On the way back the spring passes its tile; the window stops there exactly.
    const auto returning = CentreStageScene::at(4.35 + 0.426 * 0.7, 0.75);
    EXPECT_LT(returning.centre, 0);
    EXPECT_EQ(returning.movingWindow, TileLayout::all[1]);
}

TEST(DisplaysScene, WindowsMoveToTheLaptopAndBack) {
    const Desk desk({512, 320});
    const auto start = DisplaysScene::at(0, desk);
    EXPECT_EQ(start.off, 0);
    EXPECT_EQ(start.move, 0);
    EXPECT_TRUE(start.connected);
    EXPECT_FALSE(start.windowATabbed);
    expectNear(start.windowB, desk.inside(desk.monitor, 0.025, 0.05, 0.465, 0.9));

    const auto still = DisplaysScene::at(DisplaysScene::still, desk);
    EXPECT_EQ(still.off, 1);
    EXPECT_FALSE(still.connected);
    EXPECT_TRUE(still.windowATabbed);
    EXPECT_EQ(still.windowCOpacity, 0);
    expectNear(still.windowA, desk.inside(desk.laptop, 0.505, 0.06, 0.465, 0.88), 1e-6);
    expectNear(still.windowB, desk.inside(desk.laptop, 0.03, 0.06, 0.465, 0.88), 1e-6);

    // The pill turns at off = 0.5, at 1.3 s and again at 4.8 s.
    EXPECT_TRUE(DisplaysScene::at(1.29, desk).connected);
    EXPECT_FALSE(DisplaysScene::at(1.31, desk).connected);
    EXPECT_FALSE(DisplaysScene::at(4.79, desk).connected);
    EXPECT_TRUE(DisplaysScene::at(4.81, desk).connected);
    // Each change eases out over 0.25 s from its turn; settled before the first one.
    const std::pair<double, double> changes[] = {
        {1.0, 1}, {1.3, 0}, {1.425, 0.875}, {1.6, 1}, {4.8, 1}, {4.925, 0.875}, {5.1, 1},
    };
    for (const auto& [t, change] : changes) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(DisplaysScene::at(t, desk).pillChange, change, 1e-9);
    }
}

TEST(DisplaysScene, TheTabSwitchAndTheFadeOfWindowC) {
    const Desk desk({512, 320});
    const std::tuple<double, bool, double> cases[] = {
        // m, window A tabbed, window C's opacity
        {0.5, false, 1},
        {0.55, false, 1},
        {0.6, false, 1 - 0.05 / 0.3},
        {0.61, true, 1 - 0.06 / 0.3},
        {0.85, true, 0},
        {1.01, true, 0},
    };
    for (const auto& [m, tabbed, opacity] : cases) {
        SCOPED_TRACE(m);
        const auto s = DisplaysScene::forProgress(1, m, desk);
        EXPECT_EQ(s.windowATabbed, tabbed);
        EXPECT_NEAR(s.windowCOpacity, opacity, 1e-12);
    }
    // Past the end in the overshoot: window A beyond its end rectangle, the hop below 0.
    const auto over = DisplaysScene::forProgress(1, 1.01, desk);
    EXPECT_GT(over.windowA.x, desk.inside(desk.laptop, 0.505, 0.06, 0.465, 0.88).x);
    EXPECT_LT(over.hop, 0);
}

TEST(FloatingAppsScene, TheFloatingWindowAppearsGrowsAndFades) {
    // Before the calculator's spring there is no floating layer at all.
    EXPECT_FALSE(FloatingAppsScene::at(0.89).calculatorWindow);
    EXPECT_FALSE(FloatingAppsScene::at(0.9).calculatorWindow);
    ASSERT_TRUE(FloatingAppsScene::at(0.91).calculatorWindow);
    EXPECT_FALSE(FloatingAppsScene::at(0.91).calculatorWindow->hasSettingsTab);

    // At the spring's peak the flying rectangle passes the floating frame.
    const auto peak = FloatingAppsScene::at(0.9 + 0.426 * 0.7);
    EXPECT_GT(peak.calculatorWindow->frame.w, 0.24);

    // The still picture: the grown frame over dimmed tiles, both tabs with settings active,
    // icons and pointer hidden.
    const auto still = FloatingAppsScene::at(FloatingAppsScene::still);
    expectNear(still.calculatorWindow->frame, {0.28, 0.17, 0.44, 0.66});
    EXPECT_TRUE(still.calculatorWindow->hasSettingsTab);
    EXPECT_TRUE(still.calculatorWindow->settingsActive);
    EXPECT_EQ(still.backdrop, 1);
    EXPECT_LE(still.calculatorIconShown, 0);
    EXPECT_LE(still.settingsIconShown, 0);
    EXPECT_EQ(still.pointerOpacity, 0);
    EXPECT_FALSE(still.settingsInFlight);

    // After the dismissal the window is still there, fully transparent, shrunk to 92 %.
    const auto after = FloatingAppsScene::at(6.0);
    ASSERT_TRUE(after.calculatorWindow);
    EXPECT_EQ(after.calculatorWindow->opacity, 0);
    EXPECT_DOUBLE_EQ(after.calculatorWindow->scale, 0.92);
    EXPECT_EQ(after.backdrop, 0);
}

TEST(FloatingAppsScene, TheSettingsWindowJoinsAsATab) {
    const auto exactlyHalf = FloatingAppsScene::calculatorWindowFor(1, 0.5, 0);
    EXPECT_TRUE(exactlyHalf->hasSettingsTab);
    EXPECT_FALSE(exactlyHalf->settingsActive);
    EXPECT_TRUE(FloatingAppsScene::calculatorWindowFor(1, 0.51, 0)->settingsActive);
    EXPECT_FALSE(FloatingAppsScene::calculatorWindowFor(0, 0.5, 0));

    const auto flying = FloatingAppsScene::at(2.8);
    ASSERT_TRUE(flying.settingsInFlight);
    EXPECT_NEAR(flying.settingsInFlight->opacity, 1 - flying.settingsProgress, 1e-12);
    // Gone as soon as the spring first reaches 1, at about 2.92 s.
    EXPECT_TRUE(FloatingAppsScene::at(2.91).settingsInFlight);
    EXPECT_FALSE(FloatingAppsScene::at(2.93).settingsInFlight);
}

TEST(FloatingAppsScene, IconsAndPointerFollowTheirTimeline) {
    const std::tuple<double, double, double> icons[] = {
        // t, calculator shown, settings shown
        {0.3, 0, 0}, {0.55, 0.875, 0}, {1.15, 0.5, 0}, {1.3, 0, 0}, {2.15, 0, 0.875}, {2.95, 0, 0},
    };
    for (const auto& [t, calculator, settings] : icons) {
        SCOPED_TRACE(t);
        const auto s = FloatingAppsScene::at(t);
        EXPECT_NEAR(s.calculatorIconShown, calculator, 1e-12);
        EXPECT_NEAR(s.settingsIconShown, settings, 1e-12);
    }
    EXPECT_EQ(FloatingAppsScene::at(4.0).pointer, (UnitPoint{0.62, 0.7}));
    EXPECT_NEAR(FloatingAppsScene::at(5.0).pointer.x, 0.86, 1e-12);
    EXPECT_NEAR(FloatingAppsScene::at(5.0).pointer.y, 0.2, 1e-12);
    EXPECT_EQ(FloatingAppsScene::at(5.0).click, 0);
    EXPECT_NEAR(FloatingAppsScene::at(5.225).click, 0.5, 1e-12);
    EXPECT_EQ(FloatingAppsScene::at(5.45).click, 0);
    EXPECT_EQ(FloatingAppsScene::at(5.0).pointerOpacity, 1);
}

TEST(GesturesScene, SwipesAndTheOverview) {
    const Size screen{480, 300};
    EXPECT_EQ(GesturesScene::pillTextFor(0.5), "Workspace 1");
    EXPECT_EQ(GesturesScene::pillTextFor(0.51), "Workspace 2");

    // At rest workspace 2 waits one screen width to the right.
    const auto rest = GesturesScene::at(0, screen);
    EXPECT_EQ(rest.workspaces[0].offset, (Point{0, 0}));
    EXPECT_EQ(rest.workspaces[1].offset, (Point{480, 0}));
    EXPECT_EQ(rest.handOpacity, 0);

    // The still picture: workspace 2 just in, the pill nearly shown, the hand near x 0.25.
    const auto still = GesturesScene::at(GesturesScene::still, screen);
    EXPECT_GT(still.swipe, 1);
    EXPECT_LT(still.workspaces[0].offset.x, -480);
    EXPECT_EQ(still.pillText, "Workspace 2");
    EXPECT_NEAR(still.pillOpacity, 0.968, 0.001);
    EXPECT_NEAR(still.hand.x, 0.25, 0.001);
    EXPECT_EQ(still.handOpacity, 1);

    // The Overview open: cards at 42 %, ±0.23·W from the centre and 0.06·H above it.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto card = GesturesScene::placement(i, 0, 1, screen);
        const double sigma = i == 0 ? -1 : 1;
        EXPECT_NEAR(card.scale, 0.42, 1e-12);
        EXPECT_NEAR(card.offset.x, sigma * 0.23 * 480, 1e-12);
        EXPECT_NEAR(card.offset.y, -18, 1e-12);
        EXPECT_NEAR(card.captionOffset.x, sigma * 0.23 * 480, 1e-12);
        EXPECT_NEAR(card.captionOffset.y, 66, 1e-12);
        EXPECT_EQ(card.shadow, (ShowcaseShadow{0.35, 10, 0, 3}));
    }
}

TEST(GesturesScene, TheHandJumpsWhileHidden) {
    const Size screen{480, 300};
    const std::tuple<double, double, double> hands[] = {
        // t, x, y
        {0.8, 0.78, 0.55},  {1.8, 0.22, 0.55}, {2.6, 0.22, 0.55},
        {4.49, 0.78, 0.55}, {4.5, 0.5, 0.8},   {5.75, 0.5, 0.4},
    };
    for (const auto& [t, x, y] : hands) {
        SCOPED_TRACE(t);
        const auto g = GesturesScene::at(t, screen);
        EXPECT_NEAR(g.hand.x, x, 1e-12);
        EXPECT_NEAR(g.hand.y, y, 1e-12);
    }
    EXPECT_EQ(GesturesScene::at(4.5, screen).handOpacity, 0);
    EXPECT_EQ(GesturesScene::at(3.4, screen).pillText, "Workspace 1");
    EXPECT_EQ(GesturesScene::at(6.0, screen).captionOpacity, 1);
    EXPECT_NEAR(GesturesScene::at(6.0, screen).backdrop, 0.8, 1e-12);
}

}  // namespace
}  // namespace orvane::showcase
