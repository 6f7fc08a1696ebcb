#include <benchmark/benchmark.h>

#include "Declarative/DeclarativeHost.h"
#include "Settings/GeneralSettings.h"
#include "Settings/SettingsModel.h"
#include "Shortcuts/ShortcutPreferences.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"

namespace orvane {
namespace {

/// The General page at the settings window's page size, with the editor over in-memory
/// preferences and the report card copying nowhere.
struct Fixture {
    platform::ManualRuntime runtime;
    platform::SimDesktop preferences{runtime};
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();
    AIIntegrations integrations{AssistantEnvironment{}};
    ShortcutPreferences shortcuts{preferences, nullptr};
    SettingsModel model{preferences, integrations};
    std::unique_ptr<ui::DeclarativeHost> host;
    Fixture() {
        model.services.shortcuts = &shortcuts;
        model.services.appVersion = "0.1.0";
        model.isOnScreen.set(true);
        host = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, nullptr},
            [this](ui::BuildContext& context) {
                return ui::Node::scroll(GeneralSettings{model}.body(context).padding(24));
            });
        host->setSize(736, 640);
        host->render(1);
    }
    void settle() {
        runtime.drain();
        host->rebuild();
    }
};

// A click on a shortcut button to its editor popover built, checked, laid out and drawn.
void BM_ShortcutEditorOpens(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.host->press("shortcuts.tidy");
        f.runtime.drain();
        benchmark::DoNotOptimize(f.host->render(1));
        state.PauseTiming();
        f.host->press("shortcuts.tidy.cancel");
        f.settle();
        f.host->render(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShortcutEditorOpens)->Unit(benchmark::kMillisecond);

// "Preview Report…" to the report's popover drawn.
void BM_ReportPreviewDrawn(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.host->press("settings.general.previewReport");
        f.runtime.drain();
        benchmark::DoNotOptimize(f.host->render(1));
        state.PauseTiming();
        f.host->press("settings.general.closeReport");
        f.settle();
        f.host->render(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReportPreviewDrawn)->Unit(benchmark::kMillisecond);

// A saved shortcut: the page rebuilt from the published bindings, laid out and drawn.
void BM_GeneralPageAfterBindingsChange(benchmark::State& state) {
    Fixture f;
    bool other = false;
    for (auto _ : state) {
        other = !other;
        (void)f.shortcuts.apply(KeyboardBindings::Action::tidy,
                                KeyboardBindings::Chord{other ? 16 : 17, 3});
        f.runtime.drain();
        benchmark::DoNotOptimize(f.host->render(1));
    }
    state.counters["builds"] = f.host->buildCount();
}
BENCHMARK(BM_GeneralPageAfterBindingsChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
