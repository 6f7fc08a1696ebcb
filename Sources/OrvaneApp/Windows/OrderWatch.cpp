/*
 * Funnels a repeating timer, application activations and window-server changes into scheduleCheck,
 * which keeps at most one check waiting on the main queue. start resets the counters and installs
 * the three triggers; stop logs the totals and removes them. The timer doubles as the running
 * state that the other methods test. Callbacks hold a weak reference to alive_, so one that fires
 * after destruction returns before it touches the object.
 */
#include "Windows/OrderWatch.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace orvane {

namespace {

double secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

OrderWatch::OrderWatch(std::function<void()> check, WindowServerEvents& events,
                       platform::Workspace& workspace, platform::Runtime& runtime,
                       OnScreenWindows onScreenWindows, InputTrace& trace)
    : check_(std::move(check)),
      events_(events),
      workspace_(workspace),
      runtime_(runtime),
      onScreenWindows_(std::move(onScreenWindows)),
      trace_(trace) {}

OrderWatch::~OrderWatch() {
    stop();
}

double OrderWatch::heartbeat() const {
    return events_.isAvailable() ? heartbeatWithEvents : heartbeatWithoutEvents;
}

void OrderWatch::start() {
    if (isRunning()) return;
    checks_ = 0;
    spent_ = 0;
    startedAt_ = runtime_.clock().uptime();
    const double interval = heartbeat();
    const std::weak_ptr<int> alive = alive_;
    timer_ = runtime_.repeatingTimer(runtime_.mainQueue(), interval, interval, [this, alive] {
        if (alive.lock()) scheduleCheck();
    });
    observer_ = workspace_.observe(platform::SystemEvent::didActivateApplication,
                                   [this, alive](const platform::WorkspaceNote&) {
                                       if (alive.lock()) scheduleCheck();
                                   });
    events_.setOnChange([this, alive](bool cameOrWent) {
        if (!alive.lock()) return;
        // The list of watched windows is rebuilt only when the flag is set; any other change just
        // asks for a check.
        if (cameOrWent) refreshWatchedWindows();
        scheduleCheck();
    });
    // Has to follow the creation of the timer, because the refresh returns early while isRunning()
    // is false.
    refreshWatchedWindows();
}

void OrderWatch::scheduleCheck() {
    // Triggers that arrive while a check is queued fold into it. The flag is cleared before the
    // check runs, so a trigger raised during the check queues another one.
    if (pending_) return;
    pending_ = true;
    runtime_.mainQueue().async([this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.lock()) return;
        pending_ = false;
        // A check posted before a stop that runs after it is neither run nor counted.
        if (!isRunning()) return;
        const auto before = runtime_.clock().uptime();
        if (check_) check_();
        ++checks_;
        spent_ += secondsBetween(before, runtime_.clock().uptime());
    });
}

void OrderWatch::refreshWatchedWindows() {
    if (!isRunning() || !events_.isAvailable()) return;
    const platform::Pid own = workspace_.ownPid();
    std::vector<platform::WindowNumber> numbers;
    // Without a window-list function the loop sees no rows and an empty list is watched.
    for (const auto& window : onScreenWindows_ ? onScreenWindows_() : std::vector<ListedWindow>{})
        if (window.layer == 0 && window.pid != own) numbers.push_back(window.id);
    // Sorted, so that a change of stacking order alone asks the server nothing.
    std::sort(numbers.begin(), numbers.end());
    events_.watch(numbers);
}

std::string OrderWatch::statisticsLine(std::int64_t checks, double elapsed, double spent) {
    // No checks or no elapsed time gives 0 instead of a division by zero. With 50 checks, 10 s
    // elapsed and 0.1 s spent, the line reads 2.00ms each and 10.00ms/s.
    const double each = checks > 0 ? spent * 1000 / static_cast<double>(checks) : 0;
    const double perSecond = elapsed > 0 ? spent * 1000 / elapsed : 0;
    char line[160];
    std::snprintf(line, sizeof line, "order watch: %lld checks in %.1fs, %.2fms each, %.2fms/s",
                  static_cast<long long>(checks), elapsed, each, perSecond);
    return line;
}

void OrderWatch::stop() {
    if (!isRunning()) return;
    const double elapsed = secondsBetween(startedAt_, runtime_.clock().uptime());
    trace_.log([&] { return statisticsLine(checks_, elapsed, spent_); });
    timer_.reset();
    observer_.reset();
    events_.setOnChange(nullptr);
    events_.watch({});
}

}  // namespace orvane
