/*
 * Pins down, in exact whole-point results, how the layout engine sizes and places a centred stage
 * and a floating container on one screen. The stage tests cover building a rectangle and pulling
 * an existing one back onto the frame. The floating tests change a single DisplayLayout step by
 * step, so an expectation depends on the pane and the fits set before it.
 */
#include <gtest/gtest.h>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane {
namespace {

using E = PaneLayoutEngine;

const Rect stageScreen{0, 0, 1000, 800};

TEST(CentredStage, CentredRectangles) {
    // The size is rounded before centring: 875 * 0.75 = 656.25 becomes 656, and 25 + (875 - 656) /
    // 2 = 134.5 gives 135, where the unrounded height would give 134.
    EXPECT_EQ(E::centeredRect(Rect{0, 25, 1440, 875}, 0.75), (Rect{180, 135, 1080, 656}));
    // Fractions are held between 0.5 and 0.95, so 0.3 acts as 0.5 and 1.0 gives 950 by 760.
    EXPECT_EQ(E::centeredRect(stageScreen, 0.3), E::centeredRect(stageScreen, 0.5));
    EXPECT_EQ(E::centeredRect(stageScreen, 1.0), (Rect{25, 20, 950, 760}));
    EXPECT_EQ(E::centeredRect(stageScreen, 200, 100), (Rect{260, 240, 480, 320}));
    EXPECT_EQ(E::centeredRect(stageScreen, 2000, 2000), stageScreen);
    EXPECT_EQ(Rect::centered(101, 50.5, stageScreen),
              (Rect{450, 375, 101, 50.5}));  // 449.5 and 374.75
    EXPECT_EQ(Rect::centered(101, 51, Rect{-1000, -800, 1000, 800}),
              (Rect{-551, -426, 101, 51}));  // -550.5, -425.5
}

TEST(CentredStage, ClampKeepsTheRectangleOnTheFrame) {
    struct Case {
        Rect rect;
        Rect expected;
    };
    // The size is settled before the position: height 200 first grows to 320, so y = 900 is
    // limited to 800 - 320 = 480, not 600.
    const Case cases[] = {
        {{-50, 900, 300, 200}, {0, 480, 480, 320}},
        {{100, 100, 600, 400}, {100, 100, 600, 400}},
        {{300, 10, 1500, 400}, {0, 10, 1000, 400}},
        {{900, 700, 500, 400}, {500, 400, 500, 400}},
        {{10.5, 20.5, 500.5, 400.5}, {11, 21, 501, 401}},
    };
    for (const Case& c : cases) EXPECT_EQ(E::clamp(c.rect, stageScreen), c.expected) << c.rect.x;
}

TEST(FloatingContainer, DefaultAndFittedRectangles) {
    DisplayLayout layout;
    EXPECT_EQ(E::floatingRect(stageScreen, layout), (Rect{200, 160, 600, 480}));
    layout.floatingPane = PaneNode::leaf("floating-F", {5, 6}, 7);  // shows 6
    EXPECT_EQ(E::floatingRect(stageScreen, layout), (Rect{200, 160, 600, 480}));

    struct Case {
        FloatingFit fit;
        Rect expected;
    };
    // A fit adds 8 to the width and 38 to the height. With both dimensions given the result may
    // exceed the default 600 by 480 (900 gives 908), but one alone is capped by it.
    const Case cases[] = {
        {{300, 200}, {346, 281, 308, 238}},
        {{900, std::nullopt}, {200, 160, 600, 480}},
        {{100, std::nullopt}, {446, 160, 108, 480}},
        {{std::nullopt, 100}, {200, 331, 600, 138}},
        {{std::nullopt, 900}, {200, 160, 600, 480}},
        {{2000, 2000}, {0, 0, 1000, 800}},
        {{900, 600}, {46, 81, 908, 638}},
    };
    for (const Case& c : cases) {
        layout.floatingFits = std::map<uint32_t, FloatingFit>{{6, c.fit}, {5, FloatingFit{10, 10}}};
        EXPECT_EQ(E::floatingRect(stageScreen, layout), c.expected);
    }
    // A fit for a tab not shown does not count, nor does a split container.
    layout.floatingFits = std::map<uint32_t, FloatingFit>{{5, FloatingFit{300, 200}}};
    EXPECT_EQ(E::floatingRect(stageScreen, layout), (Rect{200, 160, 600, 480}));
    layout.floatingFits = std::map<uint32_t, FloatingFit>{{6, FloatingFit{300, 200}}};
    layout.floatingPane =
        PaneNode::split("S", SplitAxis::horizontal, 0.5, PaneNode::leaf("floating-F", {6}),
                        PaneNode::leaf("floating-G", {7}));
    EXPECT_EQ(E::floatingRect(stageScreen, layout), (Rect{200, 160, 600, 480}));
}

}  // namespace
}  // namespace orvane
