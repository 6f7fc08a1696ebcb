// Keeping the model true on the simulated desktop: one live snapshot absorbed and one
// reconcile pass when nothing changed, over 300 windows of 20 applications on one display,
// spread over the three starting workspaces (the hidden ones parked off screen), with the
// stages of each measured alone so that their shares can be told apart.

#include <benchmark/benchmark.h>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/LiveWindowSnapshot.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "OrvaneApp/Windows/SimWindowSystem.h"
#include "Persistence/CheckpointStore.h"
#include "Reconcile/LayoutReconciler.h"
#include "TestSupport/SocketTestSupport.h"
#include "Windows/PlatformDisplayProvider.h"
#include "Windows/WindowSystem.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

/// Carries each batch out on the sim at once: places as asked, parks far off every display.
class ParkingMover final : public WindowMoveQueue {
  public:
    explicit ParkingMover(SimDesktop& desktop) : desktop_(desktop) {}
    void enqueue(std::vector<WindowMove> moves, const WindowTable&, Scheduler& axQueue) override {
        // The batch runs when axQueue gets to it, not inside enqueue, so until then the sim and
        // parked_ still show the old places. The lambda owns the moves but holds only a bare
        // pointer to the mover, which must outlive the queued work.
        axQueue.async([this, moves = std::move(moves)] {
            for (const auto& move : moves) {
                if (auto* place = move.asPlace()) {
                    desktop_.moveWindow(place->windowID, place->frame);
                    // Erasing an ID that was not parked does nothing, so a first placement needs
                    // no check.
                    parked_.erase(place->windowID);
                } else {
                    // Parking keeps the window's current size and changes only its origin; 400 ×
                    // 300 stands in when the sim has no frame for the ID.
                    Rect frame = desktop_.frame(move.windowID()).value_or(Rect{0, 0, 400, 300});
                    desktop_.moveWindow(move.windowID(),
                                        Rect{100000, 100000, frame.width, frame.height});
                    parked_.insert(move.windowID());
                }
            }
        });
    }
    // Returns a copy, so a caller's set does not change as later batches run.
    std::set<uint32_t> parked() const { return parked_; }

  private:
    SimDesktop& desktop_;
    std::set<uint32_t> parked_;
};

// The base is built first, so desktop exists when displayProvider and mover take it. The folder is
// declared before the controller and therefore outlives it.
struct LiveDesktop300 : SimWindowSystem {
    testing::SocketDirectory folder;
    std::shared_ptr<PlatformDisplayProvider> displayProvider =
        std::make_shared<PlatformDisplayProvider>(desktop, desktop);
    std::shared_ptr<ParkingMover> mover = std::make_shared<ParkingMover>(desktop);
    std::shared_ptr<OrvaneDaemonController> controller;
    std::vector<DisplayInfo> shown;

    LiveDesktop300() {
        std::vector<WindowNumber> opened;
        for (int a = 0; a < 20; ++a) {
            const Pid pid = launch("com.example.app" + std::to_string(a));
            // 20 applications × 15 windows give the 300. Each window is shifted 10 across from the
            // last and each application 5 down, so the last window of the last application opens
            // at (140, 135).
            for (int w = 0; w < 15; ++w)
                opened.push_back(open(pid, {10.0 * w, 40.0 + 5 * a, 500, 400}, "Window"));
        }
        // The lambda keeps its own share of the mover, so window enumeration can ask for the
        // parked IDs for as long as it holds the provider.
        windows.parkedWindowIDsProvider = [mover = mover] { return mover->parked(); };
        auto store = std::make_shared<CheckpointStore>(folder.path() + "/data");
        (void)store->read();
        // The window system is a member of this fixture, so its shared pointer gets a deleter that
        // does nothing; a normal one would free a member.
        DaemonServices services{platform,
                                std::shared_ptr<WindowSystem>(&windows, [](WindowSystem*) {}),
                                displayProvider,
                                nullptr,
                                mover,
                                nullptr,
                                nullptr,
                                nullptr,
                                [](std::string_view) {},
                                [](std::string_view) {}};
        controller = OrvaneDaemonController::start(
            services, {folder.path() + "/d.sock", folder.path() + "/data", false, false}, store,
            CheckpointRecovery::defaultState());
        for (const auto& display : controller->lockedState().displays) {
            controller->handle(
                IPCRequest{"t", commands::SetDisplayMode{display.uuid, DisplayMode::tiled}});
        }
        // Two thirds of the windows go to the hidden workspaces, each pane holding a few tabs.
        for (std::size_t i = 0; i < opened.size(); ++i) {
            // Windows 0, 3, 6 and so on stay where they opened. Of the rest, index 4 leaves
            // remainder 1 and goes to "2", index 5 leaves 2 and goes to "3", which makes 100 for
            // each workspace.
            if (i % 3 == 0) continue;
            controller->handle(
                IPCRequest{"m", commands::MoveWindow{opened[i], i % 3 == 1 ? "2" : "3"}});
        }
        // The moves asked for above are given time to run before the displays are recorded and the
        // call log is emptied, so that setup work stays out of the first iteration.
        runtime.advance(10);
        shown = controller->lockedState().displays;
        desktop.clearAXCalls();
    }
    // Shut down here, while the sim, the mover and the folder still exist; members are destroyed
    // only after this body.
    ~LiveDesktop300() { controller->shutdown(); }

