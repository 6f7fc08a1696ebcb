/*
 * Assembles the stage control with the port it uses to read state, run effects and reach the
 * overlays, handles, animator and tab bars. Parts are looked up at each call, so one that is
 * missing or created later shows up as null or as a neutral answer. The services, by contrast, are
 * taken from parts_ once, when the stage control is built.
 */
#include "Daemon/CheckpointRecovery.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Daemon/StageControl/StageControl.h"
#include "Reconcile/FocusTransitionGuard.h"
#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

std::shared_ptr<StageControl> OrvaneDaemonController::makeStageControl() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    StageControlPort port;
    port.publishedState = stateReader(weak, &OrvaneDaemonController::publishedState,
                                      CheckpointRecovery::defaultState());
    port.lockedState =
        stateReader(weak, &OrvaneDaemonController::lockedState, CheckpointRecovery::defaultState());
    port.requests = requests();
    port.execute = [weak](const std::vector<SideEffect>& effects) {
        auto controller = weak.lock();
        if (!controller) return;
        // The model lock is held for the whole run of effects. The guard is declared after the
        // strong reference and so is released before it; the other way round, the controller could
        // take the mutex with it before the unlock.
        std::lock_guard guard(controller->parts_->model->lock());
        controller->execute(effects, std::nullopt);
    };
    port.newTabUnderPointer = [weak] {
        if (auto controller = weak.lock()) controller->newTabUnderPointer();
    };
    port.focusTransitionActive = [weak] {
        auto controller = weak.lock();
        return controller && controller->parts_->focusGuard->isActive();
    };
    // A controller that is gone counts as shut down, so late work stops instead of carrying on.
    port.hasShutDown = [weak] {
        auto controller = weak.lock();
        return !controller || controller->hasShutDown();
    };
    port.centerStage = [weak]() -> CenterStage* {
        auto controller = weak.lock();
        return controller ? controller->parts_->centerStage.get() : nullptr;
    };
    port.resizeHandles = [weak]() -> CenterResizeHandles* {
        auto controller = weak.lock();
        return controller ? controller->parts_->centerHandles.get() : nullptr;
    };
    port.animator = [weak]() -> CenterAnimator* {
        auto controller = weak.lock();
        return controller ? controller->parts_->centerAnimator.get() : nullptr;
    };
    port.tabBars = [weak]() -> TabBarOverlayManager* {
        auto controller = weak.lock();
        return controller ? controller->parts_->tabBars.get() : nullptr;
    };
    port.overlays = [weak]() -> OverlayServices* {
        auto controller = weak.lock();
        return controller ? controller->parts_->overlays.get() : nullptr;
    };
    // Without a swipe controller there are no covers, which an empty set expresses.
    port.swipeCoverIDs = [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->parts_->swipeController) return std::set<uint32_t>{};
        return controller->parts_->swipeController->coverIDs();
    };
    // The opener is dereferenced here, which holds because the constructor creates it before start
    // calls this factory.
    return std::make_shared<StageControl>(
        std::move(port),
        StageControl::Services{parts_->services.platform, parts_->services.windowSystem,
                               parts_->axQueue, parts_->appServices, *parts_->opener,
                               parts_->configuration.headless});
}

}  // namespace orvane
