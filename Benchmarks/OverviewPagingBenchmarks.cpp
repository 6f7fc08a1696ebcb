// Paging and dragging in the Overview in the program as its entry assembles it on the
// simulated desktop: one 1920 × 1080 display, 20 windows on workspace 1 and 20 on
// workspace 2, the Overview open on workspace 1. A paging step is one finger event moving
// the shown and the incoming page, up to the panel drawn again; a drag move is one pointer
// move of a dragged tile (ghost, plate, lit pill), up to the panel drawn again. The plain
// pair ends with a fresh copy of the whole picture read back from the host, as a test reads
// it; the "Presented" pair where the window host's display cycle has drawn what changed
// (what reaches the screen).

#include <benchmark/benchmark.h>

#include "Gestures/FourFingerEvent.h"
#include "Overview/OverviewController.h"
#include "Sim/EventInjector.h"
#include "TestSupport/SimProgram.h"

namespace orvane {
namespace {

struct TwoFullWorkspaces {
    testing::SimProgram sim;
    OrvaneDaemonController* daemon = nullptr;
    platform::EventInjector input{sim.host};
    std::vector<platform::WindowNumber> windows;

    TwoFullWorkspaces() {
        auto& desktop = sim.desktop;
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
        platform::SimAppSpec app;
        app.name = "Editor";
        app.bundleID = "com.example.editor";
        const platform::Pid pid = desktop.launchApp(app);
        for (int i = 0; i < 40; ++i) {
            platform::SimWindowSpec spec;
            spec.pid = pid;
            spec.frame = {40.0 + 20 * (i % 20), 60.0 + 10 * (i % 20), 800, 600};
            spec.title = "Window " + std::to_string(i);
            windows.push_back(desktop.openWindow(spec));
        }
        daemon = &sim.start({.settle = false});
        sim.runtime.advance(3);
        for (int i = 20; i < 40; ++i)
            daemon->handle(IPCRequest{"m", commands::MoveWindow{windows[i], "2"}});
        sim.runtime.advance(1);
        overview().show(daemon->lockedState());
        sim.runtime.advance(1);
    }
    OverviewController& overview() { return *daemon->overviewController(); }
    platform::WindowNumber panel() {
        return overview().panels().begin()->second->window()->number();
    }
    /// What the display cycle does for the panel on its next turn: draws what changed.
    void presentPanel() { overview().panels().begin()->second->window()->display(); }
    void finishFrame(bool readBack) {
        if (readBack)
            benchmark::DoNotOptimize(sim.host.render(panel()).bytes.data());
        else
            presentPanel();
    }
    void mouse(platform::InputEvent::Type type, platform::ScreenPoint at) {
        platform::InputEvent e;
        e.type = type;
        e.location = at;
        input.inject(e);
    }
    /// Where a view's centre is on screen (y up).
    platform::ScreenPoint centre(const ui::View& view) {
        OverviewPanel& shown = *overview().panels().begin()->second;
        const ui::ViewPoint p = shown.content()->root().convert(
            {view.frame().width / 2, view.frame().height / 2}, &view);
        return {p.x, p.y};
    }
};

void pagingSteps(benchmark::State& state, bool readBack) {
    TwoFullWorkspaces scene;
    scene.daemon->handleFourFingerEvent(four_finger::Contact{});
    scene.daemon->handleFourFingerEvent(four_finger::HorizontalBegan{-0.012f});
    scene.finishFrame(readBack);
    int step = 1;
    for (auto _ : state) {
        // Back and forth over the first half of the way, as fingers do.
        step = step % 12 + 1;
        scene.daemon->handleFourFingerEvent(four_finger::HorizontalChanged{-0.012f * float(step)});
        scene.finishFrame(readBack);
    }
    if (!scene.overview().paging()) state.SkipWithError("no paging");
}

void BM_OverviewPagingStep(benchmark::State& state) {
    pagingSteps(state, true);
}
BENCHMARK(BM_OverviewPagingStep)->Unit(benchmark::kMillisecond);

void BM_OverviewPagingStepPresented(benchmark::State& state) {
    pagingSteps(state, false);
}
BENCHMARK(BM_OverviewPagingStepPresented)->Unit(benchmark::kMillisecond);

/// The step without the panel's picture: the pager's own share of the one above.
void BM_OverviewPagingStepViewsOnly(benchmark::State& state) {
    TwoFullWorkspaces scene;
    scene.daemon->handleFourFingerEvent(four_finger::Contact{});
    scene.daemon->handleFourFingerEvent(four_finger::HorizontalBegan{-0.012f});
    int step = 1;
    for (auto _ : state) {
        step = step % 12 + 1;
        scene.daemon->handleFourFingerEvent(four_finger::HorizontalChanged{-0.012f * float(step)});
    }
    if (!scene.overview().paging()) state.SkipWithError("no paging");
}
BENCHMARK(BM_OverviewPagingStepViewsOnly)->Unit(benchmark::kMicrosecond);

void dragMoves(benchmark::State& state, bool readBack) {
    TwoFullWorkspaces scene;
    const auto& tile = *scene.overview().stages().begin()->second.cards.front()->tiles().front();
    const platform::ScreenPoint at = scene.centre(tile);
    scene.mouse(platform::InputEvent::Type::leftMouseDown, at);
    scene.mouse(platform::InputEvent::Type::leftMouseDragged, {at.x + 10, at.y});
    const auto& strip = *scene.overview().strips().begin()->second;
    // Between the pill of the shown workspace and a card: the plate and the lit pill move.
    const platform::ScreenPoint points[] = {scene.centre(*strip.pills().front().view),
                                            {at.x + 40, at.y}};
    std::size_t next = 0;
    for (auto _ : state) {
        scene.mouse(platform::InputEvent::Type::leftMouseDragged, points[next++ % 2]);
        scene.finishFrame(readBack);
    }
    if (!scene.overview().drag()) state.SkipWithError("no drag");
}

void BM_OverviewDragMove(benchmark::State& state) {
    dragMoves(state, true);
}
BENCHMARK(BM_OverviewDragMove)->Unit(benchmark::kMillisecond);

void BM_OverviewDragMovePresented(benchmark::State& state) {
    dragMoves(state, false);
}
BENCHMARK(BM_OverviewDragMovePresented)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
