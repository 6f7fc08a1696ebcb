// The X11 capture service under a private Xvfb: a still of a 1920 × 1080 display and the
// picture of an 800 × 600 window under a compositing manager, each through `screenshot`.

#include <benchmark/benchmark.h>

#include "Sim/ManualRuntime.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"
#include "X11/X11CaptureService.h"
#include "X11/X11Desktop.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

// Times one `screenshot` per iteration. The result is tested straight after the call, so a capture
// counts only if the service has run the callback by the time `screenshot` returns.
void run(benchmark::State& state, X11CaptureService& service, const CaptureRequest& request) {
    for (auto _ : state) {
        // Declared inside the loop so that each pass starts empty: a picture left from the pass
        // before would hide a failed capture.
        SharedCaptureSample sample;
        service.screenshot(request, [&](SharedCaptureSample s) { sample = std::move(s); });
        if (!sample) return state.SkipWithError("the capture failed");
        benchmark::DoNotOptimize(sample);
    }
}

void BM_X11CaptureServiceDisplayStill1920x1080(benchmark::State& state) {
    ManualRuntime runtime;
    auto server = test::XvfbServer::start(1920, 1080);
    if (!server) return state.SkipWithError("Xvfb could not start");
    auto connected = X11Desktop::connect(runtime, server->display());
    if (!connected.ok()) return state.SkipWithError("no connection to Xvfb");
    auto desktop = std::move(connected).value();
    // Locals are destroyed in reverse order, so the service goes before the desktop it was built
    // on, and the desktop before the server it is connected to.
    X11CaptureService service(*desktop, runtime.clock());
    const auto displays = desktop->onlineDisplays();
    if (displays.empty()) return state.SkipWithError("no display");
    // The size asked for equals the screen Xvfb was started with, 1920 × 1080.
    run(state, service, {CaptureFilter::ofDisplay(displays.front()), {1920, 1080}});
}
BENCHMARK(BM_X11CaptureServiceDisplayStill1920x1080)->Unit(benchmark::kMillisecond);

void BM_X11CompositedWindowPicture800x600(benchmark::State& state) {
    ManualRuntime runtime;
    auto server = test::XvfbServer::start(1920, 1080);
    if (!server) return state.SkipWithError("Xvfb could not start");
    auto compositor = test::CompositorProcess::start(server->display());
    if (!compositor) return state.SkipWithError("xcompmgr could not start");
    auto client =
        test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
    if (!client) return state.SkipWithError("the test client could not start");
    const auto window = client->openWindow("Photo x=200 y=100 w=800 h=600 color=3465a4");
    // Photo spans x 200 to 1000 and y 100 to 700, Cover x 400 to 1200 and y 300 to 900. They share
    // 600 × 400 pixels, half of Photo's area, so Photo's full picture cannot be had from the
    // screen alone wherever Cover lies on top.
    client->openWindow("Cover x=400 y=300 w=800 h=600 color=fce94f");
    auto connected = X11Desktop::connect(runtime, server->display());
    if (!connected.ok()) return state.SkipWithError("no connection to Xvfb");
    auto desktop = std::move(connected).value();
    X11CaptureService service(*desktop, runtime.clock());
    // A running compositor process is not enough: the service itself must see the display as
    // composited, or the figure would not be for the case named.
    if (!service.isComposited()) return state.SkipWithError("not composited");
    run(state, service, {CaptureFilter::ofWindow(window), {800, 600}});
}
BENCHMARK(BM_X11CompositedWindowPicture800x600)->Unit(benchmark::kMicrosecond);

}  // namespace
