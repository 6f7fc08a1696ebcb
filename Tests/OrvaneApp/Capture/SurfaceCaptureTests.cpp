// Frames from screenshots, drawn frames (with sizes that must be refused) and images that
// fill a frame.

#include "Capture/SurfaceCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Canvas.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimDesktop.h"

namespace orvane {
namespace {

using namespace platform;

// Packs one pixel as 0xRRGGBB. The bytes lie in memory as blue, green, red, alpha, so the bytes 0,
// 255, 0 give 0x00FF00. Alpha is left out; tests that need it read byte 3 themselves.
std::uint32_t rgbAt(const Surface& surface, int x, int y) {
    const auto* p = surface.pixel(x, y);
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

TEST(SurfaceCaptureTests, TinySizesMakeOnePixelAndStillDrawOnce) {
    // Zero, a fraction below one and a negative side are all raised to one pixel, so the callback
    // still has something to draw on.
    for (const Size size : {Size{0, 0}, Size{0.5, 0.5}, Size{-3, 0.9}}) {
        int calls = 0;
        auto frame = SurfaceCapture::drawing(size, std::nullopt, [&](cairo_t*, int w, int h) {
            ++calls;
            EXPECT_EQ(w, 1);
            EXPECT_EQ(h, 1);
        });
        ASSERT_TRUE(frame);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(frame->width(), 1);
        EXPECT_EQ(frame->height(), 1);
    }
}

TEST(SurfaceCaptureTests, NonFiniteOrOutOfRangeSizesAreRefusedWithoutDrawing) {
    const double inf = std::numeric_limits<double>::infinity();
    // NaN fails every ordered comparison, so a plain "too large" check would let it through. 1e12
    // and 3e9 do not fit a 32-bit int, and the last size lies just one above the limit.
    for (const Size size : {Size{NAN, 10}, Size{10, inf}, Size{-inf, 10}, Size{1e12, 10},
                            Size{10, 3e9}, Size{SurfaceCapture::maximumSide + 1.0, 1}}) {
        int calls = 0;
        EXPECT_FALSE(
            SurfaceCapture::drawing(size, std::nullopt, [&](cairo_t*, int, int) { ++calls; }))
            << size.width << " x " << size.height;
        EXPECT_EQ(calls, 0);
    }
}

TEST(SurfaceCaptureTests, DrawsBgraIntoTheFramesPixelsAndTagsTheColourSpace) {
    // A fractional side is cut down, not rounded: 3.9 gives 3 pixels.
    auto frame = SurfaceCapture::drawing(Size{3.9, 2}, std::nullopt, [](cairo_t* cr, int w, int h) {
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        cairo_set_source_rgb(cr, 1, 0, 0);
        // Just the first pixel is painted, so its neighbour shows what the surface held before
        // drawing.
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_fill(cr);
    });
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->pixelBuffer());
    EXPECT_FALSE(frame->cut());
    const auto* p = frame->surface()->pixel(0, 0);
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(frame->surface()->pixel(1, 0)[3], 0);  // not cleared to anything opaque
    EXPECT_EQ(frame->surface()->colorSpace(), "sRGB");

    // Without a name the surface is tagged sRGB, as above; a given name is kept as it is.
    auto tagged = SurfaceCapture::drawing(Size{1, 1}, "Display P3", [](cairo_t*, int, int) {});
    ASSERT_TRUE(tagged);
    EXPECT_EQ(tagged->surface()->colorSpace(), "Display P3");
}

TEST(SurfaceCaptureTests, AnImageFillsTheFrameCentredWithItsOverflowCutOff) {
    // Four bands of 50 pixels; into 100 × 100 at scale 1 only the middle two show.
    auto bands = std::make_shared<ui::Bitmap>(200, 100);
    {
        // The canvas lives in this block alone, so it is gone before an image is made from the
        // bitmap it draws on.
        ui::Canvas canvas(*bands);
        const ui::Color colours[] = {ui::Color{1, 0, 0, 1}, ui::Color{0, 1, 0, 1},
                                     ui::Color{0, 0, 1, 1}, ui::Color{1, 1, 1, 1}};
        for (int i = 0; i < 4; ++i) canvas.fillRect(ui::ViewRect{i * 50.0, 0, 50, 100}, colours[i]);
    }
    const ui::Image image(200, 100, bands);
    auto frame = SurfaceCapture::surface(image, Size{100, 100});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 100);
    // The image is 100 pixels too wide, so 50 go on each side: frame column 2 is image column 52
    // (green) and column 97 is 147 (blue).
    EXPECT_EQ(rgbAt(*frame->surface(), 2, 50), 0x00FF00u);
    EXPECT_EQ(rgbAt(*frame->surface(), 97, 50), 0x0000FFu);
    EXPECT_EQ(frame->surface()->pixel(50, 99)[3], 0xFF);

    // Scaled up to cover: a 10 × 20 image into 40 × 40 is drawn 40 × 80 from y = -20.
    const ui::Image tall(10, 20, ui::Image::DrawHandler([](ui::Canvas& canvas) {
                             canvas.fillRect(ui::ViewRect{0, 0, 10, 10}, ui::Color{1, 0, 0, 1});
                             canvas.fillRect(ui::ViewRect{0, 10, 10, 10}, ui::Color{0, 0, 1, 1});
                             return true;
                         }));
    auto covered = SurfaceCapture::surface(tall, Size{40, 40});
    ASSERT_TRUE(covered);
    // The scale is the larger of 40/10 and 40/20, so 4. Frame row 10 is drawn row 30, or 7.5 in
    // the image (red); row 30 is drawn row 50, or 12.5 (blue).
    EXPECT_EQ(rgbAt(*covered->surface(), 20, 10), 0xFF0000u);
    EXPECT_EQ(rgbAt(*covered->surface(), 20, 30), 0x0000FFu);
    EXPECT_EQ(covered->surface()->pixel(0, 0)[3], 0xFF);

    // An image with no width cannot be scaled to cover anything, so there is no frame.
    EXPECT_FALSE(SurfaceCapture::surface(ui::Image(0, 10, bands), Size{10, 10}));
}

TEST(SurfaceCaptureTests, ScreenshotsKeepTheirSampleAndFailuresGiveNoFrame) {
    ManualRuntime runtime;
    SimDesktop sim(runtime);
    const auto display = sim.addDisplay({{0, 0, 400, 300}, "Main", "MAIN"});
    SimCaptureService service(sim, runtime);
    // The request asks for half the display's size, so a width of 200 shows that the frame follows
    // the configuration and not the display.
    const CaptureRequest request{CaptureFilter::ofDisplay(display), CaptureConfiguration{200, 150}};

    SharedSurfaceFrame frame;
    int answers = 0;
    // Each answer overwrites the last frame, so the final null check holds only if the failing
    // capture answered with no frame. The count shows one answer per call.
    const auto keep = [&](SharedSurfaceFrame f) {
        ++answers;
        frame = std::move(f);
    };
    SurfaceCapture::capture(service, request, keep);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->pixelBuffer());
    // The frame shares the surface of its sample; it does not hold a copy.
    EXPECT_EQ(frame->pixelBuffer()->surface, frame->surface());
    EXPECT_EQ(frame->width(), 200);
    EXPECT_FALSE(frame->cut());

    service.setCompletion(SimCaptureService::Completion::failing);
    SurfaceCapture::capture(service, request, keep);
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(frame);
}

}  // namespace
}  // namespace orvane
