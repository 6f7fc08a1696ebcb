// One frame of the window animation on a 1920 × 1080 cover whose container holds six window
// pictures, in the middle of the flight (lift, travel, dim and blur all animating): the
// engine's part (every layer animation evaluated and applied), and the same frame with the
// cover's views drawn in software, as our X11 windows present them; and the backdrop's blur
// of a 1920 × 1080 picture, made once per scene.

#include <benchmark/benchmark.h>

#include "Animation/CoverAnimator.h"
#include "Animation/LayerPictures.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TextSystem.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

struct Flight {
    ManualRuntime runtime;
    SimDesktop desktop{runtime};
    DisplayID display = desktop.addDisplay({.bounds = {0, 0, 1920, 1080}, .uuid = "MAIN"});
    SimWindowHost host{desktop, runtime};
    ui::Animator ui{runtime};
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    SimCaptureService captures{desktop, runtime};
    CoverAnimator animator{OverlayContext{runtime, host, desktop, ui, *text, theme}, captures};

    Flight() {
        const Pid app = desktop.launchApp({.bundleID = "com.example.editor"});
        for (int i = 0; i < 4; ++i)
            desktop.openWindow({.pid = app, .frame = {40.0 + 400 * i, 60, 380, 400}});
        CenterAnimator::Move move;
        move.display = DisplayInfo{"MAIN", "Main", {0, 0, 1920, 1080}, {0, 25, 1920, 1055}, true};
        for (int i = 0; i < 6; ++i)
            move.containerWindowIDs.insert(desktop.openWindow(
                {.pid = app, .frame = {200.0 + 60 * i, 300.0 + 40 * i, 900, 600}}));
        move.from = {200, 300, 1200, 800};
        move.to = {360, 140, 1200, 800};
        move.centring = true;
        move.hasLanded = [] { return true; };
        runtime.drain();
        // Slowed down so that every measured frame falls inside the travel and the lift.
        CenterAnimator::slowMotion() = 100;
        animator.run(move, [] {});
        runtime.drain();
        runtime.advance(7.3);
    }
    ~Flight() { CenterAnimator::slowMotion() = 1; }
};

void frames(benchmark::State& state, bool drawn) {
    Flight flight;
    const auto cover = flight.animator.cover();
    if (!cover || !cover->isVisible()) return state.SkipWithError("the animation did not start");
    // Out of the sim's host, which makes a new picture at every present: the cover's content
    // is drawn here into one reused, cleared buffer, as the X11 window presents it.
    cover->orderOut();
    PixelBuffer picture(1920, 1080, 1);
    for (auto _ : state) {
        flight.runtime.advance(1.0 / 60);
        if (drawn) {
            std::fill(picture.bytes.begin(), picture.bytes.end(), std::uint8_t{0});
            cover->content()->render(picture);
        }
    }
    if (!flight.animator.isRunning()) state.SkipWithError("the flight ended while measured");
}

void BM_AnimationFrameOf6WindowPictures1920x1080(benchmark::State& state) {
    frames(state, false);
}
BENCHMARK(BM_AnimationFrameOf6WindowPictures1920x1080)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

void BM_AnimationFrameOf6WindowPictures1920x1080Drawn(benchmark::State& state) {
    frames(state, true);
}
BENCHMARK(BM_AnimationFrameOf6WindowPictures1920x1080Drawn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

void BM_BackdropBlurOf1920x1080(benchmark::State& state) {
    auto surface = Surface::make(1920, 1080);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            auto* p = surface->baseAddress() +
                      static_cast<std::size_t>(y) * surface->bytesPerRow() +
                      static_cast<std::size_t>(x) * 4;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = 0xFF;
        }
    const SurfaceFrame frame(nullptr, surface);
    for (auto _ : state) benchmark::DoNotOptimize(LayerPictures::blurredBitmap(frame, 1920, 24));
}
BENCHMARK(BM_BackdropBlurOf1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
