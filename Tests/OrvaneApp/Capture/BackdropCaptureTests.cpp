// See-through detection, display requests with a cut, cropping to the cut and showing a
// cut on a layer.

#include "Capture/BackdropCapture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Support/Clock.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using namespace platform;

/// A picture whose first `clear` samples of the 24 × 24 grid (row by row) have alpha
/// `alpha`; everything else opaque.
SharedSurfaceFrame sampled(int clear, std::uint8_t alpha = 7, int width = 240, int height = 240) {
    auto surface = Surface::make(width, height);
    std::memset(surface->baseAddress(), 0xFF, surface->allocationSize());
    // Sample n is row n / 24 and column n % 24, spread so that 0 falls on the first pixel and 23
    // on the last. At 240 pixels, column 1 is 239 * 1 / 23 = 10. The positions must match those
    // the detector reads, or the shares below would be off.
    for (int n = 0; n < clear; ++n) {
        const int y = (height - 1) * (n / 24) / 23;
        const int x = (width - 1) * (n % 24) / 23;
        // The fourth byte of a pixel is its alpha; rows are bytesPerRow apart, which may be more
        // than width * 4.
        surface->baseAddress()[static_cast<std::size_t>(y) * surface->bytesPerRow() + x * 4 + 3] =
            alpha;
    }
    return std::make_shared<SurfaceFrame>(nullptr, surface);
}

// The set of see-through windows is static and outlives a test, so it is emptied before and after
// each one, under its lock. A window left in it would make the first-time trace and the refusals
// depend on test order.
struct Backdrop : ::testing::Test {
    Backdrop() {
        // The members are built before this body runs, so trace is given the marker's path before
        // the file is there.
        testing::writeFileText(folder.path() / "marker", "");
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough().clear();
    }
    ~Backdrop() override {
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough().clear();
    }
    bool remembered(WindowNumber window) {
        std::lock_guard guard(BackdropCapture::lock());
        return BackdropCapture::seeThrough().count(window) > 0;
    }
    std::string traced() {
        // Flushed first, so that lines still held in memory are in the file when it is read.
        trace.flush();
        return testing::readFileText(folder.path() / "trace.log");
    }

    // Declared before trace, which takes its paths from it; destruction runs the other way, so the
    // trace is gone before its folder.
    testing::TemporaryDirectory folder;
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string(),
                     SystemClock::shared()};
};

TEST_F(Backdrop, OverThirtyPercentOfClearSamplesIsSeeThrough) {
    EXPECT_FALSE(BackdropCapture::note(*sampled(0), 1, trace));
    EXPECT_FALSE(BackdropCapture::note(*sampled(172), 2, trace));     // 0.299
    EXPECT_FALSE(BackdropCapture::note(*sampled(400, 8), 3, trace));  // alpha 8 is not clear
    EXPECT_FALSE(remembered(1) || remembered(2) || remembered(3));

    EXPECT_TRUE(BackdropCapture::note(*sampled(173), 4, trace));  // 0.3003
    EXPECT_TRUE(remembered(4));
    EXPECT_DOUBLE_EQ(BackdropCapture::emptyShare(*sampled(576, 0)->surface()), 1.0);
}

TEST_F(Backdrop, OnePixelPictureIsSampledWhole) {
    // With one pixel, all 576 sample positions fall on it, so a single clear pixel gives a share
    // of 1. The grid arithmetic must hold for a side of 1, where width - 1 is 0.
    EXPECT_TRUE(BackdropCapture::note(*sampled(1, 0, 1, 1), 9, trace));
    EXPECT_DOUBLE_EQ(BackdropCapture::emptyShare(*sampled(1, 0, 1, 1)->surface()), 1.0);
}

TEST_F(Backdrop, TracesOnlyWhenAWindowIsFirstFoundSeeThrough) {
    EXPECT_TRUE(BackdropCapture::note(*sampled(576), 42, trace));
    // The answer stays true for a window already in the set; just the trace line is left out the
    // second time.
    EXPECT_TRUE(BackdropCapture::note(*sampled(576), 42, trace));
    const auto text = traced();
    const std::string line =
        "capture 42: see-through window, captured from the display from now on";
    const auto first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
}

struct Content : Backdrop {
    // Two displays side by side, meeting at x = 1000, each 1000 by 800 points.
    ShareableContent content{{ShareableContent::Display{1, "", 0, 0, 1000, 800, 1000},
                              ShareableContent::Display{2, "", 1000, 0, 1000, 800, 1000}},
                             {},
                             {100, 200, 300}};
    // At x 200 and y 100, 260 wide and 400 high, so wholly on the first display.
    ShareableContent::Window window{42, 200, 200, 100, 260, 400, true, {}, {}, false};

    void noteSeeThrough(WindowNumber id) {
        std::lock_guard guard(BackdropCapture::lock());
        BackdropCapture::seeThrough().insert(id);
    }
};

TEST_F(Content, RequestsTheWholeDisplayLessOurWindowsWithTheWindowsCut) {
    noteSeeThrough(42);
    auto capture = BackdropCapture::displayCapture(window, content, Size{130, 90}, 200);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->request.filter, CaptureFilter::ofDisplay(1, {200}));
    // 130 pixels for 260 points of window: half a pixel per point.
    EXPECT_EQ(capture->request.configuration.width, 500);
    EXPECT_EQ(capture->request.configuration.height, 400);
    EXPECT_FALSE(capture->request.configuration.showsCursor);
    // The cut is in shares of the display: 200 / 1000, 100 / 800, 260 / 1000 and 400 / 800. It
    // therefore holds at whatever pixel size the display is captured.
    EXPECT_EQ(capture->cut.rect, (Rect{0.2, 0.125, 0.26, 0.5}));
    EXPECT_DOUBLE_EQ(capture->cut.corner, 0.1);

    // Never more than two pixels a point, and at least two pixels a side.
    capture = BackdropCapture::displayCapture(window, content, Size{5000, 1}, 200);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->request.configuration.width, 2000);
    capture = BackdropCapture::displayCapture(window, content, Size{0, 1}, 200);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->request.configuration.width, 2);
}

