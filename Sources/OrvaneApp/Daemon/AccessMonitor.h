#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "Runtime.h"
#include "Subscription.h"
#include "Workspace.h"

namespace orvane {

/// Notices a loss of the Accessibility permission soon without polling all the time: runs
/// its owner's check after every event after which the permission may have changed (an
/// application activated, the machine woke, the system's permission notice), and every
/// 250 ms only while the system settings application is frontmost, where the user changes
/// it. It knows nothing of what the check does. Headless controllers have none.
///
/// Created, refreshed and stopped on the main thread; the check runs on the monitor's own
/// serial queue, one call at a time, and may run once more after `stop` when it was already
/// queued.
class AccessMonitor : public std::enable_shared_from_this<AccessMonitor> {
  public:
    static constexpr const char* queueLabel = "Tindra.access";
    static constexpr const char* settingsBundleID = "com.apple.systempreferences";
    static constexpr const char* permissionNotice = "com.apple.accessibility.api";
    static constexpr double pollInterval = 0.25;

    /// Starts watching at once and queues a first refresh on the main queue. `workspace`
    /// and `runtime` must outlive the monitor.
    static std::shared_ptr<AccessMonitor> start(platform::Workspace& workspace,
                                                platform::Runtime& runtime,
                                                std::function<void()> check);
    ~AccessMonitor();
    AccessMonitor(const AccessMonitor&) = delete;
    AccessMonitor& operator=(const AccessMonitor&) = delete;

    /// Ends all watching; idempotent.
    void stop();
    bool isPolling() const { return timer_.isActive(); }

  private:
    struct Token {};

  public:
    AccessMonitor(Token, platform::Workspace& workspace, platform::Runtime& runtime,
                  std::function<void()> check);

  private:
    void refresh();

    platform::Workspace& workspace_;
    platform::Runtime& runtime_;
    std::function<void()> check_;
    std::shared_ptr<Scheduler> queue_;
    /// Empty once stopped.
    std::vector<platform::Subscription> observers_;
    platform::Subscription timer_;
};

}  // namespace orvane
