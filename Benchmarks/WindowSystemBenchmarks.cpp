// The window system's costs on the simulated desktop: an enumeration of 300 windows of 20
// applications with warm and with cold caches, and one placement that needs no correction.
// Each has a twin that makes only the sim's calls of the same work, so the figures split into
// our own code and the sim's share.

#include <benchmark/benchmark.h>

#include "OrvaneApp/Windows/SimWindowSystem.h"
#include "WindowList.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

/// 20 applications with 15 windows each, all on screen and tracked, none full screen.
struct Desktop300 : SimWindowSystem {
    std::set<std::uint32_t> tracked;
    std::vector<DisplayInfo> shown;
    Desktop300() {
        for (int a = 0; a < 20; ++a) {
            const Pid pid = launch("com.example.app" + std::to_string(a));
            for (int w = 0; w < 15; ++w) {
                const Rect frame{10.0 * w, 25.0 + 5 * a, 300.0 + 20 * w, 200.0 + 10 * a};
                tracked.insert(open(pid, frame, "Window " + std::to_string(w)));
            }
        }
        windows.parkedWindowIDsProvider = [this] { return tracked; };
        shown = displays();
        runtime.drain();
    }
};

void BM_EnumerateWarm300(benchmark::State& state) {
    Desktop300 d;
    if (d.windows.enumerateWindows(d.shown).size() != 300) state.SkipWithError("not 300 windows");
    for (auto _ : state) benchmark::DoNotOptimize(d.windows.enumerateWindows(d.shown));
}
BENCHMARK(BM_EnumerateWarm300)->Unit(benchmark::kMicrosecond);

/// What a warm enumeration asks of the sim: the on-screen list, the spaces of its windows
/// with their types, and the running applications.
void BM_EnumerateWarm300_SimShare(benchmark::State& state) {
    Desktop300 d;
    auto sky = *d.desktop.loadSkyLight();
    for (auto _ : state) {
        auto rows = d.desktop.copyWindowInfo(
            WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements, 0);
        std::vector<WindowNumber> numbers(d.tracked.begin(), d.tracked.end());
        const auto connection = sky.mainConnectionID();
        const auto spaces = sky.copySpacesForWindows(connection, 7, numbers);
        for (auto space : *spaces) benchmark::DoNotOptimize(sky.spaceGetType(connection, space));
        benchmark::DoNotOptimize(d.desktop.runningApplications());
        benchmark::DoNotOptimize(d.desktop.ownPid());
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_EnumerateWarm300_SimShare)->Unit(benchmark::kMicrosecond);

/// Every verdict forgotten before each pass: 300 classifications over Accessibility.
void BM_EnumerateCold300(benchmark::State& state) {
    Desktop300 d;
    for (auto _ : state) {
        d.windows.forgetAllExcept({});
        benchmark::DoNotOptimize(d.windows.enumerateWindows(d.shown));
        state.PauseTiming();
        d.desktop.clearAXCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EnumerateCold300)->Unit(benchmark::kMicrosecond);

/// The Accessibility calls of one cold pass, replayed straight on the sim, plus the warm share.
void BM_EnumerateCold300_SimShare(benchmark::State& state) {
    Desktop300 d;
    d.windows.forgetAllExcept({});
    d.desktop.clearAXCalls();
    d.windows.enumerateWindows(d.shown);
    const auto calls = d.desktop.axCalls();
    auto sky = *d.desktop.loadSkyLight();
    for (auto _ : state) {
        auto rows = d.desktop.copyWindowInfo(
            WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements, 0);
        benchmark::DoNotOptimize(rows);
        std::vector<WindowNumber> numbers(d.tracked.begin(), d.tracked.end());
        const auto connection = sky.mainConnectionID();
        const auto spaces = sky.copySpacesForWindows(connection, 7, numbers);
        for (auto space : *spaces) benchmark::DoNotOptimize(sky.spaceGetType(connection, space));
        benchmark::DoNotOptimize(d.desktop.runningApplications());
        for (const auto& call : calls) {
            AXValue value;
            bool flag = false;
            WindowNumber number = 0;
            switch (call.kind) {
                case AXCall::Kind::copy:
                    d.desktop.copyAttribute(call.element, call.name, value);
                    break;
                case AXCall::Kind::settable:
                    d.desktop.isAttributeSettable(call.element, call.name, flag);
                    break;
                case AXCall::Kind::windowNumber:
                    d.desktop.windowNumber(call.element, number);
                    break;
                default:
                    break;
            }
            benchmark::DoNotOptimize(value);
        }
        state.PauseTiming();
        d.desktop.clearAXCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EnumerateCold300_SimShare)->Unit(benchmark::kMicrosecond);

/// One window placed back and forth between two frames of its own size: every read-back
/// matches, so no correction is written. Outside a lane, so the application's
/// "AXEnhancedUserInterface" is read each time.
void BM_SetFrameNoCorrections(benchmark::State& state) {
    Desktop300 d;
    const WindowNumber window = *d.tracked.begin();
    Rect a = *d.desktop.frame(window);
    Rect b = a;
    b.x += 20;
    d.windows.onPlacementObserved = [](std::uint32_t, const Rect&, const Rect&) {};
    d.windows.setFrame(window, b);
    std::size_t n = 0;
    for (auto _ : state) {
        d.windows.setFrame(window, (n & 1) ? b : a);
        if ((++n & 1023) == 0) {
            state.PauseTiming();
            d.desktop.clearAXCalls();
            state.ResumeTiming();
        }
    }
    if (d.desktop.frame(window) != a && d.desktop.frame(window) != b)
        state.SkipWithError("not placed");
}
BENCHMARK(BM_SetFrameNoCorrections)->Unit(benchmark::kMicrosecond);

/// The sim's calls of one such placement.
void BM_SetFrameNoCorrections_SimShare(benchmark::State& state) {
    Desktop300 d;
    const WindowNumber window = *d.tracked.begin();
    Rect a = *d.desktop.frame(window);
    Rect b = a;
    b.x += 20;
    const auto element = d.desktop.windowElement(window);
    const auto app = d.desktop.application(element.pid);
    std::size_t n = 0;
    for (auto _ : state) {
        const Rect& to = (n & 1) ? b : a;
        AXValue value;
        WindowNumber number = 0;
        benchmark::DoNotOptimize(d.desktop.isProcessTrusted());
        benchmark::DoNotOptimize(d.desktop.runningApplication(element.pid));
        d.desktop.windowNumber(element, number);
        d.desktop.copyAttribute(element, "AXMinimized", value);
        d.desktop.copyAttribute(element, "AXFullScreen", value);
        d.desktop.copyAttribute(element, "AXPosition", value);
        d.desktop.copyAttribute(element, "AXSize", value);
        benchmark::DoNotOptimize(d.desktop.mainDisplay());
        for (auto id : d.desktop.activeDisplays()) benchmark::DoNotOptimize(d.desktop.bounds(id));
        d.desktop.copyAttribute(app, "AXEnhancedUserInterface", value);
        d.desktop.setAttribute(element, "AXPosition", AXValue(Point{to.x, to.y}));
        d.desktop.setAttribute(element, "AXSize", AXValue(Size{to.width, to.height}));
        d.desktop.copyAttribute(element, "AXPosition", value);
        d.desktop.copyAttribute(element, "AXSize", value);
        if ((++n & 1023) == 0) {
            state.PauseTiming();
            d.desktop.clearAXCalls();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SetFrameNoCorrections_SimShare)->Unit(benchmark::kMicrosecond);

}  // namespace
