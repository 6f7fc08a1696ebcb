/*
 * Turns window events into delayed work on the model. An event schedules a live sync, a reconcile
 * pass or both, goes to a hook, or is queued as a focus adoption. Each kind of delayed work has
 * one slot whose pending item a newer request replaces, so a quick burst of events ends in one
 * run. keepsModelTrue() is asked again when queued work starts, because the answer may change
 * while it waits.
 */
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"

#include "Chrome/ChromePass.h"
#include "Support/Overloaded.h"

namespace orvane {

void OrvaneDaemonController::handleWindowEvent(const WindowEventObserver::Event& event) {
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
                           displayTransition_.spaceChanged(uptimeSeconds());
                       }
                       if (services_.chrome) services_.chrome->representAfterSpaceChange();
                       scheduleLiveSync(0.8);
                       // A sync that runs at 0.8 s asks for a reconcile 0.3 s later, which
                       // replaces this one if it is still pending, so the pass comes at about 1.1
                       // s. This request counts when the swipe cover puts the sync off: the pass
                       // then still runs at 0.9 s.
                       scheduleReconcile(0.9);
                   },
                   [&](const Observer::GeometryMayHaveChanged&) { scheduleReconcile(0.35); },
                   [&](const Observer::AppActivated& activation) {
                       if (auto appActivated = hooks().appActivated) appActivated(activation.pid);
                   },
                   [&](const Observer::FocusMayHaveChanged& focus) {
                       std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
                       modelQueue_->async([weak, pid = focus.pid] {
                           auto controller = weak.lock();
                           if (controller && controller->keepsModelTrue())
                               controller->adoptFocus(pid, false);
                       });
                   },
               },
               event);
}

void OrvaneDaemonController::scheduleLiveSync(double seconds) {
    replaceWorkItem(syncWorkItem_, seconds, &OrvaneDaemonController::runLiveSyncWorkItem);
}

void OrvaneDaemonController::scheduleReconcile(double seconds) {
    if (configuration_.headless) return;
    replaceWorkItem(reconcileWorkItem_, seconds, &OrvaneDaemonController::runReconcile);
}

// The slot is touched only on the model queue, so the request itself is posted there; the
// delay counts from the moment the queue takes it, and the latest request always wins.
void OrvaneDaemonController::replaceWorkItem(std::shared_ptr<WorkItem>& slot, double seconds,
                                             void (OrvaneDaemonController::*body)()) {
    if (!keepsModelTrue()) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // The pointer leads into the controller itself, so it may be followed only after the weak
    // reference has been locked in the closure. A slot passed here must be a member of this
    // controller.
    std::shared_ptr<WorkItem>* field = &slot;
    modelQueue_->async([weak, field, seconds, body] {
        auto controller = weak.lock();
        if (!controller || !controller->keepsModelTrue()) return;
        if (*field) (*field)->cancel();
        *field = controller->modelQueue_->asyncAfter(delayFromSeconds(seconds), [weak, body] {
            auto running = weak.lock();
            if (running && running->keepsModelTrue()) ((*running).*body)();
        });
    });
}

void OrvaneDaemonController::runLiveSyncWorkItem() {
    // While the swipe cover is up nothing is refreshed; the sync asks again every 0.15 s until it
    // is down.
    if (auto coverIsUp = hooks().swipeCoverIsUp; coverIsUp && coverIsUp()) {
        scheduleLiveSync(0.15);
        return;
    }
    refreshLiveSnapshot();
    scheduleReconcile(0.3);
}

}  // namespace orvane
