// The Floating Apps page in the settings window of the program as its entry assembles it on the
// simulated desktop, with ten floating apps (installed, with their icons) and an eleventh that
// comes and goes: each iteration publishes a snapshot that differs by that row, and the window
// is rebuilt, laid out and its changed parts drawn in the display cycle's turn.

#include <benchmark/benchmark.h>

#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Settings/AppPins/AppIcons.h"
#include "Settings/FloatingAppsSettings.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsSnapshot.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/SimProgram.h"

namespace orvane {
namespace {

/// `grows`: the change adds or takes away the last row, moving what is under it; else it
/// renames the last app in place. Without `showcase` the page is built without its playing
/// showcase, which the host draws again at every rebuild.
void floatingAppsPageChange(benchmark::State& state, bool grows, bool showcase = true) {
    testing::SimProgram sim{{.systemFonts = true}};
    sim.desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
    for (int i = 0; i < 11; ++i)
        sim.desktop.installBundle("/Applications", "App " + std::to_string(i),
                                  "com.example.app" + std::to_string(i));
    OrvaneDaemonController* daemon = &sim.start({.settle = false});
    sim.runtime.advance(3);
    for (int i = 0; i < 10; ++i)
        daemon->handle(
            IPCRequest{"b", commands::SetAppFloating{"com.example.app" + std::to_string(i),
                                                     "App " + std::to_string(i), true}});
    sim.runtime.advance(1);
    daemon->settings().show(SettingsSection::general);
    sim.runtime.advance(0.5);
    if (!showcase) daemon->settings().panel()->model().pageServices.animator = nullptr;
    daemon->settings().show(SettingsSection::floatingApps);
    sim.runtime.advance(0.5);

    SettingsPanel& panel = *daemon->settings().panel();
    SettingsSnapshot ten = panel.model().snapshot.get();
    if (ten.floatingApps.size() != 10) {
        state.SkipWithError("the snapshot does not list the ten apps");
        return;
    }
    SettingsSnapshot eleven = ten;
    if (grows)
        eleven.floatingApps.push_back({"com.example.app10", "App 10", "/Applications/App 10.app"});
    else
        eleven.floatingApps.back().name += " Renamed";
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
    sim.stop();
}
void BM_FloatingAppsPageAfterARowComesAndGoes(benchmark::State& state) {
    floatingAppsPageChange(state, true);
}
BENCHMARK(BM_FloatingAppsPageAfterARowComesAndGoes)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_FloatingAppsPageAfterARename(benchmark::State& state) {
    floatingAppsPageChange(state, false);
}
BENCHMARK(BM_FloatingAppsPageAfterARename)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_FloatingAppsPageWithoutItsShowcaseAfterARowComesAndGoes(benchmark::State& state) {
    floatingAppsPageChange(state, true, false);
}
BENCHMARK(BM_FloatingAppsPageWithoutItsShowcaseAfterARowComesAndGoes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120);

// The page alone in a host at the settings window's page size at one pixel a point, as the
// General page's figure is taken: ten rows, and the eleventh coming and going.
void BM_FloatingAppsPageAloneAfterARowComesAndGoes(benchmark::State& state) {
    platform::ManualRuntime runtime;
    platform::SimDesktop preferences{runtime};
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();
    AIIntegrations integrations{AssistantEnvironment{}};
    SettingsModel model{preferences, integrations};
    AppIcons icons{preferences};
    model.pageServices.icons = &icons;
    SettingsSnapshot ten;
    for (int i = 0; i < 10; ++i)
        ten.floatingApps.push_back({"com.example.app" + std::to_string(i),
                                    "App " + std::to_string(i),
                                    "/Applications/App " + std::to_string(i) + ".app"});
    SettingsSnapshot eleven = ten;
    eleven.floatingApps.push_back({"com.example.app10", "App 10", std::nullopt});
    model.snapshot.set(ten);
    ui::DeclarativeHost host({runtime, theme, *text, nullptr}, [&](ui::BuildContext& context) {
        return ui::Node::scroll(FloatingAppsSettings{model}.body(context).padding(24));
    });
    host.setSize(736, 640);
    host.render(1);
    bool more = false;
    for (auto _ : state) {
        more = !more;
        model.snapshot.set(more ? eleven : ten);
        runtime.drain();
        benchmark::DoNotOptimize(host.render(1));
    }
    state.counters["builds"] = host.buildCount();
}
BENCHMARK(BM_FloatingAppsPageAloneAfterARowComesAndGoes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
