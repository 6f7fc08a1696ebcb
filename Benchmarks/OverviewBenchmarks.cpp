#include <benchmark/benchmark.h>

#include <string>

#include "Geometry/PaneLayoutEngine.h"
#include "Overview/OverviewDrop.h"
#include "Overview/OverviewLayout.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

// The sample desktop: 10 workspaces over 2 displays, 300 windows in tabbed pane trees.
const OrvaneState& sampleDesktop() {
    static const OrvaneState state = testing::largeState(10, 300);
    return state;
}

void overviewLayout(benchmark::State& bench) {
    const OrvaneState& state = sampleDesktop();
    for (auto _ : bench) {
        auto displays = OverviewLayout::layout(state);
        benchmark::DoNotOptimize(displays);
    }
}

// A window of the second workspace dropped onto a pane of the shown one: moveWindow, then
// moveTabToPane, each tried through the reducer.
void overviewDropOntoPane(benchmark::State& bench) {
    const OrvaneState& state = sampleDesktop();
    const DisplayInfo& display = state.displays.front();
    const PaneNode& tree = *state.shownLayouts()->at(display.uuid).rootPane;
    const OverviewDrop drop = OverviewDrop::pane(PaneLayoutEngine::allLeafIDs(tree).back());
    uint32_t window = 0;
    for (const auto& [id, record] : state.windows) {
        if (record.workspaceID == state.workspaces[1].id && record.displayUUID == display.uuid) {
            window = id;
            break;
        }
    }
    if (drop.commands(window, state).size() != 2) {
        bench.SkipWithError("the drop does not need two commands");
        return;
    }
    for (auto _ : bench) {
        auto commands = drop.commands(window, state);
        benchmark::DoNotOptimize(commands);
    }
}

BENCHMARK(overviewLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(overviewDropOntoPane)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
