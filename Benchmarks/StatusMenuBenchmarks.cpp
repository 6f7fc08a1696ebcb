// Opening the status menu in the program as its entry assembles it on the simulated
// desktop, with 20 workspaces: the tray's `needsUpdate` (the filler reading the published
// copy, the shortcuts and the preferences) and the building of the whole tree.

#include <benchmark/benchmark.h>

#include "Daemon/CheckpointRecovery.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TestSupport/SimProgram.h"

namespace orvane {
namespace {

void BM_OpenStatusMenuWithTwentyWorkspaces(benchmark::State& state) {
    testing::SimProgram sim;
    auto& ui = sim.ui;
    sim.desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    OrvaneState initial = CheckpointRecovery::defaultState();
    for (int i = 4; i <= 20; ++i)
        initial.workspaces.push_back(
            Workspace{std::to_string(i), "Space " + std::to_string(i), {}});
    sim.start({.state = std::move(initial), .settle = false});
    sim.runtime.advance(1);
    for (auto _ : state) benchmark::DoNotOptimize(ui.openStatusMenu()->items().size());
}
BENCHMARK(BM_OpenStatusMenuWithTwentyWorkspaces)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
