#pragma once

// A daemon controller on the simulated desktop: the program's own window system and display
// provider over the sim, a mover that records each batch (and, unless told not to, carries
// it out on the sim), a cover that logs, and a recorder of the live-sync and reconcile
// intervals on virtual time.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/DesktopHooks.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "Diagnostics/Perf.h"
#include "OrvaneApp/Windows/SimWindowSystem.h"
#include "Overlays/ReshuffleCover.h"
#include "Persistence/CheckpointStore.h"
#include "Reducer/DisplayTransitionGuard.h"
#include "TabBars/OverlayServices.h"
#include "TestSupport/SocketTestSupport.h"
#include "Windows/PlatformDisplayProvider.h"
#include "Windows/WindowSystem.h"

namespace orvane::testing {

/// Begins of the "LiveSync" and "Reconcile" intervals, at the virtual uptime they began.
class IntervalRecorder final : public SignpostLog {
  public:
    explicit IntervalRecorder(const Clock& clock) : clock_(clock) {}
    bool isEnabled() const override { return true; }
    std::uint64_t makeSignpostID() override { return ++next_; }
    void beginInterval(std::string_view name, std::uint64_t, std::string_view) override {
        std::lock_guard guard(mutex_);
        begins_.emplace_back(std::string(name), clock_.uptimeSeconds() - origin_);
    }
    void endInterval(std::string_view, std::uint64_t, std::string_view) override {}

    /// Times are counted from here.
    void restart() {
        std::lock_guard guard(mutex_);
        begins_.clear();
        origin_ = clock_.uptimeSeconds();
    }
    /// When each interval of that name began, in milliseconds since `restart`.
    std::vector<long> at(std::string_view name) const {
        std::lock_guard guard(mutex_);
        std::vector<long> times;
        for (const auto& [begun, seconds] : begins_)
            if (begun == name) times.push_back(std::lround(seconds * 1000));
        return times;
    }

  private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, double>> begins_;
    double origin_ = 0;
    std::uint64_t next_ = 0;
};

/// Records every batch when it runs on the ax queue; places windows on the sim unless
/// `refuse` names them (an application that will not take its frame), and parks them far
/// off every display.
class SimMover final : public WindowMoveQueue {
  public:
    SimMover(platform::SimDesktop& desktop, const Clock& clock)
        : desktop_(desktop), clock_(clock) {}
    void enqueue(std::vector<WindowMove> moves, const WindowTable&, Scheduler& axQueue) override {
        axQueue.async([this, moves = std::move(moves)] {
            std::lock_guard guard(mutex_);
            for (const auto& move : moves) {
                if (auto* place = move.asPlace()) {
                    placed.push_back({place->windowID, clock_.uptimeSeconds()});
                    if (refuse.count(place->windowID)) continue;
                    desktop_.moveWindow(place->windowID, place->frame);
                    parkedNow_.erase(place->windowID);
                } else {
                    parked.push_back(move.windowID());
                    parkedNow_.insert(move.windowID());
                    Rect frame = desktop_.frame(move.windowID()).value_or(Rect{0, 0, 400, 300});
                    desktop_.moveWindow(move.windowID(),
                                        Rect{100000, 100000, frame.width, frame.height});
                }
            }
            ++batches;
            if (log) log->push_back("moves");
        });
    }
    std::mutex mutex_;
    std::vector<std::pair<uint32_t, double>> placed;
    std::vector<uint32_t> parked;
    std::set<uint32_t> refuse;
    int batches = 0;
    /// When set, each batch adds "moves" to it when it has run.
    std::vector<std::string>* log = nullptr;

    /// When the window was placed, in milliseconds since `origin` (uptime seconds).
    std::vector<long> placementsOf(uint32_t id, double origin) {
        std::lock_guard guard(mutex_);
        std::vector<long> times;
        for (const auto& [window, at] : placed)
            if (window == id && at >= origin) times.push_back(std::lround((at - origin) * 1000));
        return times;
    }

    std::set<uint32_t> parkedNow() {
        std::lock_guard guard(mutex_);
        return parkedNow_;
    }

  private:
    platform::SimDesktop& desktop_;
    const Clock& clock_;
    std::set<uint32_t> parkedNow_;
};

class LoggingCover final : public ReshuffleCover {
  public:
    explicit LoggingCover(std::vector<std::string>& log) : log_(log) {}
    int64_t begin(PreparingReason) override {
        log_.push_back("cover up " + std::to_string(next_));
        return next_++;
    }
    void end(int64_t token) override { log_.push_back("cover down " + std::to_string(token)); }
    void presentAgain() override { log_.push_back("cover again"); }
    void restart() { next_ = 1; }

  private:
    std::vector<std::string>& log_;
    int64_t next_ = 1;
};

struct LiveDesktopFixture : ::testing::Test, SimWindowSystem {
    LiveDesktopFixture() {
        Perf::setLog(&intervals);
        windows.parkedWindowIDsProvider = [mover = mover] { return mover->parkedNow(); };
    }
    ~LiveDesktopFixture() override {
        if (controller) controller->shutdown();
        controller.reset();
        Perf::setLog(nullptr);
    }

    /// Starts the controller on the default workspaces with every display tiled, and lets
    /// the moves land and the protection of the first display change run out.
    OrvaneDaemonController& start(bool headless = false) {
        boot(headless);
        for (const auto& display : controller->lockedState().displays) {
            controller->handle(
                IPCRequest{"tile " + display.uuid,
                           commands::SetDisplayMode{display.uuid, DisplayMode::tiled}});
        }
        runtime.advance(DisplayTransitionGuard::displayProtection + 0.5);
        intervals.restart();
        coverLog.clear();
        cover->restart();
        origin = now();
        return *controller;
    }
    /// Only starts the controller: the main queue has not turned yet, so neither start
    /// closure of the interface has run.
    OrvaneDaemonController& boot(bool headless = false, bool resuming = false,
                                 OrvaneState initial = CheckpointRecovery::defaultState()) {
        DaemonServices services{platform,
                                std::shared_ptr<WindowSystem>(&windows, [](WindowSystem*) {}),
                                displayProvider,
                                nullptr,
                                mover,
                                cover,
                                nullptr,
                                nullptr,
                                [](std::string_view) {},
                                [](std::string_view) {}};
        auto store = std::make_shared<CheckpointStore>(directory.path() + "/data");
        EXPECT_TRUE(store->read().ok());
        controller = OrvaneDaemonController::start(
            services,
            {directory.path() + "/d.sock", directory.path() + "/data", headless, resuming}, store,
            std::move(initial));
        controller->desktop().connect(hooks);
        if (overlays) controller->useOverlays(overlays);
        return *controller;
    }
    /// Replaces the hooks of a running controller.
    void reconnect() { controller->desktop().connect(hooks); }

    double now() { return runtime.clock().uptimeSeconds(); }

    SocketDirectory directory;
    IntervalRecorder intervals{runtime.clock()};
    std::shared_ptr<PlatformDisplayProvider> displayProvider =
        std::make_shared<PlatformDisplayProvider>(desktop, desktop);
    std::shared_ptr<SimMover> mover = std::make_shared<SimMover>(desktop, runtime.clock());
    std::vector<std::string> coverLog;
    std::shared_ptr<LoggingCover> cover = std::make_shared<LoggingCover>(coverLog);
    DesktopHooks hooks;
    /// When set before `start`, the controller draws its interface with them.
    std::shared_ptr<OverlayServices> overlays;
    /// The uptime at which `start` handed over.
    double origin = 0;
    std::shared_ptr<OrvaneDaemonController> controller;
};

}  // namespace orvane::testing
