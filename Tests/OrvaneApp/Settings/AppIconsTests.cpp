// An application's icon as the Floating Apps rows draw it: drawn once at the size and place
// between pixels it is shown at, then copied; the same pixels as an icon drawn afresh there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Bitmap.h"
#include "Canvas.h"
#include "Images.h"
#include "Settings/AppPins/AppIcons.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"

namespace orvane {
namespace {

struct Place {
    double scale;
    ui::ViewRect rect;
};

ui::Bitmap drawn(const ui::Image& image, const Place& place) {
    ui::Bitmap bitmap(80, 80);
    ui::Canvas canvas(bitmap);
    canvas.scale(place.scale, place.scale);
    image.draw(canvas, place.rect);
    return bitmap;
}

int largestDifference(const ui::Bitmap& a, const ui::Bitmap& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < 4 * a.width(); ++x)
            most = std::max(most, std::abs(int(a.data()[y * a.stride() + x]) -
                                           int(b.data()[y * b.stride() + x])));
    return most;
}

TEST(AppIcons, AnIconShownElsewhereDrawsWhatAFreshIconDrawsThere) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    AppIcons kept{desktop};
    const std::string path = "/Applications/Calculator.app";
    const ui::SharedImage icon = kept.iconAt(path);
    ASSERT_EQ(kept.iconAt(path), icon);
    // The stand-in the icon is drawn from, as the page would draw it without keeping it.
    const ui::SharedImage source = ui::Images::standInIcon("Calculator", icon->width());
    const Place places[] = {{1, {4, 4, 22, 22}},
                            {1, {4.25, 6.5, 22, 22}},
                            {2, {4.25, 6.5, 22, 22}},
                            {1.5, {3, 3, 30, 30}},
                            {1, {4, 4, 22, 22}}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.scale);
        SCOPED_TRACE(place.rect.x);
        const ui::Bitmap shown = drawn(*icon, place);
        AppIcons fresh{desktop};
        EXPECT_EQ(largestDifference(shown, drawn(*fresh.iconAt(path), place)), 0);
        EXPECT_EQ(largestDifference(shown, drawn(*icon, place)), 0) << "copied";
        EXPECT_LE(largestDifference(shown, drawn(*source, place)), 2);
    }
}

}  // namespace
}  // namespace orvane
