// The tab menu built from its wired callbacks in the program as its entry assembles it on the
// simulated desktop (20 workspaces, a pinned app), and the App Pins model's refresh over 20
// workspaces and 50 pins, changed and unchanged (an unchanged one must not rebuild the window).

#include <benchmark/benchmark.h>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/TabActions/TabActions.h"
#include "Settings/AppPins/AppPinsWindowController.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TabBars/TabBarOverlayManager.h"
#include "TestSupport/SimProgram.h"

namespace orvane {
namespace {

// Extends the default state with workspaces "4" to "20", so the total of twenty rests on that
// state already holding three.
OrvaneState twentyWorkspaces(int pins) {
    OrvaneState initial = CheckpointRecovery::defaultState();
    for (int i = 4; i <= 20; ++i)
        initial.workspaces.push_back(
            Workspace{std::to_string(i), "Space " + std::to_string(i), {}});
    std::vector<AppWorkspacePin> table;
    // Pin names run against the bundle IDs (app0 is "App 49", app49 is "App 0"), so the table is
    // not in name order. Workspace IDs wrap after twenty: i = 19 gives "20", i = 20 gives "1"
    // again.
    for (int i = 0; i < pins; ++i)
        table.push_back({"com.example.app" + std::to_string(i), "App " + std::to_string(49 - i),
                         std::to_string(1 + i % 20)});
    initial.setAppWorkspacePins(std::move(table));
    return initial;
}

struct Program {
    testing::SimProgram sim;
    OrvaneDaemonController* controller = nullptr;
    platform::WindowNumber window = 0;

    // The display, app and window exist before start(), so the program can find them as it
    // launches. It is told not to settle, so one second of virtual time is run here, outside any
    // timed loop.
    explicit Program(OrvaneState initial) {
        sim.desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
        platform::SimAppSpec app;
        app.name = "Editor";
        app.bundleID = "com.example.app0";
        platform::SimWindowSpec spec;
        spec.pid = sim.desktop.launchApp(app);
        spec.frame = {100, 100, 600, 400};
        window = sim.desktop.openWindow(spec);
        controller = &sim.start({.state = std::move(initial), .settle = false});
        sim.runtime.advance(1);
    }
};

void BM_TabMenuFromItsCallbacks(benchmark::State& state) {
    Program program(twentyWorkspaces(50));
    TabContextMenu& menu = program.controller->tabBars()->contextMenu();
    for (auto _ : state) benchmark::DoNotOptimize(menu.menu(program.window)->items().size());
}
BENCHMARK(BM_TabMenuFromItsCallbacks)->Unit(benchmark::kMicrosecond);

void BM_AppPinsUpdate(benchmark::State& state) {
    Program program(twentyWorkspaces(50));
    AppPinsWindowController& pins = *program.controller->tabActions().appPins();
    pins.show();
    const OrvaneState a = twentyWorkspaces(50);
    OrvaneState b = a;
    auto table = b.appWorkspacePins();
    table.pop_back();
    b.setAppWorkspacePins(table);
    const bool changing = state.range(0) != 0;
    bool flip = false;
    for (auto _ : state) {
        // With Arg 0 the && stops before the assignment and a is passed each time. With Arg 1 flip
        // turns over first, so the calls go b, a, b, and no two in a row carry the same pins.
        pins.model().update(changing && (flip = !flip) ? b : a);
        benchmark::ClobberMemory();
    }
    const int before = pins.host()->buildCount();
    // Draining after each update lets a queued rebuild run, so that it shows in the build count.
    for (int i = 0; i < 10; ++i) {
        pins.model().update(a);
        program.sim.runtime.drain();
    }
    state.counters["rebuilds_unchanged"] = pins.host()->buildCount() - before;
}
BENCHMARK(BM_AppPinsUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
