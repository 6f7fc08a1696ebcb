// Opening the Overview in the program as its entry assembles it on the simulated desktop:
// one 1920 × 1080 display whose shown workspace holds 20 windows. "OverviewShow" is the
// opening up to its first frame drawn (layout, views, the panel's picture); the arrow key is
// the key through the panel's table to the panel drawn again with the moved selection. The
// "Presented" pair ends where the window host's display cycle has drawn the panel's picture
// (what reaches the screen); the other pair ends with a fresh copy of the whole picture read
// back from the host, as a test reads it.

#include <benchmark/benchmark.h>

#include "Overview/OverviewController.h"
#include "Sim/EventInjector.h"
#include "TestSupport/SimProgram.h"

namespace orvane {
namespace {

struct TwentyWindows {
    testing::SimProgram sim;
    OrvaneDaemonController* daemon = nullptr;

    TwentyWindows() {
        auto& desktop = sim.desktop;
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
        platform::SimAppSpec app;
        app.name = "Editor";
        app.bundleID = "com.example.editor";
        const platform::Pid pid = desktop.launchApp(app);
        for (int i = 0; i < 20; ++i) {
            platform::SimWindowSpec spec;
            spec.pid = pid;
            spec.frame = {40.0 + 20 * i, 60.0 + 10 * i, 800, 600};
            spec.title = "Window " + std::to_string(i);
            desktop.openWindow(spec);
        }
        daemon = &sim.start({.settle = false});
        sim.runtime.advance(3);
    }
    OverviewController& overview() { return *daemon->overviewController(); }
    platform::WindowNumber panel() {
        return overview().panels().begin()->second->window()->number();
    }
    /// What the display cycle does for the panel on its next turn: draws what changed.
    void presentPanel() { overview().panels().begin()->second->window()->display(); }
};

/// Opens and closes the Overview; the timed part ends with the panel's first frame drawn
/// and either read back whole from the host or presented by the display cycle.
void showTwentyWindows(benchmark::State& state, bool readBack) {
    TwentyWindows scene;
    for (auto _ : state) {
        scene.overview().show(scene.daemon->lockedState());
        if (readBack)
            benchmark::DoNotOptimize(scene.sim.host.render(scene.panel()).bytes.data());
        else
            scene.presentPanel();
        state.PauseTiming();
        scene.overview().dismissImmediately();
        scene.sim.runtime.advance(0.5);
        state.ResumeTiming();
    }
}

/// Arrow keys in the shown Overview, each up to the panel drawn with the moved selection.
void arrowKeys(benchmark::State& state, bool readBack) {
    TwentyWindows scene;
    platform::EventInjector input{scene.sim.host};
    scene.overview().show(scene.daemon->lockedState());
    scene.sim.runtime.advance(1);
    const std::uint16_t keys[] = {ui::KeyCode::right, ui::KeyCode::left};
    std::size_t next = 0;
    for (auto _ : state) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::keyDown;
        e.keyCode = keys[next++ % 2];
        input.inject(e);
        if (readBack)
            benchmark::DoNotOptimize(scene.sim.host.render(scene.panel()).bytes.data());
        else
            scene.presentPanel();
    }
}

void BM_OverviewShowTwentyWindows(benchmark::State& state) {
    showTwentyWindows(state, true);
}
BENCHMARK(BM_OverviewShowTwentyWindows)->Unit(benchmark::kMillisecond);

/// The opening alone, without the panel's picture: where the time of the one above goes.
void BM_OverviewShowTwentyWindowsViewsOnly(benchmark::State& state) {
    TwentyWindows scene;
    for (auto _ : state) {
        scene.overview().show(scene.daemon->lockedState());
        state.PauseTiming();
        scene.overview().dismissImmediately();
        scene.sim.runtime.advance(0.5);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OverviewShowTwentyWindowsViewsOnly)->Unit(benchmark::kMillisecond);

void BM_OverviewShowTwentyWindowsPresented(benchmark::State& state) {
    showTwentyWindows(state, false);
}
BENCHMARK(BM_OverviewShowTwentyWindowsPresented)->Unit(benchmark::kMillisecond);

void BM_OverviewArrowKeyToRedrawnSelection(benchmark::State& state) {
    arrowKeys(state, true);
}
BENCHMARK(BM_OverviewArrowKeyToRedrawnSelection)->Unit(benchmark::kMillisecond);

void BM_OverviewArrowKeyToPresentedSelection(benchmark::State& state) {
    arrowKeys(state, false);
}
BENCHMARK(BM_OverviewArrowKeyToPresentedSelection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
