// The interface's second start closure on the simulated desktop: 100 windows on the active
// workspace over two displays, with the services this build has. The closure's time is read
// from its "StartOverlays" interval on the real clock; the moves of its retile run on the
// ax queue afterwards and are not counted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>

#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "Diagnostics/Perf.h"
#include "Persistence/CheckpointStore.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TabBars/OverlayServices.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/StaticWindowSystem.h"

namespace orvane {
namespace {

// Takes each batch of moves and drops it, so the retile's moves cost nothing beyond the call and
// no window is moved through this queue.
class StandInMover final : public WindowMoveQueue {
  public:
    void enqueue(std::vector<WindowMove>, const WindowTable&, Scheduler&) override {}
};

/// How long each named interval lasted on the real clock, the last one of each name.
class IntervalTimes final : public SignpostLog {
  public:
    bool isEnabled() const override { return true; }
    std::uint64_t makeSignpostID() override { return ++next_; }
    // Intervals are matched by name and the id is ignored, so a second begin of the same name
    // replaces the first one's start time. Overlapping intervals of one name cannot be told apart.
    void beginInterval(std::string_view name, std::uint64_t, std::string_view) override {
        std::lock_guard guard(mutex_);
        begun_[std::string(name)] = std::chrono::steady_clock::now();
    }
    void endInterval(std::string_view name, std::uint64_t, std::string_view) override {
        std::lock_guard guard(mutex_);
        // An end whose name has not begun is ignored rather than measured from a made-up start.
        const auto begun = begun_.find(std::string(name));
        if (begun != begun_.end())
            seconds_[begun->first] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begun->second)
                    .count();
    }
    // A name that has not ended an interval gives 0, because operator[] inserts a zero entry. A
    // renamed interval would thus show up as a time of zero, not as an error.
    double seconds(const std::string& name) {
        std::lock_guard guard(mutex_);
        return seconds_[name];
    }

  private:
    std::mutex mutex_;
    std::map<std::string, std::chrono::steady_clock::time_point> begun_;
    std::map<std::string, double> seconds_;
    std::uint64_t next_ = 0;
};

// Member order matters: the window host and the platform refer to the runtime and desktop declared
// above them, so they are built after them and destroyed before them.
struct StartScene {
    StartScene() {
        desktop.addDisplay({{0, 0, 800, 600}});
        desktop.addDisplay({{800, 0, 800, 600}});
        platform.windows = &host;
        platform.monitors = &host;
        platform.pointer = &host;
        platform.cursors = &host;
        // Runs what is already queued on the runtime, so that it does not mix with the work of the
        // start.
        runtime.drain();
    }
    testing::SocketDirectory folder;
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    platform::Platform platform{desktop, desktop,   desktop, desktop,
                                desktop, processes, runtime, ui};

    std::shared_ptr<OrvaneDaemonController> start(OrvaneState state) {
        // The window system reports the records of the state itself, so the live windows agree
        // with the model. These records, and state.displays below, must be read before state is
        // moved into the controller.
        std::vector<WindowRecord> live;
        for (const auto& [id, record] : state.windows) live.push_back(record);
        // The store uses the same data folder as the configuration below. What it reads is
        // dropped, since the controller starts from the state passed in.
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
        auto controller = OrvaneDaemonController::start(
            services,
            {folder.path() + "/d.sock", std::filesystem::path(folder.path()) / "data", false,
             false},
            store, std::move(state));
        // Set before the caller drains the runtime, so work still queued by the start runs with
        // the overlays in place. The lambda keeps a pointer to this scene, which must outlive its
        // use by the controller.
        controller->useOverlays(
            std::make_shared<OverlayServices>(host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                                              [this] { return host.mainHeight(); }));
        return controller;
    }
};

void BM_InterfaceSecondStartClosure(benchmark::State& state) {
    IntervalTimes times;
    // The log is a plain pointer to a local, so it has to be cleared before this function returns.
    Perf::setLog(&times);
    const OrvaneState model = testing::largeState(1, 100);
    for (auto _ : state) {
        // Each pass starts a new daemon in a new scene. Building it, draining and shutting down
        // cost real time but stay out of the result, which comes from the recorded interval.
        StartScene scene;
        auto controller = scene.start(model);
        scene.runtime.drain();
        state.SetIterationTime(times.seconds("StartOverlays"));
        // Converted from seconds to milliseconds. The counter is overwritten each pass, so it
        // shows the last pass, not an average.
        state.counters["firstClosureMs"] = times.seconds("StartStage") * 1000;
        controller->shutdown();
    }
    Perf::setLog(nullptr);
    state.counters["windows"] = static_cast<double>(model.windows.size());
}
BENCHMARK(BM_InterfaceSecondStartClosure)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
