/*
 * Draws into small bitmaps through a Canvas and reads single pixels back to check dashes, group
 * opacity and blurred shadows. Pixels are read after the canvas has been flushed or destroyed. The
 * shadow tests also watch the mask cache's counters, which tell a reused mask from a newly made
 * one. A last test looks up named colours and symbols.
 */
#include <gtest/gtest.h>

#include "Canvas.h"
#include "ShadowMasks.h"
#include "Symbols.h"
#include "Theme.h"

namespace orvane::ui {
namespace {

TEST(CanvasEffects, DashesAlternateAlongThePathWithButtCaps) {
    Bitmap bitmap(40, 10);
    Canvas canvas(bitmap);
    canvas.setDash({4, 3});
    cairo_move_to(canvas.cairo(), 0, 5);
    cairo_line_to(canvas.cairo(), 40, 5);
    // A width of 2 centred on y = 5 covers rows 4 and 5 completely, so a dash reads as full alpha.
    canvas.strokePath(2, Color::white());
    canvas.flush();
    // On over [0, 4), off over [4, 7), on again from 7; nothing past the ends of a dash.
    for (int x : {1, 3, 8, 10, 15}) EXPECT_EQ(bitmap.pixel(x, 5).alpha, 255) << x;
    for (int x : {4, 5, 6, 11, 13}) EXPECT_EQ(bitmap.pixel(x, 5).alpha, 0) << x;
}

TEST(CanvasEffects, AnOpacityGroupCompositesItsOverlapsOnce) {
    Bitmap bitmap(30, 10);
    Canvas canvas(bitmap);
    canvas.beginGroup({0, 0, 30, 10});
    canvas.fillRect({0, 0, 20, 10}, Color::white());
    // The two rectangles overlap from x = 10 to 20. Blended one by one at half opacity they would
    // reach 0.75 there; as a group they stay at 0.5.
    canvas.fillRect({10, 0, 20, 10}, Color::white());
    canvas.endGroup(0.5);
    canvas.flush();
    EXPECT_NEAR(bitmap.alpha(5, 5), 0.5, 0.01);
    EXPECT_NEAR(bitmap.alpha(15, 5), 0.5, 0.01);
    EXPECT_NEAR(bitmap.alpha(25, 5), 0.5, 0.01);
}

TEST(CanvasEffects, AShadowIsTheShapesMaskBlurredAndBlurredOncePerShape) {
    auto shadow = [](Canvas& canvas, double blur) {
        canvas.drawShadow("square test", {30, 30, 40, 40}, blur, Color::black(0.5),
                          [](Canvas& c, const ViewRect& r) { c.roundedRectPath(r, 0); });
    };
    ShadowMasks& masks = ShadowMasks::forThisThread();
    Bitmap bitmap(100, 100);
    {
        Canvas canvas(bitmap);
        shadow(canvas, 8);
    }
    // Full inside, fading across the edge, nothing far out.
    EXPECT_NEAR(bitmap.alpha(50, 50), 0.5, 0.02);
    EXPECT_GT(bitmap.alpha(28, 50), 0.05);
    EXPECT_LT(bitmap.alpha(28, 50), 0.3);
    EXPECT_LT(bitmap.alpha(32, 50), 0.45);
    EXPECT_EQ(bitmap.alpha(5, 50), 0);

    // The cache belongs to the thread and may already hold other masks, so the checks compare with
    // this count instead of a fixed number.
    const auto made = masks.made();
    {
        Canvas canvas(bitmap);
        shadow(canvas, 8);
        EXPECT_EQ(masks.made(), made);
        // The blur is part of what identifies a mask, so 9 in place of 8 makes a new one.
        shadow(canvas, 9);
        EXPECT_EQ(masks.made(), made + 1);
        // The same shape at twice the device scale is another mask.
        canvas.scale(2, 2);
        shadow(canvas, 8);
        EXPECT_EQ(masks.made(), made + 2);
    }
}

TEST(CanvasEffects, TheOldestMasksGoFirst) {
    ShadowMasks masks(2);
    auto outline = [](Canvas& c, double w, double h) { c.roundedRectPath({0, 0, w, h}, 0); };
    masks.mask("a", 10, 10, 2, outline);
    masks.mask("b", 10, 10, 2, outline);
    // Using "a" again makes it more recent than "b", so "c" pushes "b" out of the two places. "a"
    // is then still found, and asking for "b" makes the fourth mask.
    masks.mask("a", 10, 10, 2, outline);
    masks.mask("c", 10, 10, 2, outline);
    EXPECT_EQ(masks.count(), 2u);
    EXPECT_EQ(masks.made(), 3u);
    masks.mask("a", 10, 10, 2, outline);
    EXPECT_EQ(masks.made(), 3u);
    masks.mask("b", 10, 10, 2, outline);
    EXPECT_EQ(masks.made(), 4u);
}

TEST(CanvasEffects, TheShowcasesColoursAndSymbolsAreBuiltIn) {
    Theme theme;
    for (const char* name : {"systemGreenColor", "systemYellowColor"}) {
        theme.setAppearance(Appearance::light);
        const auto light = theme.color(name);
        theme.setAppearance(Appearance::dark);
        const auto dark = theme.color(name);
        ASSERT_TRUE(light && dark) << name;
        // Dereferenced so that the colours themselves are compared, which the assertion above
        // makes valid.
        EXPECT_NE(*light, *dark) << name;
    }
    for (const char* name : {"bolt.horizontal.circle", "plus.forwardslash.minus"})
        EXPECT_TRUE(Symbols::find(name)) << name;
}

}  // namespace
}  // namespace orvane::ui
