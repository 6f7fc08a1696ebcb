/*
 * Measures what it costs to bring the tab bars in line with the model, on a simulated desktop with
 * a manually advanced clock. A fixed model is turned into overlay frames, which a presenter hands
 * to the bar manager. Each benchmark first presents one frame and advances the clock, so that
 * building the bars is not in the figure, and only then reads the counters it compares against.
 * The counters reported beside the times show whether a pass did the amount of work it is meant to
 * measure.
 */
#include <benchmark/benchmark.h>

#include "Chrome/OverlayFrame.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TabBars/OverlayPresenter.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using namespace testing;

// Two displays, five panes of four tabs on each: ten tab bars.
OrvaneState tenPanesOfFourTabs() {
    StateBuilder builder;
    builder.display("D1").display("D2").workspace("W", "Main");
    uint32_t next = 1;
    for (const char* display : {"D1", "D2"}) {
        std::vector<uint32_t> ids;
        // Takes the next four window ids and also appends them to `ids`, so the tree has to be
        // built before `ids` is passed on. C++ does not fix the order in which the `pane`
        // arguments below are evaluated, so which pane holds which four ids may vary by compiler;
        // the first display still gets 1 to 20 and the second 21 to 40.
        auto pane = [&](std::string id) {
            std::vector<uint32_t> tabs{next, next + 1, next + 2, next + 3};
            ids.insert(ids.end(), tabs.begin(), tabs.end());
            next += 4;
            return leaf(std::string(display) + id, tabs);
        };
        PaneNode tree =
            hsplit(std::string(display) + "S1", 0.4,
                   vsplit(std::string(display) + "S2", 0.5, pane("a"), pane("b")),
                   vsplit(std::string(display) + "S3", 0.33, pane("c"),
                          vsplit(std::string(display) + "S4", 0.5, pane("d"), pane("e"))));
        builder.tree("W", display, tree).windows("W", display, ids);
    }
    return builder.build();
}

// Members are built in the order they are declared, each using the ones above it, and the
// constructor's body runs last, so the displays are added when the bars and the presenter already
// exist. The services hold a lambda that captures `this`, so a scene must not be copied or moved.
struct ChromeScene {
    ChromeScene() {
        desktop.addDisplay({{0, 0, 1000, 800}});
        desktop.addDisplay({{1000, 0, 1000, 800}});
        runtime.drain();
    }
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    OverlayServices services{host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                             [this] { return host.mainHeight(); }};
    std::shared_ptr<TabBarOverlayManager> bars = TabBarOverlayManager::create(
        services, [](const std::string&, int64_t) {}, [](const std::string&, int64_t, int64_t) {},
        [](uint32_t, const std::string&, std::optional<int64_t>) {},
        [](uint32_t, const std::string&) {}, [](uint32_t, const std::string&, SplitEdge) {},
        [](uint32_t) {});
    std::shared_ptr<OverlayPresenter> presenter = std::make_shared<OverlayPresenter>(
        services, bars, AwayPlaceholderManager::create(services));
};

// A chrome pass over ten bars of four tabs where nothing changed: no view rebuilt, no
// frame set.
void BM_ChromePassUnchanged(benchmark::State& state) {
    ChromeScene scene;
    const OverlayFrame frame = OverlayFrame::make(tenPanesOfFourTabs());
    scene.presenter->present(frame);
    scene.runtime.advance(1);
    const auto before = scene.host.counters();
    const int rebuiltBefore = scene.bars->counts().rebuilt;
    for (auto _ : state) scene.presenter->present(frame);
    state.counters["bars"] = static_cast<double>(frame.bars.size());
    // This and `frameSets` are totals over the whole run, not averages, so even a single rebuild
    // among many passes shows.
    state.counters["rebuilt"] = scene.bars->counts().rebuilt - rebuiltBefore;
    state.counters["frameSets"] = scene.host.counters().frameSets - before.frameSets;
}
BENCHMARK(BM_ChromePassUnchanged);

// The same pass where one window's title changed since the last: that tab is retitled in
// place.
void BM_ChromePassOneTitleChanged(benchmark::State& state) {
    ChromeScene scene;
    OrvaneState model = tenPanesOfFourTabs();
    const OverlayFrame a = OverlayFrame::make(model);
    // The title changes between the making of the two frames, so they differ only by window 7, one
    // of the first display's twenty.
    model.windows.mutableRecord(7)->title = "Changed";
    const OverlayFrame b = OverlayFrame::make(model);
    scene.presenter->present(a);
    scene.runtime.advance(1);
    const int rebuiltBefore = scene.bars->counts().rebuilt;
    bool flip = false;
    for (auto _ : state) {
        // `flip` becomes true first, so the passes present b, a, b and so on. Frame a was already
        // presented above, so even the first timed pass carries a change.
        scene.presenter->present((flip = !flip) ? b : a);
    }
    // `kAvgIterations` divides the total by the number of passes, while `rebuilt` below stays a
    // plain total.
    state.counters["retitled"] =
        benchmark::Counter(scene.bars->counts().retitled, benchmark::Counter::kAvgIterations);
    state.counters["rebuilt"] = scene.bars->counts().rebuilt - rebuiltBefore;
}
BENCHMARK(BM_ChromePassOneTitleChanged);

// The re-placement of every bar after a screen change, over ten bars of four tabs: one
// notification costs four of these. Argument 1: the main screen's height changes before
// each one, so every panel moves; 0: nothing moved (the later runs of a notification).
void BM_TabBarsReplaceAfterScreenChange(benchmark::State& state) {
    ChromeScene scene;
    const OverlayFrame frame = OverlayFrame::make(tenPanesOfFourTabs());
    scene.presenter->present(frame);
    scene.runtime.advance(1);
    const auto main = scene.desktop.activeDisplays().front();
    const bool moving = state.range(0) == 1;
    bool taller = false;
    const auto before = scene.host.counters();
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            // The display starts 800 high, so the heights run 900, 800, 900 and every round is a
            // real change. The change and the work it queues are finished while the timer stands
            // still.
            scene.desktop.reconfigureDisplay(main,
                                             {0, 0, 1000, (taller = !taller) ? 900.0 : 800.0});
            scene.runtime.drain();
            state.ResumeTiming();
        }
        scene.bars->replaceAfterScreenChange();
    }
    state.counters["bars"] = static_cast<double>(frame.bars.size());
    // The host's count runs across the whole loop, so it also holds frame sets made while the
    // timer was paused.
    state.counters["frameSets"] = benchmark::Counter(
        scene.host.counters().frameSets - before.frameSets, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TabBarsReplaceAfterScreenChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
