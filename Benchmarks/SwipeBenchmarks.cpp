// The workspace swipe's pictures and covers: restoring and packing a 1920 × 1080 picture
// (one like a desktop with windows, one whose wallpaper is a noisy photograph) and a bare
// wallpaper (a flat colour, a photograph), one frame of
// the strip on X11 under Xvfb with two 1920 × 1080 monitors (`applyProgress` plus drawing
// and presenting both covers), and on the same server the start of a gesture: from the
// contact to every cover showing its outgoing picture; and the composition of one hidden
// workspace's picture with four windows, one of them see-through.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstring>
#include <random>

#include "Animator.h"
#include "Capture/SurfaceCapture.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "Swipe/InteractiveSwipeController.h"
#include "Swipe/PackedPreview.h"
#include "Swipe/SwipePicture.h"
#include "Swipe/WorkspacePreviews.h"
#include "TestSupport/X11/XvfbServer.h"
#include "TextSystem.h"
#include "Theme.h"
#include "X11/X11CaptureService.h"
#include "X11/X11Desktop.h"
#include "X11/X11WindowHost.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

/// A desktop: a wallpaper (a smooth gradient, or with `noisy` a grainy photograph), a menu
/// bar, a Dock and six windows with title bars and lines of "text".
SharedSurfaceFrame desktopPicture(bool noisy, std::uint32_t seed = 1) {
    auto frame = SurfaceCapture::drawing({1920, 1080}, std::nullopt, [&](cairo_t* cr, int, int) {
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 1920, 1080);
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.15, 0.3, 0.55);
        cairo_pattern_add_color_stop_rgb(sky, 1, 0.65, 0.45, 0.3);
        cairo_set_source(cr, sky);
        cairo_paint(cr);
        cairo_pattern_destroy(sky);
    });
    auto& surface = *frame->surface();
    if (noisy) {
        std::mt19937 random(seed);
        for (int y = 0; y < 1080; ++y) {
            std::uint8_t* row = surface.baseAddress() + std::size_t(y) * surface.bytesPerRow();
            for (int x = 0; x < 1920 * 4; ++x)
                if (x % 4 != 3)
                    row[x] =
                        std::uint8_t(std::clamp(int(row[x]) + int(random() % 33) - 16, 0, 255));
        }
    }
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        surface.baseAddress(), CAIRO_FORMAT_ARGB32, 1920, 1080, surface.bytesPerRow());
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    cairo_rectangle(cr, 0, 0, 1920, 25);
    cairo_rectangle(cr, 560, 1010, 800, 64);
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
        const double x = 40 + (i % 3) * 620, y = 60 + (i / 3) * 470;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, x, y, 580, 440);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.9);
        cairo_rectangle(cr, x, y, 580, 28);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
        for (int line = 0; line < 20; ++line) {
            cairo_rectangle(cr, x + 20, y + 44 + line * 19, 200 + (line * 37 + i * 53) % 330, 9);
        }
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    return frame;
}

void restore(benchmark::State& state, bool noisy) {
    auto packed = PackedPreview::pack(desktopPicture(noisy)->surface());
    if (!packed) return state.SkipWithError("the picture did not pack");
    for (auto _ : state) benchmark::DoNotOptimize(packed->restore());
    state.counters["packedPercent"] = 100.0 * double(packed->bytes().size()) / (1920.0 * 1080 * 4);
}

void pack(benchmark::State& state, bool noisy) {
    auto frame = desktopPicture(noisy);
    for (auto _ : state) {
        auto packed = PackedPreview::pack(frame->surface());
        if (!packed) return state.SkipWithError("the picture did not pack");
        benchmark::DoNotOptimize(packed);
    }
}

