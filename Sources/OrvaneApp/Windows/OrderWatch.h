#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Diagnostics/InputTrace.h"
#include "Runtime.h"
#include "Subscription.h"
#include "Windows/ListedWindow.h"
#include "Windows/WindowServerEvents.h"
#include "Workspace.h"

namespace orvane {

/// Runs a caller's check whenever the stacking order of windows may have changed: on the
/// window server's change notifications for the on-screen windows, on the activation of
/// any application, and on a slow heartbeat in between (a quick one when the server's
/// notifications are unavailable). Every trigger of one main-queue turn gives one check.
/// It knows nothing of what the check does; it counts the checks and their time and
/// writes both to the input trace when it stops.
///
/// Main thread only. While it runs it owns `events`' change callback and watched list.
/// Every reference must outlive the watch.
class OrderWatch {
  public:
    /// The on-screen windows front to back, as the window-list service answers them.
    using OnScreenWindows = std::function<std::vector<ListedWindow>()>;

    static constexpr double heartbeatWithEvents = 2.0;
    static constexpr double heartbeatWithoutEvents = 0.25;

    OrderWatch(std::function<void()> check, WindowServerEvents& events,
               platform::Workspace& workspace, platform::Runtime& runtime,
               OnScreenWindows onScreenWindows, InputTrace& trace);
    ~OrderWatch();
    OrderWatch(const OrderWatch&) = delete;
    OrderWatch& operator=(const OrderWatch&) = delete;

    /// Starts watching; nothing when already running (the counters go on).
    void start();
    /// Stops watching and writes the statistics line; nothing when not running.
    void stop();

    bool isRunning() const { return timer_.isActive(); }
    double heartbeat() const;
    /// Checks run and seconds spent in them since the last start.
    std::int64_t checks() const { return checks_; }
    double spent() const { return spent_; }

    /// The statistics line for these figures.
    static std::string statisticsLine(std::int64_t checks, double elapsed, double spent);

  private:
    void scheduleCheck();
    void refreshWatchedWindows();

    const std::function<void()> check_;
    platform::Subscription timer_;
    platform::Subscription observer_;
    bool pending_ = false;
    WindowServerEvents& events_;
    std::int64_t checks_ = 0;
    double spent_ = 0;
    std::chrono::steady_clock::time_point startedAt_{};

    platform::Workspace& workspace_;
    platform::Runtime& runtime_;
    const OnScreenWindows onScreenWindows_;
    InputTrace& trace_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orvane
