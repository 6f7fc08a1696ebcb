// Opening the status menu in the program as its entry assembles it on the simulated
// desktop, with 20 workspaces: the tray's `needsUpdate` (the filler reading the published
// copy, the shortcuts and the preferences) and the building of the whole tree.

#include <benchmark/benchmark.h>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/DaemonAssembly.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TestSupport/SimPlatformParts.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

void BM_OpenStatusMenuWithTwentyWorkspaces(benchmark::State& state) {
    testing::SimPlatformParts sim;
    auto& [runtime, desktop, host, processes, ui, platform] = sim;
    desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    testing::SocketDirectory directory;
    OrvaneState initial = CheckpointRecovery::defaultState();
    for (int i = 4; i <= 20; ++i)
        initial.workspaces.push_back(
            Workspace{std::to_string(i), "Space " + std::to_string(i), {}});
    DaemonAssembly assembly(platform, {false, [] { return ui::makeFixedAdvanceTextSystem(); },
                                       [](std::string_view) {}, [](std::string_view) {}});
    auto store = std::make_shared<CheckpointStore>(directory.path() + "/data");
    (void)store->read();
    auto controller =
        assembly.start({directory.path() + "/d.sock", directory.path() + "/data", false, false},
                       store, std::move(initial));
    runtime.advance(1);
    for (auto _ : state) benchmark::DoNotOptimize(ui.openStatusMenu()->items().size());
    controller->shutdown();
    runtime.advance(1);
}
BENCHMARK(BM_OpenStatusMenuWithTwentyWorkspaces)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
