/*
 * Holds the follower's construction, its front-end hooks and the helpers that move work between
 * queues. The hooks sit in one struct under their own lock; the two ways of filling it share one
 * merge and differ only in whether a filled slot may be overwritten. Work sent through onMain
 * holds the follower weakly and is dropped once the owner has gone.
 */
#include "Daemon/Desktop/DesktopFollower.h"

#include "Concurrency/Scheduler.h"

namespace orvane {

// The pointer made for self_ shares the owner's count but points at this object, so self_ expires
// with the owner and the follower needs no shared_ptr of its own.
DesktopFollower::DesktopFollower(DesktopPort port, Parts parts, const std::shared_ptr<void>& owner)
    : port_(std::move(port)),
      services_(parts.services),
      configuration_(parts.configuration),
      model_(&parts.model),
      focusGuard_(&parts.focusGuard),
      axQueue_(std::move(parts.axQueue)),
      modelQueue_(std::move(parts.modelQueue)),
      requests_(std::move(parts.requests)),
      self_(std::shared_ptr<DesktopFollower>(owner, this)) {}

DesktopFollower::~DesktopFollower() = default;

namespace {

/// Moves each hook given into its slot: every one when `replacing`, else only into the slots
/// still empty.
void merge(DesktopHooks& slots, DesktopHooks hooks, bool replacing) {
    auto take = [replacing](auto& slot, auto& hook) {
        if (hook && (replacing || !slot)) slot = std::move(hook);
    };
    take(slots.swipeCoverIsUp, hooks.swipeCoverIsUp);
    take(slots.pressedMouseButtons, hooks.pressedMouseButtons);
    take(slots.lastMouseUpAt, hooks.lastMouseUpAt);
    take(slots.focusedWindowID, hooks.focusedWindowID);
    take(slots.appActivated, hooks.appActivated);
    take(slots.recentlyRaisedPopUp, hooks.recentlyRaisedPopUp);
    take(slots.windowListRows, hooks.windowListRows);
}

}  // namespace

void DesktopFollower::connect(DesktopHooks hooks) {
    std::lock_guard guard(hooksLock_);
    merge(hooks_, std::move(hooks), true);
}

void DesktopFollower::offer(DesktopHooks hooks) {
    std::lock_guard guard(hooksLock_);
    merge(hooks_, std::move(hooks), false);
}

// Hands out a copy so that a caller can run a hook with hooksLock_ released; a hook that called
// connect or offer under it would lock the same mutex twice.
DesktopHooks DesktopFollower::hooks() const {
    std::lock_guard guard(hooksLock_);
    return hooks_;
}

double DesktopFollower::uptimeSeconds() const {
    return services_.platform.runtime.clock().uptimeSeconds();
}

void DesktopFollower::onMain(std::function<void(DesktopFollower&)> work) {
    std::weak_ptr<DesktopFollower> weak = self_;
    services_.platform.runtime.mainQueue().async([weak, work = std::move(work)] {
        // The locked pointer keeps the owner alive until work returns.
        if (auto follower = weak.lock()) work(*follower);
    });
}

void DesktopFollower::whenMovesLand(std::function<void()> body) {
    auto& main = services_.platform.runtime.mainQueue();
    // The hop through the ax queue puts body behind the moves queued there before it. Nothing here
    // ties body to the follower's lifetime, so it must itself hold what it uses.
    axQueue_->async([&main, body = std::move(body)]() mutable { main.async(std::move(body)); });
}

}  // namespace orvane
