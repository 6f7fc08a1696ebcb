// The platform layer's own costs: the input trace as its callers pay it, and the simulated
// desktop's window list, which sim-based benchmarks of later layers include in their figures.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Diagnostics/InputTrace.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"
#include "WindowList.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

// Formats one line the size of a real entry. For a count of 9 the integer division gives 2 lanes.
std::string traceLine(int count, double milliseconds) {
    char text[96];
    std::snprintf(text, sizeof text, "moves: %d in %d lanes, revealed in %.0f ms", count, count / 4,
                  milliseconds);
    return text;
}

void BM_InputTraceLogOff(benchmark::State& state) {
    testing::TemporaryDirectory folder;
    // The marker path names a file that is not created, which keeps the trace off. The folder is
    // declared first, so it is removed after the trace is gone.
    InputTrace trace((folder.path() / "no-marker").string(), (folder.path() / "log").string());
    trace.isOn();
    int count = 0;
    for (auto _ : state) {
        // The text is built inside the lambda, so count rises only when the trace calls it.
        trace.log([&] { return traceLine(++count, 12.5); });
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_InputTraceLogOff);

void BM_InputTraceLogOn(benchmark::State& state) {
    testing::TemporaryDirectory folder;
    // The marker has to exist before the trace is constructed on its path, as this benchmark
    // measures logging switched on.
    testing::writeFileText(folder.path() / "marker", "");
    InputTrace trace((folder.path() / "marker").string(), (folder.path() / "log").string());
    int count = 0;
    for (auto _ : state) trace.log([&] { return traceLine(++count, 12.5); });
    trace.flush();  // outside the timed loop: the writer's work is not the caller's
}
BENCHMARK(BM_InputTraceLogOn);

/// 300 windows of 20 applications on two displays, a fifth of them off screen.
struct Desktop300 {
    // Declared before the desktop, which is constructed with a reference to it.
    ManualRuntime runtime;
    SimDesktop sim{runtime};
    Desktop300() {
        sim.addDisplay({});
        sim.addDisplay({.bounds = {1440, 0, 1920, 1080}});
        std::vector<Pid> apps;
        for (int a = 0; a < 20; ++a)
            apps.push_back(sim.launchApp({.bundleID = "com.example.app" + std::to_string(a),
                                          .name = "App " + std::to_string(a)}));
        // Window w belongs to app w % 20, 15 windows each. Odd windows start at x = 1500 + w, on
        // the second display, which begins at 1440. Every fifth is minimised, 60 in all; as 20 is
        // a multiple of 5, these are all the windows of apps 0, 5, 10 and 15.
        for (int w = 0; w < 300; ++w)
            sim.openWindow({.pid = apps[static_cast<std::size_t>(w % 20)],
                            .frame = {double(w % 2 ? 1500 : 40) + w, 40.0 + w, 800, 600},
                            .title = "Document " + std::to_string(w),
                            .minimized = w % 5 == 0});
        // Runs the work queued by the setup, so that it does not fall into the timed loops.
        runtime.drain();
    }
};

void BM_SimWindowListOnScreen300(benchmark::State& state) {
    Desktop300 desktop;
    for (auto _ : state) {
        auto rows = desktop.sim.copyWindowInfo(
            WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements, 0);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_SimWindowListOnScreen300)->Unit(benchmark::kMicrosecond);

void BM_SimWindowListAll300(benchmark::State& state) {
    Desktop300 desktop;
    for (auto _ : state) {
        // Without the on-screen option the 60 minimised windows are no longer filtered out.
        auto rows = desktop.sim.copyWindowInfo(WindowList::optionExcludeDesktopElements, 0);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_SimWindowListAll300)->Unit(benchmark::kMicrosecond);

}  // namespace
