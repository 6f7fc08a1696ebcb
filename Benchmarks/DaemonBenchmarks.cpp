// The daemon's request road over its real socket: an in-process controller on the simulated
// desktop with 100 windows over 10 workspaces and 2 displays, answering a new connection per
// request.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "Daemon/OrvaneDaemonController.h"
#include "Posix/PosixRuntime.h"
#include "Sim/FakeProcesses.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/SocketTestSupport.h"

namespace orvane {
namespace {

/// A desktop whose windows are the model's own and whose actions do nothing.
class StandInWindows final : public WindowSystem {
  public:
    explicit StandInWindows(std::vector<WindowRecord> live) : live_(std::move(live)) {}
    std::vector<WindowRecord> enumerateWindows(const std::vector<DisplayInfo>&) override {
        return live_;
    }
    void setFrame(uint32_t, const Rect&) override {}
    void setPosition(uint32_t, double, double) override {}
    void rememberOwners(const std::map<uint32_t, int32_t>&) override {}
    void focus(uint32_t) override {}
    void raise(uint32_t) override {}
    void close(uint32_t) override {}
    bool isAccessibilityTrusted() override { return true; }
    bool isMinimized(uint32_t) override { return false; }
    bool isNativeFullScreen(uint32_t) override { return false; }
    void forgetAllExcept(const std::set<uint32_t>&) override {}

  private:
    std::vector<WindowRecord> live_;
};

class StandInDisplays final : public DisplayProvider {
  public:
    explicit StandInDisplays(std::vector<DisplayInfo> displays) : displays_(std::move(displays)) {}
    std::vector<DisplayInfo> currentDisplays() override { return displays_; }

  private:
    std::vector<DisplayInfo> displays_;
};

class StandInMover final : public WindowMoveQueue {
  public:
    void enqueue(std::vector<WindowMove>, const WindowTable&, Scheduler&) override {}
};

/// One daemon for every benchmark of this file, started at first use.
struct BenchDaemon {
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
        for (const auto& workspace : state.workspaces) workspaceIDs.push_back(workspace.id);
        std::vector<WindowRecord> live;
        for (const auto& [id, record] : state.windows) live.push_back(record);
        auto store =
            std::make_shared<CheckpointStore>(std::filesystem::path(folder.path()) / "data");
        (void)store->read();
        DaemonServices services{platform,
                                std::make_shared<StandInWindows>(live),
                                std::make_shared<StandInDisplays>(state.displays),
                                nullptr,
                                std::make_shared<StandInMover>(),
                                nullptr,
                                nullptr,
                                {},
                                [](std::string_view) {},
                                [](std::string_view) {}};
        controller = OrvaneDaemonController::start(
            services, {socketPath, std::filesystem::path(folder.path()) / "data", true, false},
            store, std::move(state));
    }
    static BenchDaemon& shared() {
        static BenchDaemon daemon;
        return daemon;
    }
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
        const std::string& target = daemon.workspaceIDs[next++ % daemon.workspaceIDs.size()];
        if (!daemon.send(commands::SwitchWorkspace{target}))
            state.SkipWithError("switchWorkspace failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DaemonSwitchWorkspace)->UseRealTime();

/// Eight clients at once, each a new connection per ping; items per second is the total.
void BM_DaemonConcurrentClients(benchmark::State& state) {
    auto& daemon = BenchDaemon::shared();
    for (auto _ : state) {
        if (!daemon.send(commands::Ping{})) state.SkipWithError("ping failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DaemonConcurrentClients)->Threads(8)->UseRealTime();

}  // namespace
}  // namespace orvane
