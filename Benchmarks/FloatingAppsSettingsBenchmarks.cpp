// The Floating Apps page in the settings window of the program as its entry assembles it on the
// simulated desktop, with ten floating apps (installed, with their icons) and an eleventh that
// comes and goes: each iteration publishes a snapshot that differs by that row, and the window
// is rebuilt, laid out and its changed parts drawn in the display cycle's turn.

#include <benchmark/benchmark.h>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/DaemonAssembly.h"
#include "Settings/FloatingAppsSettings.h"
#include "Settings/SettingsPanel.h"
#include "TestSupport/SimPlatformParts.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

void BM_FloatingAppsPageAfterASnapshotChange(benchmark::State& state) {
    testing::SimPlatformParts sim;
    sim.desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
    for (int i = 0; i < 11; ++i)
        sim.desktop.installBundle("/Applications", "App " + std::to_string(i),
                                  "com.example.app" + std::to_string(i));
    testing::SocketDirectory directory;
    DaemonAssembly assembly(
        sim.platform, DaemonAssembly::Options{false, [] { return ui::makePangoTextSystem(); },
                                              [](std::string_view) {}, [](std::string_view) {}});
    auto store = std::make_shared<CheckpointStore>(directory.path() + "/data");
    (void)store->read();
    auto daemon =
        assembly.start({directory.path() + "/d.sock", directory.path() + "/data", false, false},
                       store, CheckpointRecovery::defaultState());
    sim.runtime.advance(3);
    for (int i = 0; i < 10; ++i)
        daemon->handle(
            IPCRequest{"b", commands::SetAppFloating{"com.example.app" + std::to_string(i),
                                                     "App " + std::to_string(i), true}});
    sim.runtime.advance(1);
    daemon->showSettings(SettingsSection::floatingApps);
    sim.runtime.advance(0.5);

    SettingsPanel& panel = *daemon->settingsPanel();
    SettingsSnapshot ten = panel.model().snapshot.get();
    if (ten.floatingApps.size() != 10) {
        state.SkipWithError("the snapshot does not list the ten apps");
        return;
    }
    SettingsSnapshot eleven = ten;
    eleven.floatingApps.push_back({"com.example.app10", "App 10", "/Applications/App 10.app"});
    const int builds = panel.host()->buildCount();
    bool more = false;
    for (auto _ : state) {
        state.PauseTiming();
        sim.runtime.advance(1.0 / 60);
        sim.runtime.drain();  // the showcase's own frame
        more = !more;
        state.ResumeTiming();
        panel.model().snapshot.set(more ? eleven : ten);
        sim.runtime.drain();
    }
    state.counters["rebuilds"] = static_cast<double>(panel.host()->buildCount() - builds) /
                                 static_cast<double>(state.iterations());
    if (!panel.host()->find(FloatingAppsSettings::rowIdentifier("com.example.app9")))
        state.SkipWithError("the rows are not shown");
    daemon->shutdown();
    sim.runtime.advance(1);
}
BENCHMARK(BM_FloatingAppsPageAfterASnapshotChange)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
}  // namespace orvane
