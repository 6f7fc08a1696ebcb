// The order watch on a simulated desktop of 300 windows: one check after a change
// notification, the same when a window came or went (the watched list is read again through
// the program's window-list service, here answered in process), and the stages of that:
// the window list alone, and the filtering and sorting of its rows. The check itself is
// empty, so the figures are the watch's own cost per trigger.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

#include "OrvaneApp/Windows/SimWindowSystem.h"
#include "WindowList.h"
#include "Windows/OrderWatch.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

/// A framework whose notifications the benchmark sends itself.
struct ScriptedSkyLight {
    std::map<std::uint32_t, std::vector<SkyLight::NotifyProc>> procs;
    SkyLight framework() {
        SkyLight sky;
        sky.mainConnectionID = [] { return ConnectionID{1}; };
        sky.registerConnectionNotifyProc = [this](ConnectionID, SkyLight::NotifyProc proc,
                                                  std::uint32_t type) {
            procs[type].push_back(std::move(proc));
            return 0;
        };
        sky.requestNotificationsForWindows = [](ConnectionID, const WindowNumber*, std::int32_t) {
            return 0;
        };
        return sky;
    }
    void send(std::uint32_t type) {
        for (auto& proc : procs[type]) proc(type);
    }
};

/// 20 applications with 15 windows each, all on screen, and a running watch.
struct Watched300 : SimWindowSystem {
    ScriptedSkyLight sky;
    WindowServerEvents events{sky.framework(), runtime.mainQueue()};
    InputTrace trace{"/nonexistent/orvane-bench-marker", "/nonexistent/orvane-bench.log",
                     runtime.clock()};
    std::int64_t checks = 0;
    OrderWatch watch{[this] { ++checks; },
                     events,
                     desktop,
                     runtime,
                     [this] { return services.windowList.onScreenFrontToBack(); },
                     trace};
    Watched300() {
        for (int a = 0; a < 20; ++a) {
            const Pid pid = launch("com.example.app" + std::to_string(a));
            for (int w = 0; w < 15; ++w)
                open(pid, Rect{10.0 * w, 25.0 + 5 * a, 300.0 + 20 * w, 200.0 + 10 * a});
        }
        runtime.drain();
        watch.start();
        runtime.drain();
    }
};

void BM_OrderWatchCheck300(benchmark::State& state) {
    Watched300 d;
    for (auto _ : state) {
        d.sky.send(808);
        d.sky.send(815);
        d.runtime.drain();
    }
    if (d.checks < static_cast<std::int64_t>(state.iterations())) state.SkipWithError("no check");
}
BENCHMARK(BM_OrderWatchCheck300)->Unit(benchmark::kMicrosecond);

void BM_OrderWatchCheckWindowCameOrWent300(benchmark::State& state) {
    Watched300 d;
    for (auto _ : state) {
        d.sky.send(1325);
        d.runtime.drain();
    }
}
BENCHMARK(BM_OrderWatchCheckWindowCameOrWent300)->Unit(benchmark::kMicrosecond);

/// The stage of the window list in the check above.
void BM_OrderWatchCheckWindowCameOrWent300_ListShare(benchmark::State& state) {
    Watched300 d;
    for (auto _ : state) benchmark::DoNotOptimize(d.services.windowList.onScreenFrontToBack());
}
BENCHMARK(BM_OrderWatchCheckWindowCameOrWent300_ListShare)->Unit(benchmark::kMicrosecond);

/// The sim's own share of that window list: its rows, not read into windows.
void BM_OrderWatchCheckWindowCameOrWent300_SimShare(benchmark::State& state) {
    Watched300 d;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.desktop.copyWindowInfo(
            WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements, 0));
}
BENCHMARK(BM_OrderWatchCheckWindowCameOrWent300_SimShare)->Unit(benchmark::kMicrosecond);

/// Reading the sim's rows into windows, as the service does.
void BM_OrderWatchCheckWindowCameOrWent300_ReadShare(benchmark::State& state) {
    Watched300 d;
    const auto rows = *d.desktop.copyWindowInfo(
        WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements, 0);
    for (auto _ : state) {
        std::vector<ListedWindow> windows;
        windows.reserve(rows.size());
        for (const auto& row : rows)
            if (auto window = ListedWindow::fromRow(row)) windows.push_back(*window);
        benchmark::DoNotOptimize(windows);
    }
}
BENCHMARK(BM_OrderWatchCheckWindowCameOrWent300_ReadShare)->Unit(benchmark::kMicrosecond);

/// The stage of filtering and sorting the list's rows.
void BM_OrderWatchCheckWindowCameOrWent300_FilterShare(benchmark::State& state) {
    Watched300 d;
    const auto rows = d.services.windowList.onScreenFrontToBack();
    const Pid own = d.desktop.ownPid();
    for (auto _ : state) {
        std::vector<WindowNumber> numbers;
        for (const auto& window : rows)
            if (window.layer == 0 && window.pid != own) numbers.push_back(window.id);
        std::sort(numbers.begin(), numbers.end());
        benchmark::DoNotOptimize(numbers);
    }
}
BENCHMARK(BM_OrderWatchCheckWindowCameOrWent300_FilterShare)->Unit(benchmark::kMicrosecond);

}  // namespace
