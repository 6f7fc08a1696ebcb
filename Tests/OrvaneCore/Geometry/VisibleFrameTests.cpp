#include <gtest/gtest.h>

#include "Geometry/VisibleFrame.h"

namespace orvane {
namespace {

TEST(VisibleFrame, InsetsFromThePlatformFrames) {
    struct Case {
        Rect bounds;
        Rect screen;
        Rect visible;
        Rect expected;
    };
    const Case cases[] = {
        // Menu bar 25, Dock 70 at the bottom.
        {{0, 0, 1440, 900}, {0, 0, 1440, 900}, {0, 70, 1440, 805}, {0, 25, 1440, 805}},
        // A second screen above the main one, Dock on the left; bounds in the y-down space.
        {{100, -1080, 1920, 1080},
         {100, 900, 1920, 1080},
         {160, 900, 1860, 1055},
         {160, -1055, 1860, 1055}},
        // A visible frame larger than the screen gives no negative insets.
        {{0, 0, 800, 600}, {0, 0, 800, 600}, {-10, -10, 820, 620}, {0, 0, 800, 600}},
        // Insets that do not fit leave the bounds.
        {{0, 0, 800, 600}, {0, 0, 800, 600}, {400, 0, 0, 600}, {0, 0, 800, 600}},
        {{0, 0, 800, 600}, {0, 0, 800, 600}, {0, 300, 800, 0}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisibleFrame::from(c.bounds, c.screen, c.visible), c.expected);
}

}  // namespace
}  // namespace orvane