void BM_SwipePictureRestore1920x1080Desktop(benchmark::State& state) {
    restore(state, false);
}
BENCHMARK(BM_SwipePictureRestore1920x1080Desktop)->Unit(benchmark::kMillisecond);
void BM_SwipePictureRestore1920x1080NoisyWallpaper(benchmark::State& state) {
    restore(state, true);
}
BENCHMARK(BM_SwipePictureRestore1920x1080NoisyWallpaper)->Unit(benchmark::kMillisecond);
void BM_SwipePicturePack1920x1080Desktop(benchmark::State& state) {
    pack(state, false);
}
BENCHMARK(BM_SwipePicturePack1920x1080Desktop)->Unit(benchmark::kMillisecond);
void BM_SwipePicturePack1920x1080NoisyWallpaper(benchmark::State& state) {
    pack(state, true);
}
BENCHMARK(BM_SwipePicturePack1920x1080NoisyWallpaper)->Unit(benchmark::kMillisecond);

/// A wallpaper alone: one flat colour, or with `photo` a gradient with grain like a photograph.
SharedSurfaceFrame wallpaperPicture(bool photo) {
    auto frame = SurfaceCapture::drawing({1920, 1080}, std::nullopt, [&](cairo_t* cr, int, int) {
        if (!photo) {
            cairo_set_source_rgb(cr, 0.2, 0.35, 0.5);
            return cairo_paint(cr);
        }
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 1920, 1080);
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.15, 0.3, 0.55);
        cairo_pattern_add_color_stop_rgb(sky, 1, 0.65, 0.45, 0.3);
        cairo_set_source(cr, sky);
        cairo_paint(cr);
        cairo_pattern_destroy(sky);
    });
    if (photo) {
        auto& surface = *frame->surface();
        std::mt19937 random(7);
        for (int y = 0; y < 1080; ++y) {
            std::uint8_t* row = surface.baseAddress() + std::size_t(y) * surface.bytesPerRow();
            for (int x = 0; x < 1920 * 4; ++x)
                if (x % 4 != 3)
                    row[x] = std::uint8_t(std::clamp(int(row[x]) + int(random() % 9) - 4, 0, 255));
        }
    }
    return frame;
}