TEST_F(Content, NoRequestForWindowsNotSeeThroughOffScreenOrOnNoSingleDisplay) {
    EXPECT_FALSE(BackdropCapture::displayCapture(window, content, Size{130, 90}, 200));
    // From here the window is in the set, so each refusal below comes from the one field that its
    // copy changes.
    noteSeeThrough(42);
    auto hidden = window;
    hidden.onScreen = false;
    EXPECT_FALSE(BackdropCapture::displayCapture(hidden, content, Size{130, 90}, 200));
    auto across = window;
    // It now spans 900 to 1160 and crosses the edge at 1000, so neither display holds it whole.
    across.x = 900;
    EXPECT_FALSE(BackdropCapture::displayCapture(across, content, Size{130, 90}, 200));
    auto empty = window;
    // The scale divides by the window's width, so a width of 0 must be refused.
    empty.width = 0;
    EXPECT_FALSE(BackdropCapture::displayCapture(empty, content, Size{130, 90}, 200));
}

TEST_F(Content, ThumbnailCropsToTheCutWhenThatSavesMemory) {
    auto surface = Surface::make(100, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            auto* p = surface->baseAddress() + y * surface->bytesPerRow() + x * 4;
            // Each pixel carries its own column and row, so a pixel of the crop tells where it
            // came from.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[3] = 0xFF;
        }
    surface->setColorSpace("Display P3");
    auto frame = std::make_shared<SurfaceFrame>(nullptr, surface);
    // In pixels the cut runs from 10.5 to 30.5 across and from 20 to 60 down. The crop takes whole
    // pixels outward, so no part of the window is lost.
    frame->setCut(WindowCut{Rect{0.105, 0.25, 0.2, 0.5}, 0.1});

    auto thumb = BackdropCapture::thumbnail(frame, 42, trace);
    ASSERT_NE(thumb, frame);
    EXPECT_EQ(thumb->width(), 21);  // 10.5 to 30.5 widens to 10 to 31
    EXPECT_EQ(thumb->height(), 40);
    EXPECT_EQ(thumb->surface()->pixel(0, 0)[0], 10);
    EXPECT_EQ(thumb->surface()->pixel(0, 0)[1], 20);
    EXPECT_EQ(thumb->surface()->pixel(20, 39)[0], 30);
    EXPECT_EQ(thumb->surface()->pixel(20, 39)[1], 59);
    EXPECT_EQ(thumb->surface()->colorSpace(), "Display P3");
    ASSERT_TRUE(thumb->cut());
    // The cut is restated against the crop: it starts half a pixel in, 10.5 - 10, and is 20 of the
    // 21 pixels wide. The corner stays 0.1 because it is a share of the window's width, which
    // cropping does not change.
    EXPECT_NEAR(thumb->cut()->rect.x, 0.5 / 21, 1e-9);
    EXPECT_NEAR(thumb->cut()->rect.width, 20.0 / 21, 1e-9);
    EXPECT_EQ(thumb->cut()->corner, 0.1);
    // Four bytes a pixel: 100 * 80 * 4 = 32000 before and 21 * 40 * 4 = 3360 after.
    EXPECT_NE(traced().find("overview backdrop 42: bytes 32000 -> 3360"), std::string::npos);

    // A window over most of the display is kept as it is, cut and all.
    frame->setCut(WindowCut{Rect{0, 0, 0.9, 0.9}, 0.1});
    EXPECT_EQ(BackdropCapture::thumbnail(frame, 42, trace), frame);
    EXPECT_TRUE(frame->cut());
    frame->setCut(std::nullopt);
    EXPECT_EQ(BackdropCapture::thumbnail(frame, 42, trace), frame);
}

TEST(BackdropApply, ShowsTheCutWithRoundedCornersAndTheWholeContentsWithout) {
    ui::View view(ui::ViewRect{0, 0, 130, 200});
    const WindowCut cut{Rect{0.1, 0.2, 0.5, 0.25}, 0.1};
    BackdropCapture::apply(cut, view);
    EXPECT_EQ(view.layer().contentsRect.x, 0.1);
    // An unflipped view counts y from the bottom while the cut counts from the top, so y becomes 1
    // - 0.2 - 0.25 = 0.55. A flipped view takes the cut's 0.2 unchanged.
    EXPECT_NEAR(view.layer().contentsRect.y, 0.55, 1e-12);
    EXPECT_EQ(view.layer().contentsRect.height, 0.25);
    // The corner is a share of the view's width: 0.1 * 130 = 13.
    EXPECT_DOUBLE_EQ(view.layer().cornerRadius, 13);
    EXPECT_TRUE(view.layer().masksToBounds);

    view.setFlipped(true);
    BackdropCapture::apply(cut, view);
    EXPECT_EQ(view.layer().contentsRect, (ui::ViewRect{0.1, 0.2, 0.5, 0.25}));

    // Without a cut all three properties go back to their defaults, so a view used again keeps
    // nothing of the last window's shape.
    BackdropCapture::apply(std::nullopt, view);
    EXPECT_EQ(view.layer().contentsRect, (ui::ViewRect{0, 0, 1, 1}));
    EXPECT_EQ(view.layer().cornerRadius, 0);
    EXPECT_FALSE(view.layer().masksToBounds);
}

}  // namespace
}  // namespace orvane
