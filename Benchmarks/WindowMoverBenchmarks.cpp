// A workspace switch as the mover carries it out: 40 windows placed and 40 parked, over 10
// applications. On the sim's virtual clock with 2 ms per write the run should take about
// one lane's time, not the sum of all lanes; on real threads without latency the wall time
// per move is our own overhead (plan, owner and frame maps, lanes, parking geometry).

#include <benchmark/benchmark.h>

#include <chrono>

#include "Posix/PosixRuntime.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/FakeWindowSystem.h"
#include "TestSupport/FixedDisplayProvider.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Windows/CornerParkingStrategy.h"
#include "Windows/WindowMovePlan.h"
#include "Windows/WindowMover.h"

namespace {

using namespace orvane;

constexpr int apps = 10;
constexpr int placesPerApp = 4;
constexpr int parksPerApp = 4;
constexpr double writeLatency = 0.002;

const DisplayInfo laptop{"L", "Built-in", {0, 0, 1440, 900}, {0, 25, 1440, 875}, true};

struct SwitchBatch {
    WindowTable known;
    std::vector<WindowMove> moves;

    SwitchBatch() {
        uint32_t id = 1;
        for (int app = 0; app < apps; ++app) {
            for (int i = 0; i < placesPerApp + parksPerApp; ++i, ++id) {
                WindowRecord record;
                record.id = id;
                record.pid = 1000 + app;
                record.frame = Rect{double(20 * i), double(10 * app), 600, 400};
                known.insert_or_assign(id, record);
                if (i < placesPerApp)
                    moves.push_back(WindowMove::place(id, Rect{double(30 * i), 30, 500, 300}));
                else
                    moves.push_back(WindowMove::park(id));
            }
        }
    }
};

/// The mover and everything it moves windows through, on one runtime.
struct MoverRig {
    MoverRig(platform::Runtime& runtime, platform::Workspace& workspace, double latency)
        : ax(runtime.clock(), [&runtime](double s) { runtime.sleepFor(s); }),
          parking(ax, displays, {}, runtime),
          trace((folder.path() / "no-marker").string(), (folder.path() / "log").string()),
          mover(
              ax, parking,
              [this](int32_t pid, const std::function<void()>& body) { ax.inLane(pid, body); },
              runtime, {}, workspace, trace) {
        ax.writeLatency = latency;
    }
    testing::TemporaryDirectory folder;
    testing::FakeWindowSystem ax;
    testing::FixedDisplayProvider displays{{laptop}};
    CornerParkingStrategy parking;
    InputTrace trace;
    WindowMover mover;
};

void BM_WindowMoverSwitchOnVirtualLatency(benchmark::State& state) {
    platform::ManualRuntime runtime;
    platform::SimDesktop sim{runtime};
    MoverRig rig(runtime, sim, writeLatency);
    const SwitchBatch batch;
    double runSeconds = 0;
    for (auto _ : state) {
        const double start = runtime.clock().uptimeSeconds();
        rig.mover.run(batch.moves, batch.known);
        runSeconds = runtime.clock().uptimeSeconds() - start;
        rig.ax.clearMoves();
    }
    // A frame is two writes (position and size), a park one.
    const double laneSeconds = (placesPerApp * 2 + parksPerApp) * writeLatency;
    state.counters["virtual_run_ms"] = runSeconds * 1000;
    state.counters["one_lane_ms"] = laneSeconds * 1000;
    state.counters["sum_of_lanes_ms"] = laneSeconds * apps * 1000;
}
BENCHMARK(BM_WindowMoverSwitchOnVirtualLatency)->Unit(benchmark::kMicrosecond);

void BM_WindowMoverSwitchOverhead(benchmark::State& state) {
    platform::PosixRuntime runtime;
    platform::ManualRuntime unused;
    platform::SimDesktop sim{unused};
    MoverRig rig(runtime, sim, 0);
    const SwitchBatch batch;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rig.mover.run(batch.moves, batch.known);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rig.ax.clearMoves();
    }
    state.counters["per_move_us"] =
        seconds * 1e6 / double(state.iterations()) / double(batch.moves.size());
}
BENCHMARK(BM_WindowMoverSwitchOverhead)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WindowMovePlanSwitchBatch(benchmark::State& state) {
    const SwitchBatch batch;
    for (auto _ : state) {
        auto lanes = WindowMovePlan::lanes(batch.moves, [&](uint32_t id) -> std::optional<int32_t> {
            if (auto record = batch.known.record(id)) return record->pid;
            return std::nullopt;
        });
        benchmark::DoNotOptimize(lanes);
    }
}
BENCHMARK(BM_WindowMovePlanSwitchBatch);

}  // namespace