/// What a swipe's start pays for a wallpaper held between swipes: its unpacking (on a
/// global queue from the finger contact on). Arg 0: a flat colour, 1: a photograph-like one.
/// `live` says whether it stayed unpacked because it did not pack by a quarter.
void BM_SwipeWallpaperUnpack1920x1080(benchmark::State& state) {
    auto picture = SwipePicture::composed(wallpaperPicture(state.range(0) == 1));
    for (auto _ : state) {
        platform::SharedSurface surface = picture->surface();
        if (!surface) return state.SkipWithError("the wallpaper did not restore");
        benchmark::DoNotOptimize(surface);
    }
    state.counters["live"] = picture->frame() ? 1 : 0;
    state.counters["packedKB"] =
        picture->packed() ? double(picture->packed()->bytes().size()) / 1024 : 0;
}
BENCHMARK(BM_SwipeWallpaperUnpack1920x1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Packing the same wallpapers, once after they are fetched, off the main thread.
void BM_SwipeWallpaperPack1920x1080(benchmark::State& state) {
    auto frame = wallpaperPicture(state.range(0) == 1);
    for (auto _ : state) benchmark::DoNotOptimize(SwipePicture::composed(frame));
}
BENCHMARK(BM_SwipeWallpaperPack1920x1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SwipeStripFrameX11TwoMonitors1920x1080(benchmark::State& state) {
    ManualRuntime runtime;
    auto server = test::XvfbServer::start(3840, 1080);
    if (!server) return state.SkipWithError("no Xvfb");
    if (server->xrandr({"--setmonitor", "Left", "1920/508x1080/286+0+0", "screen"}) != 0 ||
        server->xrandr({"--setmonitor", "Right", "1920/508x1080/286+1920+0", "none"}) != 0)
        return state.SkipWithError("the screen could not be split");
    auto connected = X11Desktop::connect(runtime, server->display());
    if (!connected.ok()) return state.SkipWithError("no connection to Xvfb");
    auto desktop = std::move(connected).value();
    auto host = X11WindowHost::create(*desktop, runtime);
    X11CaptureService captures(*desktop, runtime.clock());
    ui::Animator animator(runtime);
    auto text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    {
        auto swipe = InteractiveSwipeController::create(
            {OverlayContext{runtime, *host, *desktop, animator, *text, theme}, captures}, {});
        std::set<std::string> uuids;
        for (auto display : desktop->onlineDisplays())
            if (auto uuid = desktop->uuidString(display)) uuids.insert(*uuid);
        if (uuids.size() != 2) return state.SkipWithError("not two monitors");
        swipe->cache.keepDisplays(uuids);
        InteractiveSwipeController::FrameTable outgoing;
        std::uint32_t seed = 1;
        for (const auto& uuid : uuids) {
            swipe->cache.storeCapture(SwipePicture::captured(desktopPicture(false)), "2", uuid,
                                      swipe->cache.ticket("2"));
            outgoing[uuid] = desktopPicture(true, ++seed);
        }
        swipe->buildStages({"1", "2"});
        swipe->installOutgoing(outgoing);
        runtime.advance(0.2);
        std::vector<std::shared_ptr<Window>> covers;
        for (const auto& [uuid, window] : swipe->pool) covers.push_back(window);
        double progress = 0.1;
        for (auto _ : state) {
            progress = progress > 0.9 ? 0.1 : progress + 0.013;
            swipe->progress = progress;
            swipe->applyProgress(false);
            for (const auto& cover : covers) cover->display();
            desktop->connection().sync();
        }
        for (const auto& cover : covers) cover->orderOut();
    }
    runtime.drain();
}
BENCHMARK(BM_SwipeStripFrameX11TwoMonitors1920x1080)->Unit(benchmark::kMillisecond);

// The covers' own part of a frame, without the X server: `applyProgress` and both covers
// drawn into reused, cleared buffers, as the X11 windows draw them before presenting.
void BM_SwipeStripFrameDrawnTwo1920x1080(benchmark::State& state) {
    ManualRuntime runtime;
    SimDesktop desktop{runtime};
    desktop.addDisplay({.bounds = {0, 0, 1920, 1080}, .uuid = "LEFT"});
    desktop.addDisplay({.bounds = {1920, 0, 1920, 1080}, .uuid = "RIGHT"});
    SimWindowHost host{desktop, runtime};
    SimCaptureService captures{desktop, runtime};
    ui::Animator animator(runtime);
    auto text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    auto swipe = InteractiveSwipeController::create(
        {OverlayContext{runtime, host, desktop, animator, *text, theme}, captures}, {});
    swipe->cache.keepDisplays({"LEFT", "RIGHT"});
    InteractiveSwipeController::FrameTable outgoing;
    for (const char* uuid : {"LEFT", "RIGHT"}) {
        swipe->cache.storeCapture(SwipePicture::captured(desktopPicture(false)), "2", uuid,
                                  swipe->cache.ticket("2"));
        outgoing[uuid] = desktopPicture(true);
    }
    swipe->buildStages({"1", "2"});
    swipe->installOutgoing(outgoing);
    runtime.advance(0.2);
    std::vector<std::shared_ptr<WindowContent>> contents;
    for (const auto& [uuid, window] : swipe->pool) {
        contents.push_back(window->content());
        window->orderOut();
    }
    PixelBuffer picture(1920, 1080, 1);
    double progress = 0.1;
    for (auto _ : state) {
        progress = progress > 0.9 ? 0.1 : progress + 0.013;
        swipe->progress = progress;
        swipe->applyProgress(false);
        for (const auto& content : contents) {
            std::fill(picture.bytes.begin(), picture.bytes.end(), std::uint8_t{0});
            content->render(picture);
        }
    }
}
BENCHMARK(BM_SwipeStripFrameDrawnTwo1920x1080)->Unit(benchmark::kMillisecond);

void BM_SwipeContactToOutgoingX11TwoMonitors1920x1080(benchmark::State& state) {
    ManualRuntime runtime;
    auto server = test::XvfbServer::start(3840, 1080);
    if (!server) return state.SkipWithError("no Xvfb");
    if (server->xrandr({"--setmonitor", "Left", "1920/508x1080/286+0+0", "screen"}) != 0 ||
        server->xrandr({"--setmonitor", "Right", "1920/508x1080/286+1920+0", "none"}) != 0)
        return state.SkipWithError("the screen could not be split");
    auto connected = X11Desktop::connect(runtime, server->display());
    if (!connected.ok()) return state.SkipWithError("no connection to Xvfb");
    auto desktop = std::move(connected).value();
    auto host = X11WindowHost::create(*desktop, runtime);
    X11CaptureService captures(*desktop, runtime.clock());
    ui::Animator animator(runtime);
    auto text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    {
        InteractiveSwipeController::Callbacks callbacks;
        callbacks.resolveTarget = [](SwipeDirection) { return SwipeTarget{"1", "2"}; };
        auto swipe = InteractiveSwipeController::create(
            {OverlayContext{runtime, *host, *desktop, animator, *text, theme}, captures},
            std::move(callbacks));
        // As at start-up: cover windows made, requests prepared, one capture taken.
        swipe->warmUp();
        runtime.drain();
        if (swipe->pool.size() != 2) return state.SkipWithError("not two monitors");
        auto shown = [&] {
            if (swipe->stages.empty()) return false;
            for (const auto& [uuid, stage] : swipe->stages)
                if (!stage->hasOutgoing) return false;
            return true;
        };
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            swipe->prepare();
            swipe->begin(SwipeDirection::left);
            while (!shown()) runtime.drain();
            for (const auto& [uuid, stage] : swipe->stages) stage->window->display();
            desktop->connection().sync();
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            // Back to idle without the finish: covers out, the gesture forgotten.
            for (const auto& [uuid, stage] : swipe->stages) stage->window->orderOut();
            swipe->stages.clear();
            swipe->captureTask = nullptr;
            swipe->coverIsUp = false;
            runtime.advance(0.1);
        }
    }
    runtime.drain();
}
BENCHMARK(BM_SwipeContactToOutgoingX11TwoMonitors1920x1080)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The utility task's work for one hidden workspace on a 1920 × 1080 display: its four
/// windows captured alone (the sim draws each), one of them see-through, drawn over the
/// wallpaper with the blurred backdrop and the menu-bar strip.
void BM_SwipeComposeHiddenWorkspace1920x1080FourWindows(benchmark::State& state) {
    ManualRuntime runtime;
    SimDesktop desktop(runtime);
    const auto display = desktop.addDisplay({.bounds = {0, 0, 1920, 1080}, .uuid = "MAIN"});
    const auto app = desktop.launchApp({.bundleID = "com.example.editor"});
    SimCaptureService captures(desktop, runtime);
    WorkspacePreviewSpec spec{"2", "MAIN", {}};
    for (int i = 0; i < 4; ++i) {
        const Rect frame{40.0 + (i % 2) * 940, 60.0 + (i / 2) * 500, 900, 460};
        spec.windows.push_back({desktop.openWindow({.pid = app, .frame = frame}), frame});
    }
    // The last window is clear but for its middle: a terminal with a see-through ground.
    auto glass = desktopPicture(false)->surface();
    std::memset(glass->baseAddress(), 0, glass->allocationSize() / 2);
    captures.scriptWindow(spec.windows.back().id, glass);
    runtime.drain();
    WorkspacePreviews::Services services{captures, runtime, {{display, 1}}};
    std::optional<WorkspacePreviews::Wallpapers> wallpapers;
    WorkspacePreviews::wallpapers(services, [&](auto found) { wallpapers = std::move(found); });
    runtime.drain();
    if (!wallpapers || !wallpapers->count("MAIN")) return state.SkipWithError("no wallpaper");
    const auto& wallpaper = wallpapers->at("MAIN");
    const WorkspacePreviews::Chrome chrome{desktopPicture(false), {25, 0, 70, 0}};
    for (auto _ : state) {
        SharedSurfaceFrame made;
        WorkspacePreviews::compose(services, spec, wallpaper, chrome, wallpaper.displayFrame,
                                   [&](SharedSurfaceFrame frame) { made = std::move(frame); });
        runtime.drain();
        if (!made) return state.SkipWithError("nothing composed");
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_SwipeComposeHiddenWorkspace1920x1080FourWindows)->Unit(benchmark::kMillisecond);

}  // namespace
