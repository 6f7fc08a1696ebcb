// The daemon's request road over its real socket: an in-process controller on the simulated
// desktop with 100 windows over 10 workspaces and 2 displays, answering a new connection per
// request.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "Persistence/CheckpointStore.h"
#include "Posix/PosixRuntime.h"
#include "Sim/FakeProcesses.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/StaticWindowSystem.h"

namespace orvane {
namespace {

// Drops every batch of moves, so a workspace switch is measured without the cost of moving
// windows.
class StandInMover final : public WindowMoveQueue {
  public:
    void enqueue(std::vector<WindowMove>, const WindowTable&, Scheduler&) override {}
};

/// One daemon for every benchmark of this file, started at first use.
struct BenchDaemon {
    // The order of the members matters: the folder comes first and so is removed last, after
    // everything that keeps files or the socket in it, and the controller comes last and so goes
    // first, while the runtime, desktop and platform it uses still exist.
    testing::SocketDirectory folder;
    platform::PosixRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    platform::Platform platform{desktop, desktop,   desktop, desktop,
                                desktop, processes, runtime, ui};
    std::string socketPath = folder.path() + "/bench.sock";
    std::vector<std::string> workspaceIDs;
    std::shared_ptr<OrvaneDaemonController> controller;

    BenchDaemon() {
        OrvaneState state = testing::largeState(10, 100);
        // Names a spoken switch can reach.
        state.workspaces[0].name = "Main";
        state.workspaces[1].name = "Dev";
        for (const auto& workspace : state.workspaces) workspaceIDs.push_back(workspace.id);
        std::vector<WindowRecord> live;
        // The window system reports the very windows the state lists, so what the daemon finds on
        // the desktop agrees with what it was started with.
        for (const auto& [id, record] : state.windows) live.push_back(record);
        auto store =
            std::make_shared<CheckpointStore>(std::filesystem::path(folder.path()) / "data");
        (void)store->read();
        DaemonServices services{platform,
                                std::make_shared<testing::StaticWindowSystem>(live),
                                std::make_shared<testing::FixedDisplayProvider>(state.displays),
                                nullptr,
                                std::make_shared<StandInMover>(),
                                nullptr,
                                nullptr,
                                {},
                                [](std::string_view) {},
                                [](std::string_view) {}};
        // The state is moved away here, so the ids, the live windows and the displays have to be
        // taken from it above. The data folder is the same one the store was opened on.
        controller = OrvaneDaemonController::start(
            services, {socketPath, std::filesystem::path(folder.path()) / "data", true, false},
            store, std::move(state));
    }
    // A function-local static is initialised once even when several threads arrive together, the
    // others waiting for it, which the benchmark with eight threads relies on. Changes made by one
    // benchmark, such as the active workspace, carry over to the next.
    static BenchDaemon& shared() {
        static BenchDaemon daemon;
        return daemon;
    }
    // True only if the exchange over the socket succeeded and the daemon's answer reports success,
    // so a failed connection and a refused command look the same to the caller.
    bool send(OrvaneCommand command) {
        auto answer = UnixSocketClient::send(IPCRequest{"b", std::move(command)}, socketPath);
        return answer.ok() && answer.value().ok;
    }
};

void BM_DaemonPing(benchmark::State& state) {
    auto& daemon = BenchDaemon::shared();
    for (auto _ : state) {
        if (!daemon.send(commands::Ping{})) state.SkipWithError("ping failed");
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall time is used here and below because the calling thread spends much of a request waiting on
// the socket, which its own CPU time would not show.
BENCHMARK(BM_DaemonPing)->UseRealTime();

void BM_DaemonGetState(benchmark::State& state) {
    auto& daemon = BenchDaemon::shared();
    for (auto _ : state) {
        if (!daemon.send(commands::GetState{})) state.SkipWithError("getState failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DaemonGetState)->UseRealTime();

void BM_DaemonSwitchWorkspace(benchmark::State& state) {
    auto& daemon = BenchDaemon::shared();
    std::size_t next = 1;
    for (auto _ : state) {
        // Goes round the ten workspaces starting from the second: 1, 2 and on to 9, then 0 and 1
        // again. Two requests in a row never name the same one, so a switch is not answered as
        // already done.
        const std::string& target = daemon.workspaceIDs[next++ % daemon.workspaceIDs.size()];
        if (!daemon.send(commands::SwitchWorkspace{target}))
            state.SkipWithError("switchWorkspace failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DaemonSwitchWorkspace)->UseRealTime();

/// A typed voice request, interpreted by the grammar, performed and answered with its
/// report; it alternates between two workspaces so that every request switches.
void BM_DaemonVoiceTextSwitch(benchmark::State& state) {
    auto& daemon = BenchDaemon::shared();
    bool dev = true;
    for (auto _ : state) {
        // The flag is false here and true in the dry run below, which is the only difference
        // between the two kinds of request.
        if (!daemon.send(commands::VoiceText{dev ? "switch to dev" : "switch to main", false}))
            state.SkipWithError("voiceText failed");
        dev = !dev;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DaemonVoiceTextSwitch)->UseRealTime();

void BM_DaemonVoiceTextDryRun(benchmark::State& state) {
    auto& daemon = BenchDaemon::shared();
    for (auto _ : state) {
        // The same sentence is sent every time, so unlike the switching benchmark this one needs
        // no alternation.
        if (!daemon.send(commands::VoiceText{"switch to dev", true}))
            state.SkipWithError("voiceText failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DaemonVoiceTextDryRun)->UseRealTime();

/// Eight clients at once, each a new connection per ping; items per second is the total.
void BM_DaemonConcurrentClients(benchmark::State& state) {
    // Each of the eight threads runs this whole function. Fetching the daemon before the loop
    // keeps its start out of the time, since the library lets the threads into the loop together.
    auto& daemon = BenchDaemon::shared();
    for (auto _ : state) {
        if (!daemon.send(commands::Ping{})) state.SkipWithError("ping failed");
    }
    // Each thread reports its own iterations, and the library adds them up.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DaemonConcurrentClients)->Threads(8)->UseRealTime();

}  // namespace
}  // namespace orvane
