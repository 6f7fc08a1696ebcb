/*
 * Times single commands through StateReducer::reduce, each against one sample state. That state is
 * built on first use and shared by const reference, and every result is dropped, so no iteration
 * starts from the outcome of an earlier one.
 */
#include <benchmark/benchmark.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

// A desktop of 10 workspaces over 2 displays with 300 windows.
const OrvaneState& sampleDesktop() {
    static const OrvaneState state = testing::largeState(10, 300);
    return state;
}

void reduceCommand(benchmark::State& bench, const OrvaneCommand& command) {
    const OrvaneState& state = sampleDesktop();
    for (auto _ : bench) {
        auto result = StateReducer::reduce(state, command);
        benchmark::DoNotOptimize(result);
    }
}

// The first pane of the active workspace and a window of another workspace.
std::string firstPaneID() {
    const OrvaneState& state = sampleDesktop();
    const auto& layouts =
        state.workspaces.front().layoutsByTopology.at(state.currentTopology().rawValue);
    // Takes the layout that begin() yields for the current topology. The sample must hold one with
    // a root pane, since neither is checked here.
    return StateReducer::firstLeafID(*layouts.begin()->second.rootPane);
}

BENCHMARK_CAPTURE(reduceCommand, ping, OrvaneCommand(commands::Ping{}))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(reduceCommand, switchWorkspace, OrvaneCommand(commands::SwitchWorkspace{"WS-3"}))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(reduceCommand, moveWindow, OrvaneCommand(commands::MoveWindow{100, "WS-3"}))
    ->Unit(benchmark::kMicrosecond);
// The macro places its arguments in a generated function, so firstPaneID() runs when the benchmark
// is entered, before the timed loop.
BENCHMARK_CAPTURE(reduceCommand, selectTab, OrvaneCommand(commands::SelectTab{firstPaneID(), 1}))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(reduceCommand, retileActiveDisplay,
                  OrvaneCommand(commands::RetileActiveDisplay{}))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
