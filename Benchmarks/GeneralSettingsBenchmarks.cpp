#include <benchmark/benchmark.h>

#include "Declarative/DeclarativeHost.h"
#include "Settings/GeneralSettings.h"
#include "Settings/SettingsModel.h"
#include "Shortcuts/ShortcutPreferences.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "ViewWindowContent.h"

namespace orvane {
namespace {

/// The General page at the settings window's page size, with the editor over in-memory
/// preferences and the report card copying nowhere. `draw` draws it as benchmarked: a whole
/// fresh picture, or, `inTheWindow`, the changed parts into the picture the window keeps, as
/// the window's display cycle does.
struct Fixture {
    platform::ManualRuntime runtime;
    platform::SimDesktop preferences{runtime};
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();
    AIIntegrations integrations{AssistantEnvironment{}};
    ShortcutPreferences shortcuts{preferences, nullptr};
    SettingsModel model{preferences, integrations};
    std::unique_ptr<ui::DeclarativeHost> host;
    std::unique_ptr<ui::ViewWindowContent> content;
    platform::PixelBuffer picture{736, 640, 1};
    bool inTheWindow;
    explicit Fixture(bool inTheWindow) : inTheWindow(inTheWindow) {
        model.services.shortcuts = &shortcuts;
        model.services.appVersion = "0.1.0";
        model.isOnScreen.set(true);
        host = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, nullptr},
            [this](ui::BuildContext& context) {
                return ui::Node::scroll(GeneralSettings{model}.body(context).padding(24));
            });
        host->setSize(736, 640);
        content = std::make_unique<ui::ViewWindowContent>(host->view());
        draw();
    }
    void settle() {
        runtime.drain();
        host->rebuild();
    }
    void draw() {
        if (inTheWindow)
            benchmark::DoNotOptimize(content->renderChanges(picture));
        else
            benchmark::DoNotOptimize(host->render(1));
    }
};

// A click on a shortcut button to its editor popover built, checked, laid out and drawn.
void BM_ShortcutEditorOpens(benchmark::State& state, bool inTheWindow) {
    Fixture f(inTheWindow);
    for (auto _ : state) {
        f.host->press("shortcuts.tidy");
        f.runtime.drain();
        f.draw();
        state.PauseTiming();
        f.host->press("shortcuts.tidy.cancel");
        f.settle();
        f.draw();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_ShortcutEditorOpens, WholePicture, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShortcutEditorOpens, InTheWindow, true)->Unit(benchmark::kMillisecond);

// "Preview Report…" to the report's popover drawn.
void BM_ReportPreviewDrawn(benchmark::State& state, bool inTheWindow) {
    Fixture f(inTheWindow);
    for (auto _ : state) {
        f.host->press("settings.general.previewReport");
        f.runtime.drain();
        f.draw();
        state.PauseTiming();
        f.host->press("settings.general.closeReport");
        f.settle();
        f.draw();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_ReportPreviewDrawn, WholePicture, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportPreviewDrawn, InTheWindow, true)->Unit(benchmark::kMillisecond);

// A saved shortcut: the page rebuilt from the published bindings, laid out and drawn.
void BM_GeneralPageAfterBindingsChange(benchmark::State& state, bool inTheWindow) {
    Fixture f(inTheWindow);
    bool other = false;
    for (auto _ : state) {
        other = !other;
        (void)f.shortcuts.apply(KeyboardBindings::Action::tidy,
                                KeyboardBindings::Chord{other ? 16 : 17, 3});
        f.runtime.drain();
        f.draw();
    }
    state.counters["builds"] = f.host->buildCount();
}
BENCHMARK_CAPTURE(BM_GeneralPageAfterBindingsChange, WholePicture, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneralPageAfterBindingsChange, InTheWindow, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
