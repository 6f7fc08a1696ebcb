// The X11 backend under a private Xvfb: the window list with 100 client windows, and a
// frame change of one window through the Accessibility interface with its read-back.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Sim/ManualRuntime.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"
#include "WindowList.h"
#include "X11/X11Desktop.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

struct Scene {
    ManualRuntime runtime;
    std::unique_ptr<test::XvfbServer> server;
    std::vector<std::unique_ptr<test::TestClientProcess>> clients;
    std::unique_ptr<X11Desktop> desktop;

    /// `windows` windows spread over four client processes; false when Xvfb is missing.
    bool open(int windows) {
        server = test::XvfbServer::start();
        if (!server) return false;
        for (int c = 0; c < 4; ++c) {
            clients.push_back(test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT),
                                                             server->display()));
            if (!clients.back()) return false;
        }
        for (int i = 0; i < windows; ++i)
            clients[static_cast<std::size_t>(i % 4)]->openWindow(
                "W" + std::to_string(i) + " x=" + std::to_string(i * 7) +
                " y=" + std::to_string(i * 5) + " w=400 h=300 title=Window " + std::to_string(i));
        auto connected = X11Desktop::connect(runtime, server->display());
        if (!connected.ok()) return false;
        desktop = std::move(connected).value();
        return true;
    }
    ~Scene() {
        desktop.reset();
        clients.clear();
    }
};

void BM_X11WindowListWith100Windows(benchmark::State& state) {
    Scene scene;
    if (!scene.open(100)) return state.SkipWithError("Xvfb or the test client could not start");
    for (auto _ : state) {
        auto rows = scene.desktop->copyWindowInfo(
            WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements, 0);
        if (!rows || rows->size() != 100) return state.SkipWithError("wrong window count");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_X11WindowListWith100Windows)->Unit(benchmark::kMillisecond);

void BM_X11SetFrameWithReadBack(benchmark::State& state) {
    Scene scene;
    if (!scene.open(1)) return state.SkipWithError("Xvfb or the test client could not start");
    AXValue windows;
    const Pid pid = scene.clients.front()->pid();
    scene.desktop->copyAttribute(scene.desktop->application(pid), "AXWindows", windows);
    const AXElement window = axElements(windows)->front();
    int step = 0;
    for (auto _ : state) {
        const double offset = (step++ % 2) * 50;
        scene.desktop->setAttribute(window, "AXPosition", Point{100 + offset, 80 + offset});
        scene.desktop->setAttribute(window, "AXSize", Size{800 - offset, 600 - offset});
        AXValue position, size;
        scene.desktop->copyAttribute(window, "AXPosition", position);
        scene.desktop->copyAttribute(window, "AXSize", size);
        if (axPoint(position) != Point{100 + offset, 80 + offset})
            return state.SkipWithError("frame did not land");
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_X11SetFrameWithReadBack)->Unit(benchmark::kMicrosecond);

/// Placing one window with nothing else to do: position and size sent, not read back, with
/// the server done with the last placing before the next (outside the timing), so that the
/// figure is the placing's own cost and not the server's backlog of pixel copies.
void BM_X11PlaceOneWindow(benchmark::State& state) {
    Scene scene;
    if (!scene.open(1)) return state.SkipWithError("Xvfb or the test client could not start");
    AXValue windows;
    const Pid pid = scene.clients.front()->pid();
    scene.desktop->copyAttribute(scene.desktop->application(pid), "AXWindows", windows);
    const AXElement window = axElements(windows)->front();
    int step = 0;
    for (auto _ : state) {
        const double offset = (step++ % 2) * 50;
        scene.desktop->setAttribute(window, "AXPosition", Point{100 + offset, 80 + offset});
        scene.desktop->setAttribute(window, "AXSize", Size{800 - offset, 600 - offset});
        state.PauseTiming();
        scene.desktop->settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_X11PlaceOneWindow)->Unit(benchmark::kMicrosecond);

/// The same placing as the window system sends it: position and size in one write.
void BM_X11PlaceOneWindowInOneWrite(benchmark::State& state) {
    Scene scene;
    if (!scene.open(1)) return state.SkipWithError("Xvfb or the test client could not start");
    AXValue windows;
    const Pid pid = scene.clients.front()->pid();
    scene.desktop->copyAttribute(scene.desktop->application(pid), "AXWindows", windows);
    const AXElement window = axElements(windows)->front();
    int step = 0;
    for (auto _ : state) {
        const double offset = (step++ % 2) * 50;
        if (scene.desktop->setPositionAndSize(window, Point{100 + offset, 80 + offset},
                                              Size{800 - offset, 600 - offset}) != AXError::success)
            return state.SkipWithError("the window could not be placed");
        state.PauseTiming();
        scene.desktop->settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_X11PlaceOneWindowInOneWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
