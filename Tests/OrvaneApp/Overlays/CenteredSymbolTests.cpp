#include "Overlays/CenteredSymbol.h"

#include <gtest/gtest.h>

#include "Images.h"
#include "Overlays/IconRaster.h"

namespace orvane {
namespace {

// Synthetic symbols with known coverage: "corner" fills the top-left quarter of its em box
// (its painted centre lies whole pixels away from the box's centre); "sliver" a thin
// off-pixel bar, which leaves a fraction at every size.
std::optional<ui::Symbol> synthetic(const std::string& name) {
    if (name == "corner")
        return ui::Symbol("corner", 1, [](cairo_t* cr, double) {
            cairo_rectangle(cr, 0, 0, 0.5, 0.5);
            cairo_fill(cr);
        });
    if (name == "sliver")
        return ui::Symbol("sliver", 1, [](cairo_t* cr, double) {
            cairo_rectangle(cr, 0.13, 0.21, 0.33, 0.07);
            cairo_fill(cr);
        });
    return std::nullopt;
}

TEST(CenteredSymbol, AWholePixelOffsetIsShiftedAwayAtTheFirstSize) {
    CenteredSymbol symbols(synthetic);
    auto placed = symbols.placement("corner", 8, 400, 16, 1);
    ASSERT_TRUE(placed);
    // Box-centred at (4, 4); the painted quarter's centre is 2 px left and 2 px up of the
    // canvas centre, so the symbol moves right 2 and down 2 (y up: −2).
    EXPECT_EQ(placed->x, 6);
    EXPECT_EQ(placed->y, 2);
    EXPECT_EQ(placed->pointSize, 8);
    EXPECT_EQ(symbols.measurements(), 1);

    // Drawn, the painted square sits around the canvas centre.
    auto image = symbols.image("corner", 8, 400, 16);
    ui::Bitmap bitmap(16, 16);
    {
        ui::Canvas canvas(bitmap);
        ASSERT_TRUE(image->draw(canvas, {0, 0, 16, 16}));
    }
    EXPECT_EQ(bitmap.pixel(5, 7).alpha, 0);
    EXPECT_EQ(bitmap.pixel(6, 6).alpha, 255);
    EXPECT_EQ(bitmap.pixel(9, 9).alpha, 255);
    EXPECT_EQ(bitmap.pixel(10, 9).alpha, 0);
}

TEST(CenteredSymbol, AFractionLeftOverTriesTheOtherSizesAndKeepsTheBest) {
    CenteredSymbol symbols(synthetic);
    auto placed = symbols.placement("sliver", 10, 400, 16, 1);
    ASSERT_TRUE(placed);
    EXPECT_GT(symbols.measurements(), 1);
    EXPECT_LE(symbols.measurements(), 5);
    EXPECT_EQ(symbols.placementCount(), 1u);
}

TEST(CenteredSymbol, ImagesAndPlacementsAreCachedPerKeyAndScale) {
    CenteredSymbol symbols(synthetic);
    EXPECT_EQ(symbols.image("missing", 12, 400, 20), nullptr);
    EXPECT_EQ(symbols.imageCount(), 0u);
    EXPECT_EQ(symbols.placementCount(), 0u);

    auto first = symbols.image("corner", 12, 400, 20, "Close");
    auto second = symbols.image("corner", 12, 400, 20, "Other");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->accessibilityDescription(), "Close");
    EXPECT_TRUE(first->isTemplate());
    EXPECT_NE(symbols.image("corner", 12, 700, 20), first);

    auto drawAt = [&](double scale) {
        ui::Bitmap bitmap(int(20 * scale), int(20 * scale));
        ui::Canvas canvas(bitmap);
        canvas.scale(scale, scale);
        first->draw(canvas, {0, 0, 20, 20});
    };
    drawAt(1);
    drawAt(2);
    EXPECT_EQ(symbols.placementCount(), 2u);
    const int measured = symbols.measurements();
    drawAt(1);
    drawAt(2);
    EXPECT_EQ(symbols.measurements(), measured);

    // The built-in set backs the default source.
    EXPECT_TRUE(CenteredSymbol().image("xmark", 11, 600, 16));
}

TEST(CenteredSymbol, ExtentCentreCountsPartlyCoveredEnds) {
    struct Case {
        std::vector<double> coverage;
        std::optional<double> centre;
    };
    for (const Case& c : {Case{{0, 0.5, 1, 1, 0.25, 0}, 2.875}, Case{{0, 1, 1, 0}, 2.0},
                          Case{{0.01, 0.02}, std::nullopt}, Case{{}, std::nullopt}})
        EXPECT_EQ(CenteredSymbol::extentCentre(c.coverage), c.centre);
}

TEST(IconRaster, SidesFollowPointsTimesScale) {
    auto icon = ui::Images::standInIcon("Terminal", 64);
    EXPECT_EQ(IconRaster::rasterize(*icon, 0, 2), nullptr);
    EXPECT_EQ(IconRaster::rasterize(*icon, 32, 0), nullptr);
    auto raster = IconRaster::rasterize(*icon, 32, 2);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width(), 64);
    EXPECT_EQ(raster->height(), 64);
    EXPECT_EQ(raster->pixel(32, 32).alpha, 255);
    EXPECT_EQ(raster->pixel(0, 0).alpha, 0);
    EXPECT_EQ(IconRaster::rasterize(*icon, 16.3, 1)->width(), 16);

    EXPECT_EQ(IconRaster::screenScale({}), 2);
    EXPECT_EQ(IconRaster::screenScale({1, 3, 2}), 3);
}

}  // namespace
}  // namespace orvane
