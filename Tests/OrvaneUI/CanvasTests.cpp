#include <gtest/gtest.h>

#include "Canvas.h"

namespace orvane::ui {
namespace {

TEST(CanvasTest, AContinuousCornerIsFullerOnItsDiagonalThanACircularOne) {
    // Radius 10: the continuous corner leaves its edges 15.28 from the corner but bends
    // late, so on the diagonal it reaches nearer the corner than the circular arc does.
    Bitmap circular(100, 60), continuous(100, 60);
    Canvas(circular).fillRoundedRect({0, 0, 100, 60}, 10, Color::white());
    {
        Canvas canvas(continuous);
        canvas.continuousRoundedRectPath({0, 0, 100, 60}, 10);
        canvas.fillPath(Color::white());
    }
    EXPECT_GT(continuous.pixel(2, 2).alpha, circular.pixel(2, 2).alpha + 64);
    for (auto* bitmap : {&circular, &continuous}) {
        EXPECT_EQ(bitmap->pixel(0, 0).alpha, 0);
        EXPECT_EQ(bitmap->pixel(50, 0).alpha, 255);
        EXPECT_EQ(bitmap->pixel(50, 30).alpha, 255);
        EXPECT_EQ(bitmap->pixel(99, 59).alpha, 0);
    }
    // A radius past half the shorter side still draws a closed shape inside the rectangle.
    Bitmap pill(40, 20);
    {
        Canvas canvas(pill);
        canvas.continuousRoundedRectPath({0, 0, 40, 20}, 100);
        canvas.fillPath(Color::white());
    }
    EXPECT_EQ(pill.pixel(20, 10).alpha, 255);
    EXPECT_EQ(pill.pixel(0, 0).alpha, 0);
}

TEST(CanvasTest, AnInsideStrokeKeepsTheShapesOuterEdgeAndAGradientRunsFromStartToEnd) {
    Bitmap bitmap(40, 40);
    {
        Canvas canvas(bitmap);
        canvas.roundedRectPath({10, 10, 20, 20}, 0);
        canvas.strokePathInside(2, Color::white());
    }
    EXPECT_EQ(bitmap.pixel(9, 20).alpha, 0);     // just outside the edge
    EXPECT_EQ(bitmap.pixel(10, 20).alpha, 255);  // the stroke's two pixels inside
    EXPECT_EQ(bitmap.pixel(11, 20).alpha, 255);
    EXPECT_EQ(bitmap.pixel(12, 20).alpha, 0);
    EXPECT_EQ(bitmap.pixel(20, 20).alpha, 0);

    Bitmap gradient(100, 10);
    {
        Canvas canvas(gradient);
        cairo_rectangle(canvas.cairo(), 0, 0, 100, 10);
        canvas.fillPathWithGradient({0, 0}, {100, 0},
                                    {{0, Color{1, 0, 0, 1}}, {1, Color{0, 0, 1, 1}}});
    }
    EXPECT_GT(gradient.pixel(0, 5).red, 245);
    EXPECT_GT(gradient.pixel(99, 5).blue, 245);
    EXPECT_NEAR(gradient.pixel(50, 5).red, 127, 4);
}

}  // namespace
}  // namespace orvane::ui
