// A drag of the Centre Stage page's size slider in the settings window of the program as its
// entry assembles it on the simulated desktop, at 60 moves a second. Each iteration is one
// pointer move through the window's input: the value stored (rounded), the page rebuilt and
// laid out, and the window's changed parts drawn in the display cycle's turn. The 1/60 s
// between two moves, in which the playing showcase draws its own frame, is not timed; 120
// moves are two seconds of dragging.

#include <benchmark/benchmark.h>

#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "KeyPanel.h"
#include "Settings/CenterStageSettingsView.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "Sim/EventInjector.h"
#include "TestSupport/SimProgram.h"

namespace orvane {
namespace {

/// `throughInput`: each move is an injected pointer event the program's input path routes to
/// the window; else it goes straight to the page's host, leaving out what that path costs.
void settingsSliderDrag(benchmark::State& state, bool throughInput) {
    testing::SimProgram sim{{.systemFonts = true}};
    sim.desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
    OrvaneDaemonController* daemon = &sim.start({.settle = false});
    sim.runtime.advance(3);
    daemon->settings().show(SettingsSection::centerStage);
    sim.runtime.advance(0.5);

    SettingsPanel& panel = *daemon->settings().panel();
    const auto slider = panel.host()->find(CenterStageSettingsView::sliderIdentifier);
    if (!slider) {
        state.SkipWithError("no slider on the page");
        return;
    }
    const auto window = panel.panel()->window().frame();
    // Input comes in the window system's y-up points; the page's are y-down from the top.
    const double y = window.y + window.height - (slider->frame.y + slider->frame.height / 2);
    platform::EventInjector input(sim.host);
    auto send = [&](platform::InputEvent::Type type, double x) {
        platform::InputEvent event;
        event.type = type;
        event.location = {window.x + x, y};
        event.clickCount = 1;
        input.inject(event);
    };
    send(platform::InputEvent::Type::leftMouseDown, slider->frame.x + 9);
    sim.runtime.drain();
    if (panel.model().centerSize() != 0.5) {
        state.SkipWithError("the press missed the slider");
        return;
    }
    const int builds = panel.host()->buildCount();
    // Back and forth across the track, one point a move.
    double x = slider->frame.x + 9, step = 1;
    std::int64_t moves = 0;
    int timedRedraws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim.runtime.advance(1.0 / 60);
        sim.runtime.drain();  // the showcase's own frame, drawn in its turn
        x += step;
        if (x > slider->frame.maxX() - 9 || x < slider->frame.x + 9) step = -step;
        const int redrawsBefore = sim.host.counters().redraws;
        state.ResumeTiming();
        if (throughInput)
            send(platform::InputEvent::Type::leftMouseDragged, x);
        else
            panel.host()->drag({x, slider->frame.y + slider->frame.height / 2});
        sim.runtime.drain();
        timedRedraws += sim.host.counters().redraws - redrawsBefore;
        ++moves;
    }
    send(platform::InputEvent::Type::leftMouseUp, x);
    sim.runtime.drain();
    state.counters["rebuilds_per_move"] =
        static_cast<double>(panel.host()->buildCount() - builds) / static_cast<double>(moves);
    state.counters["redraws_per_move"] =
        static_cast<double>(timedRedraws) / static_cast<double>(moves);
    state.counters["size"] = panel.model().centerSize();
    sim.stop();
}
void BM_SettingsSliderDragMove(benchmark::State& state) {
    settingsSliderDrag(state, true);
}
BENCHMARK(BM_SettingsSliderDragMove)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_SettingsSliderDragMoveOnTheHost(benchmark::State& state) {
    settingsSliderDrag(state, false);
}
BENCHMARK(BM_SettingsSliderDragMoveOnTheHost)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
}  // namespace orvane
