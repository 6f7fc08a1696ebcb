// The Overview's pictures on X11 under a compositing manager, with the program's own
// runtime and threads: the first still pass over 20 windows of 800 × 600 at tile size
// (330 × 210), from its start (with no list of windows fetched yet) to its last delivery;
// and one live frame of an 800 × 600 window at tile size, from its repaint to the frame's
// arrival on the main queue, counted in the process's CPU time.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Overview/BackdropSlots.h"
#include "Overview/OverviewLivePreview.h"
#include "Overview/OverviewThumbnailer.h"
#include "Overview/ShareableWindows.h"
#include "Posix/PosixRuntime.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"
#include "X11/X11CaptureService.h"
#include "X11/X11Desktop.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

/// A composited Xvfb with the test client's windows, our connection to it and a main loop
/// on a thread of its own.
struct ComposedDesktop {
    PosixRuntime runtime;
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::CompositorProcess> compositor;
    std::unique_ptr<test::TestClientProcess> client;
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<X11CaptureService> capture;
    std::thread mainLoop;

    std::string start(int windows) {
        server = test::XvfbServer::start(1920, 1080);
        if (!server) return "Xvfb could not start";
        compositor = test::CompositorProcess::start(server->display());
        if (!compositor) return "xcompmgr could not start";
        client =
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
        if (!client) return "the test client could not start";
        for (int i = 0; i < windows; ++i) {
            const auto number =
                client->openWindow("W" + std::to_string(i) + " x=" + std::to_string(40 * i) +
                                   " y=" + std::to_string(20 * i) +
                                   " w=800 h=600 color=" + std::to_string(100000 + 37 * i));
            if (!number) return "no window";
            numbers.push_back(number);
        }
        auto connected = X11Desktop::connect(runtime, server->display());
        if (!connected.ok()) return "no connection to Xvfb";
        desktop = std::move(connected).value();
        capture = std::make_unique<X11CaptureService>(*desktop, runtime.clock());
        if (!capture->isComposited()) return "not composited";
        mainLoop = std::thread([this] { runtime.runMainLoop(); });
        return {};
    }
    ~ComposedDesktop() {
        if (mainLoop.joinable()) {
            runtime.stopMainLoop();
            mainLoop.join();
        }
    }

    std::vector<WindowNumber> numbers;
};

/// Counts events of other threads and waits for them.
struct Signal {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    void raise() {
        std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }
    bool waitFor(int at) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return count >= at; });
    }
};

void BM_OverviewFirstStillPass20Windows(benchmark::State& state) {
    ComposedDesktop x;
    if (auto error = x.start(20); !error.empty()) return state.SkipWithError(error.c_str());
    ShareableWindows shareable(*x.capture, x.runtime);
    BackdropSlots slots;
    OverviewThumbnailer thumbnailer(
        {*x.capture, x.runtime, shareable, slots, 0, InputTrace::shared()});
    OverviewThumbnailer::TileSizes targets;
    for (auto number : x.numbers) targets[number] = Size{330, 210};

    Signal passes;
    std::atomic<int> delivered{0};
    for (auto _ : state) {
        shareable.invalidate();
        delivered = 0;
        const int at = passes.count + 1;
        thumbnailer.capture(
            targets, {}, false, false, {},
            [&](WindowNumber, SharedSurfaceFrame frame, OverviewThumbnailer::Delivered done) {
                benchmark::DoNotOptimize(frame);
                ++delivered;
                done();
            },
            [&] { passes.raise(); });
        if (!passes.waitFor(at)) return state.SkipWithError("the pass did not end");
        if (delivered != 20) return state.SkipWithError("not every window was delivered");
    }
}
BENCHMARK(BM_OverviewFirstStillPass20Windows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OverviewLiveFrame800x600(benchmark::State& state) {
    ComposedDesktop x;
    if (auto error = x.start(1); !error.empty()) return state.SkipWithError(error.c_str());
    ShareableWindows shareable(*x.capture, x.runtime);
    auto preview = OverviewLivePreview::make({*x.capture, x.runtime, shareable, 0});
    Signal frames;
    preview->start(x.numbers[0], Size{330, 210}, [&](SharedSurface surface, auto) {
        benchmark::DoNotOptimize(surface);
        frames.raise();
    });
    if (!frames.waitFor(1)) return state.SkipWithError("no first frame");

    xcb_connection_t* c = xcb_connect(x.server->display().c_str(), nullptr);
    std::uint32_t colour = 0x102030;
    for (auto _ : state) {
        const int at = frames.count + 1;
        colour ^= 0x00FF00;
        xcb_change_window_attributes(c, x.numbers[0], XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(c, 0, x.numbers[0], 0, 0, 0, 0);
        xcb_flush(c);
        if (!frames.waitFor(at)) {
            xcb_disconnect(c);
            return state.SkipWithError("no frame after a repaint");
        }
    }
    preview->stop();
    xcb_disconnect(c);
    // The stream stops on a global thread; let it finish before the service goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}
// CPU: the whole process's, every thread's, per frame; wall time includes the stream's
// 1/30 s frame interval.
BENCHMARK(BM_OverviewLiveFrame800x600)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

namespace {

/// One window picture at tile size, as each live frame takes it (the part of a frame's
/// cost spent in the capture service).
void BM_OverviewTileSizedWindowPicture800x600(benchmark::State& state) {
    ComposedDesktop x;
    if (auto error = x.start(1); !error.empty()) return state.SkipWithError(error.c_str());
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    for (auto _ : state) {
        auto surface =
            x.capture->picture(CaptureFilter::ofWindow(x.numbers[0]), width, height, false);
        if (!surface) return state.SkipWithError("the capture failed");
        benchmark::DoNotOptimize(surface);
    }
}
BENCHMARK(BM_OverviewTileSizedWindowPicture800x600)
    ->Args({800, 600})
    ->Args({330, 248})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