    /// The sim logs every Accessibility call; the log is emptied between iterations.
    void tidy(benchmark::State& state) {
        // Both cleanups fall in the pause, so neither emptying the log nor running leftover work
        // counts towards the iteration.
        state.PauseTiming();
        desktop.clearAXCalls();
        runtime.drain();
        state.ResumeTiming();
    }
};

void BM_LiveSnapshotNothingChanged(benchmark::State& state) {
    LiveDesktop300 d;
    const OrvaneState before = d.controller->lockedState();
    // An error set before the loop makes the loop end without running, so a wrongly sized desktop
    // yields no figure.
    if (before.windows.size() != 300) state.SkipWithError("not 300 windows");
    for (auto _ : state) {
        d.controller->desktop().refreshLiveSnapshot();
        d.tidy(state);
    }
    // Compared once after the loop, so the check costs no measured time and covers the sum of all
    // iterations.
    if (d.controller->lockedState() != before)
        state.SkipWithError("the snapshot changed the model");
}
BENCHMARK(BM_LiveSnapshotNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_LiveSnapshotStage_Displays(benchmark::State& state) {
    LiveDesktop300 d;
    for (auto _ : state) benchmark::DoNotOptimize(d.displayProvider->currentDisplays());
}
BENCHMARK(BM_LiveSnapshotStage_Displays)->Unit(benchmark::kMicrosecond);

void BM_LiveSnapshotStage_Enumerate(benchmark::State& state) {
    LiveDesktop300 d;
    for (auto _ : state) {
        // Uses the displays recorded at setup, so the display query is not counted here.
        benchmark::DoNotOptimize(d.windows.enumerateWindows(d.shown));
        d.tidy(state);
    }
}
BENCHMARK(BM_LiveSnapshotStage_Enumerate)->Unit(benchmark::kMicrosecond);

/// The reducer's absorption, the cache trimming and the unclassified check, under the lock.
void BM_LiveSnapshotStage_Apply(benchmark::State& state) {
    LiveDesktop300 d;
    // Read once outside the loop; each iteration applies the same observation, and the
    // enumeration's cost stays out.
    const auto observed = d.windows.enumerateWindows(d.shown);
    for (auto _ : state) {
        d.controller->desktop().applyLiveSnapshot(d.shown, observed);
        d.tidy(state);
    }
}
BENCHMARK(BM_LiveSnapshotStage_Apply)->Unit(benchmark::kMicrosecond);

void BM_ReconcileNothingToDo(benchmark::State& state) {
    LiveDesktop300 d;
    // A desktop that differs from the model would give the pass windows to move, and the figure
    // would no longer be that of an idle pass.
    if (!d.controller->desktop().liveMatchesModel())
        state.SkipWithError("the desktop is not settled");
    for (auto _ : state) {
        d.controller->desktop().runReconcile();
        d.tidy(state);
    }
}
BENCHMARK(BM_ReconcileNothingToDo)->Unit(benchmark::kMicrosecond);

/// The pass less its live snapshot: the window list read again and compared with the model.
void BM_ReconcileStage_Compare(benchmark::State& state) {
    LiveDesktop300 d;
    for (auto _ : state) {
        // The state copy and the window list are timed here too. Taking the two stages below from
        // this figure leaves roughly the cost of the plan itself.
        const OrvaneState copy = d.controller->lockedState();
        const LiveWindowSnapshot live = d.controller->desktop().captureLiveWindows();
        benchmark::DoNotOptimize(LayoutReconciler::plan(copy, live.onScreen, live.existing, 3.0));
    }
}
BENCHMARK(BM_ReconcileStage_Compare)->Unit(benchmark::kMicrosecond);

void BM_ReconcileStage_WindowList(benchmark::State& state) {
    LiveDesktop300 d;
    for (auto _ : state) benchmark::DoNotOptimize(d.controller->desktop().captureLiveWindows());
}
BENCHMARK(BM_ReconcileStage_WindowList)->Unit(benchmark::kMicrosecond);

void BM_ReconcileStage_StateCopy(benchmark::State& state) {
    LiveDesktop300 d;
    for (auto _ : state) benchmark::DoNotOptimize(d.controller->lockedState());
}
BENCHMARK(BM_ReconcileStage_StateCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
