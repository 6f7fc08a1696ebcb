/*
 * Turns window and workspace events into delayed work on the model queue. Changes to the window
 * set or the Space lead to a live sync, which ends by asking for a reconcile; geometry changes ask
 * for the reconcile directly, and a focus change goes to adoptFocus. Sync and reconcile have one
 * slot each, so a burst of events collapses into one run after the last request.
 */
#include "Concurrency/Scheduler.h"
#include "Concurrency/WorkItem.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Model/ModelStore.h"

#include "Chrome/ChromePass.h"
#include "Support/Overloaded.h"

namespace orvane {

void DesktopFollower::handleWindowEvent(const WindowEventObserver::Event& event) {
    if (!keepsModelTrue()) return;
    using Observer = WindowEventObserver;
    std::visit(Overloaded{
                   [&](const Observer::WindowSetMayHaveChanged& change) {
                       // A launching application takes a while to show its first window.
                       scheduleLiveSync(change.isLaunch ? 1.1 : 0.15);
                   },
                   [&](const Observer::SpaceChanged&) {
                       {
                           std::lock_guard guard(model_->lock());
                           // Stamped under the model lock because adoptFocus copies the guard
                           // under that lock from another queue.
                           displayTransition_.spaceChanged(uptimeSeconds());
                       }
                       if (services_.chrome) services_.chrome->representAfterSpaceChange();
                       scheduleLiveSync(0.8);
                       // When the sync above finishes in time, its own request for a reconcile 0.3
                       // s later replaces this one, and the pass runs at about 1.1 s.
                       scheduleReconcile(0.9);
                   },
                   [&](const Observer::GeometryMayHaveChanged&) { scheduleReconcile(0.35); },
                   [&](const Observer::AppActivated& activation) {
                       if (auto appActivated = hooks().appActivated) appActivated(activation.pid);
                   },
                   [&](const Observer::FocusMayHaveChanged& focus) {
                       std::weak_ptr<DesktopFollower> weak = self_;
                       modelQueue_->async([weak, pid = focus.pid] {
                           auto follower = weak.lock();
                           if (follower && follower->keepsModelTrue())
                               follower->adoptFocus(pid, false);
                       });
                   },
               },
               event);
}

void DesktopFollower::scheduleLiveSync(double seconds) {
    replaceWorkItem(syncWorkItem_, seconds, &DesktopFollower::runLiveSyncWorkItem);
}

void DesktopFollower::scheduleReconcile(double seconds) {
    // Headless, no pass is ever scheduled; reconcileAtStart calls correct directly and still runs.
    if (configuration_.headless) return;
    replaceWorkItem(reconcileWorkItem_, seconds, &DesktopFollower::runReconcile);
}

// The slot is touched only on the model queue, so the request itself is posted there; the
// delay counts from the moment the queue takes it, and the latest request always wins.
void DesktopFollower::replaceWorkItem(std::shared_ptr<WorkItem>& slot, double seconds,
                                      void (DesktopFollower::*body)()) {
    if (!keepsModelTrue()) return;
    std::weak_ptr<DesktopFollower> weak = self_;
    // This address points into the follower, so it is used only after the weak pointer has been
    // locked.
    std::shared_ptr<WorkItem>* field = &slot;
    modelQueue_->async([weak, field, seconds, body] {
        auto follower = weak.lock();
        if (!follower || !follower->keepsModelTrue()) return;
        // Cancelling restarts the delay: geometry events at 0 s and 0.2 s give one reconcile at
        // about 0.55 s.
        if (*field) (*field)->cancel();
        *field = follower->modelQueue_->asyncAfter(delayFromSeconds(seconds), [weak, body] {
            auto running = weak.lock();
            if (running && running->keepsModelTrue()) ((*running).*body)();
        });
    });
}

void DesktopFollower::runLiveSyncWorkItem() {
    // While the swipe cover is up nothing is read; the sync only asks again every 0.15 s.
    if (auto coverIsUp = hooks().swipeCoverIsUp; coverIsUp && coverIsUp()) {
        scheduleLiveSync(0.15);
        return;
    }
    refreshLiveSnapshot();
    scheduleReconcile(0.3);
}

}  // namespace orvane
