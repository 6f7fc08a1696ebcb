// What the four-finger router pays at every contact to ask whether the program owns the
// swipes: the record read from the file-backed preferences' memory and decoded, and the two
// built-in trackpad keys read from the Linux gesture store. No synchronisation, no tool.

#include <benchmark/benchmark.h>

#include "Posix/FilePreferences.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "TestSupport/TemporaryDirectory.h"

namespace {

using namespace orvane;

/// `claimed`: the toggle took the swipes over first, so an `active` record of eight keys is
/// read and decoded; otherwise there is no record (a first launch).
void ownsSwipes(benchmark::State& state, bool claimed) {
    testing::TemporaryDirectory folder;
    platform::FilePreferences preferences(folder.path());
    platform::ManualRuntime runtime;
    platform::FakeProcesses processes;
    platform::RecordingUI ui;
    SystemGestureSettings settings(
        {preferences, platform::GestureDomains::withoutSystemGestures(), processes, runtime, ui});
    if (claimed) {
        settings.giveFourFingerSwipesToSystem(false);
        runtime.drain();
    }
    for (auto _ : state) {
        auto owns = settings.ownsSwipes();
        if (!owns || !*owns) state.SkipWithError("the swipes are not the program's");
        benchmark::DoNotOptimize(owns);
    }
}

void BM_OwnsSwipesOnAFirstLaunch(benchmark::State& state) {
    ownsSwipes(state, false);
}
BENCHMARK(BM_OwnsSwipesOnAFirstLaunch);

void BM_OwnsSwipesAfterATakeover(benchmark::State& state) {
    ownsSwipes(state, true);
}
BENCHMARK(BM_OwnsSwipesAfterATakeover);

}  // namespace
