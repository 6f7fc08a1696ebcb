// The Gestures page at the settings window's page size, as the window's section content
// gives it, with its showcase playing on virtual time and the takeover over the sim's
// gesture preferences. "AfterSnapshotChange": the one-second refresh brought a different
// snapshot, so the page is rebuilt, laid out and drawn; "AfterStatusChange": a pass was
// asked for and published its outcome (two changes of the shared status, one rebuild).
// Both draw a whole fresh picture; "AsTheWindowDraws" draws what changed into the picture the
// window keeps.

#include <benchmark/benchmark.h>

#include "Declarative/DeclarativeHost.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSection.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimGestureDomains.h"
#include "ViewWindowContent.h"

namespace orvane {
namespace {

struct Fixture {
    platform::ManualRuntime runtime;
    platform::SimDesktop preferences{runtime};
    platform::SimGestureDomains domains;
    platform::FakeProcesses processes;
    platform::RecordingUI ui;
    SystemGestureSettings gestures{{preferences, domains, processes, runtime, ui}};
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();
    ui::Animator animator{runtime};
    AIIntegrations integrations{AssistantEnvironment{}};
    SettingsModel model{preferences, integrations};
    std::unique_ptr<ui::DeclarativeHost> host;
    Fixture() {
        model.pageServices.runtime = &runtime;
        model.pageServices.animator = &animator;
        model.pageServices.text = text.get();
        model.pageServices.gestures = &gestures;
        gestures.status().publish(true, std::nullopt);
        host = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, &animator},
            [this](ui::BuildContext& context) {
                return ui::Node::scroll(
                    content(SettingsSection::gestures, model, context).padding(24));
            });
        host->setSize(736, 640);
        runtime.drain();
        host->render(1);
    }
    ~Fixture() {
        host.reset();
        runtime.drain();
    }
};

void BM_GesturesPageAfterSnapshotChange(benchmark::State& state) {
    Fixture f;
    bool tiled = false;
    for (auto _ : state) {
        SettingsSnapshot snapshot;
        snapshot.displays = {{"D1", "Built-in", tiled = !tiled, false}};
        f.model.snapshot.set(std::move(snapshot));
        f.runtime.drain();
        benchmark::DoNotOptimize(f.host->render(1));
    }
    state.counters["builds"] = f.host->buildCount();
}
BENCHMARK(BM_GesturesPageAfterSnapshotChange)->Unit(benchmark::kMillisecond);

// As the window draws: the changed parts into the picture it keeps.
void BM_GesturesPageAfterSnapshotChangeAsTheWindowDraws(benchmark::State& state) {
    Fixture f;
    ui::ViewWindowContent content(f.host->view());
    platform::PixelBuffer picture{736, 640, 1};
    content.render(picture);
    bool tiled = false;
    for (auto _ : state) {
        SettingsSnapshot snapshot;
        snapshot.displays = {{"D1", "Built-in", tiled = !tiled, false}};
        f.model.snapshot.set(std::move(snapshot));
        f.runtime.drain();
        benchmark::DoNotOptimize(content.renderChanges(picture));
    }
    state.counters["builds"] = f.host->buildCount();
}
BENCHMARK(BM_GesturesPageAfterSnapshotChangeAsTheWindowDraws)->Unit(benchmark::kMillisecond);

void BM_GesturesPageAfterStatusChange(benchmark::State& state) {
    Fixture f;
    const int before = f.host->buildCount();
    bool enabled = true;
    for (auto _ : state) {
        f.gestures.status().setBusy(true);
        f.gestures.status().publish(enabled = !enabled, std::nullopt);
        f.runtime.drain();
        benchmark::DoNotOptimize(f.host->render(1));
    }
    state.counters["rebuilds_per_change"] = static_cast<double>(f.host->buildCount() - before) /
                                            static_cast<double>(state.iterations());
}
BENCHMARK(BM_GesturesPageAfterStatusChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
