#include <benchmark/benchmark.h>

#include "Floating/StagePlanner.h"
#include "Reducer/StateReducer.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

// Planning the flight of centring one pane before any picture is captured: the foreseen
// reduce of `toggleCenterPane`, then `transition` with its two container lookups, on a
// desktop of 3 workspaces over 2 displays with 100 windows.
void planCentringFlight(benchmark::State& bench) {
    static const OrvaneState state = testing::largeState(3, 100);
    const DisplayInfo& display = state.displays.front();
    const DisplayLayout layout = *state.shownLayout(display.uuid);
    const std::string paneID = StateReducer::firstLeafID(*layout.rootPane);
    const uint32_t windowID = *layout.rootPane->findLeaf(paneID)->shownWindowID();
    const StagePlanner::Context context{
        [](const std::string&, const std::string&) { return std::optional<std::set<uint32_t>>(); },
        {}};
    for (auto _ : bench) {
        ReduceResult foreseen =
            StateReducer::reduce(state, commands::ToggleCenterPane{display.uuid, paneID, 0.75});
        auto flight = StagePlanner::transition(windowID, state, foreseen.value().state, context);
        benchmark::DoNotOptimize(flight);
    }
}
BENCHMARK(planCentringFlight)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
