/*
 * Runs the owner's check whenever the permission may have changed, and repeats it on a timer while
 * the settings application is in front. System events and one first queued call all lead to
 * refresh, which hands the check to a serial queue and decides anew whether the timer is needed. A
 * filled observer list marks the monitor as running.
 */
#include "Daemon/AccessMonitor.h"

namespace orvane {

AccessMonitor::AccessMonitor(Token, platform::Workspace& workspace, platform::Runtime& runtime,
                             std::function<void()> check)
    : workspace_(workspace),
      runtime_(runtime),
      check_(std::move(check)),
      queue_(runtime.serialQueue(queueLabel, QualityOfService::unspecified)) {}

AccessMonitor::~AccessMonitor() {
    stop();
}

std::shared_ptr<AccessMonitor> AccessMonitor::start(platform::Workspace& workspace,
                                                    platform::Runtime& runtime,
                                                    std::function<void()> check) {
    auto monitor = std::make_shared<AccessMonitor>(Token{}, workspace, runtime, std::move(check));
    // The callbacks hold the monitor weakly: it stores their subscriptions itself, and a strong
    // reference would form a cycle lasting until stop.
    std::weak_ptr<AccessMonitor> weak = monitor;
    auto refresh = [weak](const platform::WorkspaceNote&) {
        if (auto strong = weak.lock()) strong->refresh();
    };
    monitor->observers_.push_back(
        workspace.observe(platform::SystemEvent::didActivateApplication, refresh));
    monitor->observers_.push_back(workspace.observe(platform::SystemEvent::didWake, refresh));
    monitor->observers_.push_back(workspace.observeDistributed(permissionNotice, refresh));
    runtime.mainQueue().async([weak] {
        if (auto strong = weak.lock()) strong->refresh();
    });
    return monitor;
}

void AccessMonitor::refresh() {
    // A first refresh still queued when stop runs must not start the timer again.
    if (observers_.empty()) return;
    queue_->async(check_);
    timer_.reset();
    auto front = workspace_.frontmostApplication();
    if (front && front->bundleIdentifier == settingsBundleID)
        timer_ = runtime_.repeatingTimer(*queue_, pollInterval, pollInterval, check_);
}

void AccessMonitor::stop() {
    timer_.reset();
    observers_.clear();
}

}  // namespace orvane
