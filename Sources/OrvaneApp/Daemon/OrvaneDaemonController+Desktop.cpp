/*
 * Connects the desktop follower to the controller that holds it. The follower asks its questions
 * and starts its work through a port of callbacks, which forward to the controller's own methods,
 * its stage control, its animator or its swipe controller. The services, model, focus guard and
 * queues are handed over beside the port for direct use. The focus guard is shared: a transition
 * begun on the controller arms the same guard the follower was given.
 */
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Reconcile/FocusTransitionGuard.h"
#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

// The follower lives inside the controller and never outlives it: its port may reach the
// controller directly.
std::unique_ptr<DesktopFollower> OrvaneDaemonController::makeDesktop() {
    DesktopPort port;
    port.canManageDesktop = [this] { return canManageDesktop(); };
    port.keepsModelTrue = [this] { return keepsModelTrue(); };
    port.execute = [this](const std::vector<SideEffect>& effects,
                          const std::optional<WorkspaceLanding>& landing) {
        return execute(effects, landing);
    };
    port.playsArrival = [this](const OrvaneState& before, const OrvaneState& after,
                               const std::vector<WindowRecord>& live,
                               const std::vector<SideEffect>& effects) {
        return stageControl().playsArrival(before, after, live, effects);
    };
    port.centredDisplay = &StageControl::centredDisplay;
    // A controller without an animator answers that nothing is animating.
    port.stageAnimating = [this] {
        return parts_->centerAnimator && parts_->centerAnimator->isRunning();
    };
    port.showFloating = [this](uint32_t window) { stageControl().showFloating(window); };
    port.uncenter = [this](const std::string& displayUUID, std::function<void()> then) {
        stageControl().uncenter(displayUUID, std::move(then));
    };
    port.warmUpSwipe = [this] {
        if (parts_->swipeController) parts_->swipeController->warmUp();
    };
    // The model and focus guard are dereferenced here, so both must exist by now.
    // shared_from_this() also needs the controller to be held by a shared_ptr already, which rules
    // out a call from its constructor.
    return std::make_unique<DesktopFollower>(
        std::move(port),
        DesktopFollower::Parts{parts_->services, parts_->configuration, *parts_->model,
                               *parts_->focusGuard, parts_->axQueue, parts_->modelQueue,
                               requests()},
        shared_from_this());
}

void OrvaneDaemonController::beginFocusTransition(std::optional<uint32_t> expectedFocus,
                                                  std::optional<int32_t> frontmost,
                                                  double duration) {
    parts_->focusGuard->begin(expectedFocus, frontmost, duration);
}

}  // namespace orvane
