/*
 * Tests cutting a picture down to the whole-pixel block that covers a fractional rectangle. The
 * result holds the block in pixels and the rectangle's place inside that block as fractions. No
 * crop is made when the block would be too large a share of the picture or the input is unusable.
 */
#include <gtest/gtest.h>

#include "Overview/OverviewCrop.h"

namespace orvane {
namespace {

TEST(OverviewCropTests, WholePixelRectangleKeepsItsBlockAndTheWholeContents) {
    auto crop = OverviewCrop::make(Rect{0.25, 0.25, 0.5, 0.5}, 1000, 800);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->x, 250);
    EXPECT_EQ(crop->y, 200);
    EXPECT_EQ(crop->width, 500);
    EXPECT_EQ(crop->height, 400);
    EXPECT_EQ(crop->contentsRect, (Rect{0, 0, 1, 1}));
}

TEST(OverviewCropTests, EdgesInsidePixelsWidenTheBlock) {
    // 10.5 to 30.25 of 100 pixels: the block is 10 to 31, the rectangle starts half a pixel in.
    auto crop = OverviewCrop::make(Rect{0.105, 0.105, 0.1975, 0.1975}, 100, 100);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->x, 10);
    EXPECT_EQ(crop->width, 21);
    // The offset and width are fractions of the 21 pixel block, not of the 100 pixel picture.
    EXPECT_NEAR(crop->contentsRect.x, 0.5 / 21, 1e-9);
    EXPECT_NEAR(crop->contentsRect.width, 19.75 / 21, 1e-9);
    EXPECT_LT(crop->contentsRect.width, 1);
}

TEST(OverviewCropTests, ThreeQuartersIsTheLargestBlockKept) {
    EXPECT_TRUE(OverviewCrop::make(Rect{0, 0, 0.75, 1}, 100, 100));
    // 76 of 100 columns at full height is 0.76 of the picture, just over the limit.
    EXPECT_FALSE(OverviewCrop::make(Rect{0, 0, 0.76, 1}, 100, 100));
}

TEST(OverviewCropTests, RefusesEmptyOrOutsideRectanglesAndEmptyPictures) {
    const Rect inside{0.1, 0.1, 0.2, 0.2};
    EXPECT_FALSE(OverviewCrop::make(inside, 0, 100));
    EXPECT_FALSE(OverviewCrop::make(inside, 100, 0));
    EXPECT_FALSE(OverviewCrop::make(Rect{0.1, 0.1, 0, 0.2}, 100, 100));
    EXPECT_FALSE(OverviewCrop::make(Rect{-0.01, 0.1, 0.2, 0.2}, 100, 100));
    EXPECT_FALSE(OverviewCrop::make(Rect{0.1, 0.9, 0.2, 0.2}, 100, 100));
    EXPECT_FALSE(OverviewCrop::make(Rect{0.9, 0.1, 0.2, 0.2}, 100, 100));
    // Comparisons with NaN are false, so a test for width <= 0 alone would let it through.
    EXPECT_FALSE(OverviewCrop::make(Rect{0.1, 0.1, NAN, 0.2}, 100, 100));
}

}  // namespace
}  // namespace orvane
