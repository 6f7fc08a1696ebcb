/*
 * Checks how windows are hidden by pushing them almost entirely off the displays, how such a
 * window is recognised, and which frame to present for it instead. The three parts share one
 * measure: a window counts as parked when at most a 2-point strip of it is visible. Parking looks
 * for a corner that meets this on the whole arrangement of displays, and the shown frame replaces
 * a parked one by a centred one.
 */
#include <gtest/gtest.h>

#include "Geometry/ParkingGeometry.h"

namespace orvane {
namespace {

using P = ParkingGeometry;

DisplayInfo display(std::string uuid, Rect frame, Rect visible, bool isMain = false) {
    return DisplayInfo{std::move(uuid), "Display", frame, visible, isMain};
}

// The visible area starts 25 points below the frame's top, so the results show which of the two
// rectangles was used.
const DisplayInfo mainDisplay = display("M", {0, 0, 1920, 1080}, {0, 25, 1920, 1055}, true);

TEST(ParkingGeometry, ParkedFrames) {
    EXPECT_TRUE(P::isParked(Rect{1919, 1079, 500, 400}, {mainDisplay}));
    // The overlap is 3 by 80 points, so even its smaller side is above the limit of 2.
    EXPECT_FALSE(P::isParked(Rect{1917, 1000, 500, 400}, {mainDisplay}));
    EXPECT_TRUE(P::isParked(Rect{1918, 0, 500, 400}, {mainDisplay}));   // a 2-point strip
    EXPECT_FALSE(P::isParked(Rect{1917, 0, 500, 400}, {mainDisplay}));  // a 3-point strip
    EXPECT_TRUE(P::isParked(Rect{0, 0, 500, 400}, {}));
    EXPECT_EQ(P::visibleExtent(Rect{0, 0, 500, 400}, {}), 0);
    EXPECT_EQ(P::visibleExtent(Rect{5000, 0, 500, 400}, {mainDisplay}), 0);
}

TEST(ParkingGeometry, ParkOriginTriesCornersInOrder) {
    using Point = P::Point;
    EXPECT_EQ(P::parkOrigin({800, 600}, std::nullopt, {mainDisplay}), (Point{1919, 1079}));
    const DisplayInfo right = display("R", {1920, 0, 1920, 1080}, {1920, 0, 1920, 1080});
    // The window would reach x = 2719, but only 1 point of its height lies on the right display,
    // so the corner still counts.
    EXPECT_EQ(P::parkOrigin({800, 600}, std::nullopt, {mainDisplay, right}), (Point{1919, 1079}));
    const DisplayInfo belowRight = display("B", {1920, 1080, 1920, 1080}, {1920, 1080, 1920, 1080});
    // At the bottom right, 799 by 599 points would show on the lower display. The bottom left is
    // next: 0 - 800 + 1 = -799.
    EXPECT_EQ(P::parkOrigin({800, 600}, std::nullopt, {mainDisplay, belowRight}),
              (Point{-799, 1079}));
    EXPECT_EQ(P::parkOrigin({800, 600}, "R", {mainDisplay, right}), (Point{3839, 1079}));
    EXPECT_EQ(P::parkOrigin({0, -5}, std::nullopt, {mainDisplay}), (Point{1919, 1079}));
    EXPECT_EQ(P::parkOrigin({800, 600}, std::nullopt, {}), std::nullopt);
    // Displays below on both sides block both corners of the main display; the next display's
    // corner is taken.
    const DisplayInfo belowLeft =
        display("L", {-1920, 1080, 1920, 1080}, {-1920, 1080, 1920, 1080});
    EXPECT_EQ(P::parkOrigin({800, 600}, "M", {belowLeft, mainDisplay, belowRight}),
              (Point{-1, 2159}));
}

TEST(ParkingGeometry, ShownFrameCentresAParkedWindow) {
    WindowRecord window;
    window.displayUUID = "M";
    window.frame = Rect{1919, 1079, 2000, 1200};
    EXPECT_EQ(P::shownFrame(window, {mainDisplay}), (Rect{0, 25, 1920, 1055}));
    window.frame = Rect{1919, 1079, 800, 600};
    // Centred in the visible area, not the frame: 25 + (1055 - 600) / 2 = 252.5, rounded to 253.
    // The larger window above was first shrunk to that area.
    EXPECT_EQ(P::shownFrame(window, {mainDisplay}), (Rect{560, 253, 800, 600}));
    window.frame = Rect{1500, 900, 800, 600};  // partly off screen but not parked
    EXPECT_EQ(P::shownFrame(window, {mainDisplay}), window.frame);
    // Without displays there is nothing to centre in, so the frame comes back unchanged even
    // though such a window counts as parked.
    EXPECT_EQ(P::shownFrame(window, {}), window.frame);

    // Its own display first, then the main display, then the first.
    const DisplayInfo other = display("O", {-1000, 0, 1000, 800}, {-1000, 0, 1000, 800});
    window.frame = Rect{5000, 5000, 400, 300};
    window.displayUUID = "O";
    EXPECT_EQ(P::shownFrame(window, {mainDisplay, other}), (Rect{-700, 250, 400, 300}));
    window.displayUUID = "gone";
    EXPECT_EQ(P::shownFrame(window, {other, mainDisplay}), (Rect{760, 403, 400, 300}));
    DisplayInfo notMain = mainDisplay;
    notMain.isMain = false;
    EXPECT_EQ(P::shownFrame(window, {other, notMain}), (Rect{-700, 250, 400, 300}));
}

}  // namespace
}  // namespace orvane
