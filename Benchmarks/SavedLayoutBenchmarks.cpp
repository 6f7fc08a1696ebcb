#include <benchmark/benchmark.h>

#include "Codec/JSONCodec.h"
#include "Persistence/SavedWorkspaceSnapshot.h"
#include "Reducer/StateReducer.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

// A desktop of 10 workspaces over 2 displays with 300 windows.
const OrvaneState& sampleDesktop() {
    static const OrvaneState state = testing::largeState(10, 300);
    return state;
}

// What the autosave does for every burst of changes before it decides to write.
void captureSnapshot(benchmark::State& bench) {
    const OrvaneState& state = sampleDesktop();
    for (auto _ : bench) {
        auto snapshot = SavedWorkspaceSnapshot::capturing(state, "Autosave", Date{}, true);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(captureSnapshot)->Unit(benchmark::kMicrosecond);

void compareSameLayout(benchmark::State& bench) {
    auto first = SavedWorkspaceSnapshot::capturing(sampleDesktop(), "Autosave", Date{1}, true);
    auto second = SavedWorkspaceSnapshot::capturing(sampleDesktop(), "Autosave", Date{2}, true);
    for (auto _ : bench) benchmark::DoNotOptimize(first.hasSameLayout(second));
}
BENCHMARK(compareSameLayout)->Unit(benchmark::kMicrosecond);

// The file form: pretty and sorted.
void encodeSnapshot(benchmark::State& bench) {
    auto snapshot = SavedWorkspaceSnapshot::capturing(sampleDesktop(), "Autosave", Date{}, true);
    for (auto _ : bench) {
        auto text = encodeJSON(snapshot, JSONStyle::prettySorted());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(encodeSnapshot)->Unit(benchmark::kMicrosecond);

// Loading what was saved a moment ago: every slot matches by its number.
void applySameWindows(benchmark::State& bench) {
    auto snapshot = SavedWorkspaceSnapshot::capturing(sampleDesktop(), "Desk", Date{}, false);
    for (auto _ : bench) {
        auto loaded = StateReducer::applySavedSnapshot(snapshot, sampleDesktop());
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(applySameWindows)->Unit(benchmark::kMicrosecond);

// After every app was relaunched: no saved number is live, every slot is matched by the
// weaker passes, which scan the pool once per slot.
void applyRenumberedWindows(benchmark::State& bench) {
    auto snapshot = SavedWorkspaceSnapshot::capturing(sampleDesktop(), "Desk", Date{}, true);
    for (auto& slot : snapshot.slots) *slot.windowID += 100000;
    for (auto _ : bench) {
        auto loaded = StateReducer::applySavedSnapshot(snapshot, sampleDesktop());
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(applyRenumberedWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
