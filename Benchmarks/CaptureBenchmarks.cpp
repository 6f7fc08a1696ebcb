// Stills and frames: a 1920 × 1080 display still on X11 under a private Xvfb, a drawn
// 800 × 600 frame, cropping a display picture to a window's cut, the see-through test and
// one recorder frame's JPEG.

#include <benchmark/benchmark.h>

#include <cstring>

#include "Capture/BackdropCapture.h"
#include "Capture/SurfaceCapture.h"
#include "JPEG.h"
#include "ScreenCaptureService.h"
#include "Sim/ManualRuntime.h"
#include "TestSupport/X11/XvfbServer.h"
#include "X11/X11Desktop.h"
#include "X11/X11ScreenCapture.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

// Every byte gets the same value, row padding included, so a pixel's four channels are equal: 0xFF
// gives opaque white, 0x00 clear pixels, 0x80 a half-transparent grey.
SharedSurface filled(int width, int height, std::uint8_t value) {
    auto surface = Surface::make(width, height);
    std::memset(surface->baseAddress(), value, surface->allocationSize());
    return surface;
}

// The server, the connection and the display lookup are set up once, outside the timed loop. The
// locals are destroyed in reverse order, so the capture objects go before the connection they use,
// and the connection before the server.
void BM_X11DisplayStill1920x1080(benchmark::State& state) {
    ManualRuntime runtime;
    auto server = test::XvfbServer::start(1920, 1080);
    if (!server) return state.SkipWithError("Xvfb could not start");
    auto connected = X11Desktop::connect(runtime, server->display());
    if (!connected.ok()) return state.SkipWithError("no connection to Xvfb");
    auto desktop = std::move(connected).value();
    X11ScreenCapture screen(desktop->connection());
    auto displays = screen.shareableDisplays();
    if (!displays || displays->empty()) return state.SkipWithError("no display");
    ScreenCaptureService service(screen, runtime.clock());
    const CaptureRequest request{CaptureFilter::ofDisplay(displays->front().display),
                                 CaptureConfiguration{1920, 1080}};
    for (auto _ : state) {
        SharedCaptureSample sample;
        // The callback writes into a local by reference and the result is tested right after the
        // call, so the loop relies on the still being delivered before `screenshot` returns. An
        // empty sample ends the run with an error.
        service.screenshot(request, [&](SharedCaptureSample s) { sample = std::move(s); });
        if (!sample) return state.SkipWithError("the capture failed");
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_X11DisplayStill1920x1080)->Unit(benchmark::kMillisecond);

void BM_DrawnFrame800x600(benchmark::State& state) {
    for (auto _ : state) {
        auto frame =
            SurfaceCapture::drawing(Size{800, 600}, std::nullopt, [](cairo_t* cr, int w, int h) {
                cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
                cairo_rectangle(cr, 0, 0, w, h);
                cairo_fill(cr);
            });
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_DrawnFrame800x600)->Unit(benchmark::kMicrosecond);

void BM_BackdropCropOf800x600From1920x1080(benchmark::State& state) {
    auto frame = std::make_shared<SurfaceFrame>(nullptr, filled(1920, 1080, 0xFF));
    // The cut is in fractions of the picture, not pixels: 100/1920 and 100/1080 place its corner
    // at pixel (100, 100), and 800/1920 by 600/1080 makes it 800 × 600.
    frame->setCut(WindowCut{Rect{100.0 / 1920, 100.0 / 1080, 800.0 / 1920, 600.0 / 1080}, 0.03});
    InputTrace trace("/nonexistent/marker", "/nonexistent/trace.log");
    for (auto _ : state) {
        auto thumb = BackdropCapture::thumbnail(frame, 1, trace);
        benchmark::DoNotOptimize(thumb);
    }
}
BENCHMARK(BM_BackdropCropOf800x600From1920x1080)->Unit(benchmark::kMicrosecond);

void BM_SeeThroughShareOf1920x1080(benchmark::State& state) {
    auto surface = filled(1920, 1080, 0x00);
    // With every pixel clear there is no filled one to find. The share itself is not checked, only
    // kept from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(BackdropCapture::emptyShare(*surface));
}
BENCHMARK(BM_SeeThroughShareOf1920x1080)->Unit(benchmark::kMicrosecond);

void BM_RecorderJPEG960x540(benchmark::State& state) {
    auto surface = filled(960, 540, 0x80);
    for (auto _ : state) {
        // The stride is passed apart from the width because a row may be longer than its 960 × 4 =
        // 3840 bytes of pixels. A flat grey picture leaves the encoder almost no detail to code,
        // so real content costs more.
        auto bytes =
            ui::JPEG::encode(surface->baseAddress(), 960, 540, surface->bytesPerRow(), 0.7);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_RecorderJPEG960x540)->Unit(benchmark::kMillisecond);

}  // namespace
