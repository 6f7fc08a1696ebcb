/*
 * Checks the arithmetic behind workspace previews and the rules for composing them. The layout
 * part recognises the wallpaper window, sizes captures, places windows in picture pixels and cuts
 * the strips for the menu bar and the Dock. The composition part decides whether a run may start
 * now and which pairs of workspace and display still need a picture, judged against the picture
 * cache.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Swipe/PreviewComposition.h"
#include "Swipe/WorkspacePreviewLayout.h"

namespace orvane {
namespace {

using Layout = WorkspacePreviewLayout;

// The bound is strict: 1.5 points off in x, y or width still matches and exactly 2 does not. A
// height of 700 against 1000 passes, while title and owner must both be right.
TEST(WorkspacePreviewLayout, TheWallpaperWindowMatchesWithinTwoPointsButForItsHeight) {
    const Rect display{100, 50, 1600, 1000};
    struct Case {
        const char* title;
        const char* owner;
        Rect frame;
        bool matches;
    } cases[] = {
        {"Wallpaper", "com.apple.WindowManager", {101.5, 50, 1600, 1000}, true},
        {"Wallpaper", "com.apple.WindowManager", {100, 48.5, 1600, 1000}, true},
        {"Wallpaper", "com.apple.WindowManager", {100, 50, 1598.5, 1000}, true},
        {"Wallpaper", "com.apple.WindowManager", {100, 50, 1600, 700}, true},
        {"Wallpaper", "com.apple.WindowManager", {102, 50, 1600, 1000}, false},
        {"Wallpaper", "com.apple.WindowManager", {100, 52, 1600, 1000}, false},
        {"Wallpaper", "com.apple.WindowManager", {100, 50, 1602, 1000}, false},
        {"Wallpaper", "", {100, 50, 1600, 1000}, false},
        {"", "com.apple.WindowManager", {100, 50, 1600, 1000}, false},
        {"Desktop", "com.apple.WindowManager", {100, 50, 1600, 1000}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Layout::isWallpaperWindow(c.title, c.owner, c.frame, display), c.matches)
            << c.title << " " << c.frame.x << "," << c.frame.y << " " << c.frame.width << "×"
            << c.frame.height;
}

// Width and height are multiplied by the scale first and then cut to whole pixels, so 100.9 gives
// 100. Zero, negative and tiny sides become 1, but a side that is not finite or is too large gives
// no size. In the last case the inputs are finite and only their product overflows to infinity, so
// checking the inputs alone would not be enough.
TEST(WorkspacePreviewLayout, CaptureSizesTruncateAreAtLeastOneAndRefuseWhatCannotBeDrawn) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double width, height, scale;
        std::optional<Layout::PixelSize> size;
    } cases[] = {
        {1600, 1000, 2, Layout::PixelSize{3200, 2000}},
        {100.9, 50.99, 1, Layout::PixelSize{100, 50}},
        {0.2, 0, 1, Layout::PixelSize{1, 1}},
        {-5, 10, 1, Layout::PixelSize{1, 10}},
        {inf, 10, 1, std::nullopt},
        {10, nan, 1, std::nullopt},
        {10, 10, inf, std::nullopt},
        {20000, 10, 2, std::nullopt},  // beyond the drawing limit
        {1e300, 1e300, 1e300, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Layout::captureSize(c.width, c.height, c.scale), c.size)
            << c.width << "×" << c.height << " @" << c.scale;
}

TEST(WorkspacePreviewLayout, WindowsAreScaledFromTheDisplaysCornerWithOneFactor) {
    const Rect display{1600, -200, 1200, 800};
    // The display's origin is taken off before scaling: (1700 − 1600) × 2 = 200 and (−150 + 200) ×
    // 2 = 100. A negative origin, as here, needs no special case.
    EXPECT_EQ(Layout::placement({1700, -150, 300, 200}, display, 2), (Rect{200, 100, 600, 400}));
    // A 2× display: radius 52, and a 3200-pixel picture blurs at W ÷ 80.
    EXPECT_DOUBLE_EQ(Layout::cornerRadius(2), 52);
    EXPECT_DOUBLE_EQ(Layout::blurRadius(3200), 40);
    EXPECT_DOUBLE_EQ(Layout::blurRadius(1920), 1920.0 / 80);
}

TEST(WorkspacePreviewLayout, StripsAreTheBarsAtLeastAPixelEachCutFromTheWholePicture) {
    // Menu bar 25 points, Dock at the left 60, none at the bottom or right; 2 pixels a point
    // and a full display picture at twice the composed one's pixels.
    const auto strips = Layout::strips({25, 60, 0, 0.4}, 2, 3200, 2000, 6400);
    // The insets are in the order top, left, bottom, right. The right one comes to 0.4 × 2 = 0.8
    // pixel, less than one, so it gets no strip, and neither does the zero at the bottom.
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].into, (Rect{0, 0, 3200, 50}));
    // The cut is in pixels of the full picture, which is 6400 ÷ 3200 = 2 times as wide, so the
    // strip of 50 pixels is cut 100 high.
    EXPECT_EQ(strips[0].cut, (Rect{0, 0, 6400, 100}));
    EXPECT_EQ(strips[1].into, (Rect{0, 0, 120, 2000}));
    EXPECT_EQ(strips[1].cut, (Rect{0, 0, 240, 4000}));

    // A bottom Dock and a right one; cuts grow to whole pixels.
    const auto other = Layout::strips({0, 0, 70.3, 10}, 1, 1000, 800, 1500);
    ASSERT_EQ(other.size(), 2u);
    EXPECT_EQ(other[0].into, (Rect{0, 800 - 70.3, 1000, 70.3}));
    // The factor is 1500 ÷ 1000 = 1.5. The strip begins at 729.7 × 1.5 = 1094.55, which goes down
    // to 1094, and ends at 800 × 1.5 = 1200, hence a height of 106. Only the cut is made whole;
    // the target rectangle keeps its fraction.
    EXPECT_EQ(other[0].cut, (Rect{0, 1094, 1500, 106}));
    EXPECT_EQ(other[1].into, (Rect{990, 0, 10, 800}));
    EXPECT_EQ(other[1].cut, (Rect{1485, 0, 15, 1200}));
}

TEST(WorkspacePreviewLayout, InsetsComeFromTheVisibleFrameWithYUpward) {
    // A screen at (1600, 200) 1200 × 800 with a 25-point menu bar and a 70-point Dock below.
    const auto insets = Layout::insets({1600, 200, 1200, 800}, {1600, 270, 1200, 705});
    // With y upward the bottom inset is 270 − 200 = 70 and the top one is (200 + 800) − (270 +
    // 705) = 25. Taking y as downward would swap the two.
    EXPECT_EQ(insets, (Layout::Insets{25, 0, 70, 0}));
}

// The last run was at 100 in the table. Force skips the wait, as at 100.5, but not the other two
// conditions: a run under way or a cover that is up holds back a forced start too.
TEST(PreviewComposition, UnforcedRunsWaitTwentySecondsAndNoneStartWhileBusy) {
    struct Case {
        bool force, composing, coverIsUp;
        double now;
        bool starts;
    } cases[] = {
        {false, false, false, 120, false},  // exactly 20 s after
        {false, false, false, 120.001, true}, {true, false, false, 100.5, true},
        {true, true, false, 500, false},      {true, false, true, 500, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewComposition::mayStart(c.force, c.composing, c.coverIsUp, c.now, 100),
                  c.starts)
            << c.force << c.composing << c.coverIsUp << " " << c.now;
    // A last run at minus infinity makes the time since then infinite, so an unforced run may
    // start even at time 0.
    EXPECT_TRUE(PreviewComposition::mayStart(false, false, false, 0,
                                             -std::numeric_limits<double>::infinity()));
}

TEST(PreviewComposition, OnlyPairsWithoutACapturedPictureAreComposed) {
    SwipePictureCache<int> cache;
    cache.keepDisplays({"L", "R"});
    const auto two = cache.ticket("2");
    cache.storeCapture(1, "2", "L", two);
    cache.storeComposed(2, "2", "R", two);
    cache.ticket("3");  // an entry without pictures
    // The window is the same in each spec, so only the pair of workspace and display can decide
    // the outcome.
    auto spec = [](std::string w, std::string d) {
        return WorkspacePreviewSpec{std::move(w), std::move(d), {{7, {0, 0, 10, 10}}}};
    };
    const std::vector<WorkspacePreviewSpec> specs{spec("2", "L"), spec("2", "R"), spec("3", "L"),
                                                  spec("4", "R")};
    // Only the captured pair 2 and L drops out. A composed picture does not count as done, so 2
    // and R is composed again, and an empty entry (3) and a missing one (4) are treated alike. The
    // order of the specs is kept.
    EXPECT_EQ(PreviewComposition::needingPictures(specs, cache),
              (std::vector<WorkspacePreviewSpec>{spec("2", "R"), spec("3", "L"), spec("4", "R")}));
}

}  // namespace
}  // namespace orvane
