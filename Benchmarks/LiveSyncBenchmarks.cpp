/*
 * Times the reducer absorbing an observation of 300 windows, once with all of them present and
 * once with ten missing. The state is synced once beforehand and never written back, so each
 * iteration starts from the same input.
 */
#include <benchmark/benchmark.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

std::vector<WindowRecord> observation(const OrvaneState& state, std::size_t leaving) {
    std::vector<WindowRecord> windows;
    for (const auto& [id, record] : state.windows) windows.push_back(record);
    // Drops windows from the end of the map's order: leaving 10 of 300 keeps 290, and the cap
    // stops the subtraction from wrapping below zero.
    windows.resize(windows.size() - std::min(leaving, windows.size()));
    return windows;
}

// A desktop of 10 workspaces over 2 displays with 300 windows, as one sync pass left it,
// so that observing it again changes nothing.
const OrvaneState& syncedDesktop() {
    static const OrvaneState state = [] {
        OrvaneState start = testing::largeState(10, 300);
        auto once = StateReducer::syncObserved(start, start.displays, observation(start, 0), {});
        // A refused sync falls back to the unsynced state.
        return once.ok() ? once->state : start;
    }();
    return state;
}

void syncLiveSnapshot(benchmark::State& bench, std::size_t closing) {
    const OrvaneState& state = syncedDesktop();
    const std::vector<WindowRecord> windows = observation(state, closing);
    for (auto _ : bench) {
        auto result = StateReducer::syncObserved(state, state.displays, windows, {});
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK_CAPTURE(syncLiveSnapshot, nothingChanged, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(syncLiveSnapshot, tenWindowsClosed, 10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
