// The symbols that cut a shape out of their own fill draw it in a group clipped to their em
// box: the cut shows, what lies under the symbol is not cut, and nothing after the symbol is
// clipped.

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "Canvas.h"
#include "Symbols.h"

namespace orvane::ui {
namespace {

TEST(SymbolGroup, ACutOutSymbolKeepsWhatLiesUnderItAndLeavesNoClip) {
    for (const char* name : {"minus.circle.fill", "checkmark.circle.fill", "safari.fill"}) {
        SCOPED_TRACE(name);
        auto symbol = Symbols::find(name);
        ASSERT_TRUE(symbol);
        Bitmap bitmap(120, 80);
        Canvas canvas(bitmap);
        canvas.fillRect({0, 0, 120, 80}, Color{0, 0, 1, 1});
        symbol->draw(canvas, 30, 20, 40, 400, Color{1, 0, 0, 1});
        // The disc's edge is red; what the cut leaves shows the blue under it.
        EXPECT_GT(bitmap.pixel(50, 24).red, 200);
        const Pixel outside = bitmap.pixel(10, 10);
        EXPECT_EQ(outside.blue, 255);
        EXPECT_EQ(outside.red, 0);
        // Drawing on after the symbol reaches every pixel.
        canvas.fillRect({0, 0, 120, 80}, Color{0, 1, 0, 1});
        for (auto [x, y] : {std::pair{1, 1}, {118, 78}, {50, 40}, {5, 70}})
            EXPECT_EQ(bitmap.pixel(x, y).green, 255);
    }
    // The bar of the minus is cut down to what lies under the symbol.
    Bitmap bitmap(120, 80);
    Canvas canvas(bitmap);
    canvas.fillRect({0, 0, 120, 80}, Color{0, 0, 1, 1});
    Symbols::find("minus.circle.fill")->draw(canvas, 30, 20, 40, 400, Color{1, 0, 0, 1});
    EXPECT_EQ(bitmap.pixel(50, 40).blue, 255);
    EXPECT_LT(bitmap.pixel(50, 40).red, 30);
}

}  // namespace
}  // namespace orvane::ui
