// The Displays page of the settings window in the program as its entry assembles it on the
// simulated desktop, two displays side by side, with and without its playing showcase. Each
// iteration is one snapshot change: a display's mode changed by a command from elsewhere and the
// controller's fresh snapshot (not timed), then that snapshot published to the window's model, the
// page rebuilt and laid out and the window's changed parts drawn in the display cycle's turn.

#include <benchmark/benchmark.h>

#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Settings/DisplaySettings.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsSnapshot.h"
#include "TestSupport/SimProgram.h"

namespace orvane {
namespace {

/// Without `showcase` the page is built without its playing showcase.
void displaysPageChange(benchmark::State& state, bool showcase) {
    testing::SimProgram sim{{.systemFonts = true}};
    sim.desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Built-in", "MAIN"});
    sim.desktop.addDisplay(platform::SimDisplaySpec{{1440, 0, 1920, 1080}, "Desk", "DESK"});
    OrvaneDaemonController* daemon = &sim.start({.settle = false});
    sim.runtime.advance(3);
    if (!showcase) {
        daemon->settings().show(SettingsSection::general);
        sim.runtime.advance(0.5);
        daemon->settings().panel()->model().pageServices.animator = nullptr;
    }
    daemon->settings().show(SettingsSection::displays);
    sim.runtime.advance(0.5);

    SettingsPanel& panel = *daemon->settings().panel();
    if (!panel.host()->find(DisplaySettings::rowIdentifier("DESK"))) {
        state.SkipWithError("no card for the second display");
        return;
    }
    const int builds = panel.host()->buildCount();
    int redraws = 0;
    bool tiled = false;
    for (auto _ : state) {
        state.PauseTiming();
        tiled = !tiled;
        daemon->handle(IPCRequest{
            "bench",
            commands::SetDisplayMode{"DESK", tiled ? DisplayMode::tiled : DisplayMode::floating}});
        sim.runtime.advance(1.0 / 60);
        sim.runtime.drain();
        SettingsSnapshot next = daemon->settings().settingsSnapshot();
        const int redrawsBefore = sim.host.counters().redraws;
        state.ResumeTiming();
        panel.model().snapshot.set(std::move(next));
        sim.runtime.drain();
        redraws += sim.host.counters().redraws - redrawsBefore;
    }
    const double changes = static_cast<double>(state.iterations());
    state.counters["rebuilds_per_change"] = (panel.host()->buildCount() - builds) / changes;
    state.counters["redraws_per_change"] = redraws / changes;
    if (panel.model().snapshot->displays.at(1).tiled != tiled)
        state.SkipWithError("the page did not follow the mode");
    sim.stop();
}
void BM_DisplaysPageAfterASnapshotChange(benchmark::State& state) {
    displaysPageChange(state, true);
}
BENCHMARK(BM_DisplaysPageAfterASnapshotChange)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_DisplaysPageWithoutItsShowcaseAfterASnapshotChange(benchmark::State& state) {
    displaysPageChange(state, false);
}
BENCHMARK(BM_DisplaysPageWithoutItsShowcaseAfterASnapshotChange)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120);

}  // namespace
}  // namespace orvane
