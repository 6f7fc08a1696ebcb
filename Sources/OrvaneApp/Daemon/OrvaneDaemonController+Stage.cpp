#include "Daemon/CheckpointRecovery.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/StageControl/StageControl.h"
#include "Reconcile/FocusTransitionGuard.h"
#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

std::shared_ptr<StageControl> OrvaneDaemonController::makeStageControl() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    StageControlPort port;
    port.publishedState = [weak] {
        auto controller = weak.lock();
        return controller ? controller->publishedState() : CheckpointRecovery::defaultState();
    };
    port.lockedState = [weak] {
        auto controller = weak.lock();
        return controller ? controller->lockedState() : CheckpointRecovery::defaultState();
    };
    port.requests = requests();
    port.execute = [weak](const std::vector<SideEffect>& effects) {
        auto controller = weak.lock();
        if (!controller) return;
        std::lock_guard guard(controller->model_->lock());
        controller->execute(effects, std::nullopt);
    };
    port.newTabUnderPointer = [weak] {
        if (auto controller = weak.lock()) controller->newTabUnderPointer();
    };
    port.focusTransitionActive = [weak] {
        auto controller = weak.lock();
        return controller && controller->focusGuard_->isActive();
    };
    port.hasShutDown = [weak] {
        auto controller = weak.lock();
        return !controller || controller->hasShutDown();
    };
    port.centerStage = [weak]() -> CenterStage* {
        auto controller = weak.lock();
        return controller ? controller->centerStage_.get() : nullptr;
    };
    port.resizeHandles = [weak]() -> CenterResizeHandles* {
        auto controller = weak.lock();
        return controller ? controller->centerHandles_.get() : nullptr;
    };
    port.animator = [weak]() -> CenterAnimator* {
        auto controller = weak.lock();
        return controller ? controller->centerAnimator_.get() : nullptr;
    };
    port.tabBars = [weak]() -> TabBarOverlayManager* {
        auto controller = weak.lock();
        return controller ? controller->tabBars_.get() : nullptr;
    };
    port.overlays = [weak]() -> OverlayServices* {
        auto controller = weak.lock();
        return controller ? controller->overlays_.get() : nullptr;
    };
    port.swipeCoverIDs = [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->swipeController_) return std::set<uint32_t>{};
        return controller->swipeController_->coverIDs();
    };
    return std::make_shared<StageControl>(
        std::move(port),
        StageControl::Services{services_.platform, services_.windowSystem, axQueue_, appServices_,
                               *opener_, configuration_.headless});
}

// Forwarders for the daemon's other parts and the tests.

void OrvaneDaemonController::fourFingerTapped() {
    stage_->fourFingerTapped();
}
void OrvaneDaemonController::uncenter(const std::string& displayUUID, std::function<void()> then) {
    stage_->uncenter(displayUUID, std::move(then));
}
void OrvaneDaemonController::animateTransition(OrvaneCommand command, uint32_t moving,
                                               std::function<void()> then) {
    stage_->animateTransition(std::move(command), moving, std::move(then));
}
std::optional<ContainerLocation> OrvaneDaemonController::container(uint32_t windowID,
                                                                   const OrvaneState& state) {
    return StageControl::container(windowID, state);
}
void OrvaneDaemonController::presentFloating(const std::string& displayUUID) {
    stage_->presentFloating(displayUUID);
}
void OrvaneDaemonController::showFloating(std::optional<uint32_t> selecting) {
    stage_->showFloating(selecting);
}
void OrvaneDaemonController::putAwayFloating() {
    stage_->putAwayFloating();
}
std::optional<uint32_t> OrvaneDaemonController::actingWindowID(const std::string& bundleID) {
    return stage_->actingWindowID(bundleID);
}
bool OrvaneDaemonController::isHiddenFloatingWindow(uint32_t windowID, const OrvaneState& state) {
    return StageControl::isHiddenFloatingWindow(windowID, state);
}
std::optional<std::string> OrvaneDaemonController::displayUnderPointer(const OrvaneState& state) {
    return stage_->displayUnderPointer(state);
}
bool OrvaneDaemonController::runAnimated(const OrvaneCommand& command) {
    return stage_->runAnimated(command);
}
void OrvaneDaemonController::centre(uint32_t windowID) {
    stage_->centre(windowID);
}
void OrvaneDaemonController::selectTab(const std::string& paneID, int64_t index) {
    stage_->selectTab(paneID, index);
}
bool OrvaneDaemonController::playsArrival(const OrvaneState& before, const OrvaneState& after,
                                          const std::vector<WindowRecord>& live,
                                          const std::vector<SideEffect>& effects) {
    return stage_->playsArrival(before, after, live, effects);
}
std::map<std::string, Rect> OrvaneDaemonController::containerSlots(const PaneNode& root,
                                                                   const Rect& in) {
    return StageControl::containerSlots(root, in);
}
std::optional<std::string> OrvaneDaemonController::centredDisplay(uint32_t losingFocusTo,
                                                                  const OrvaneState& state) {
    return StageControl::centredDisplay(losingFocusTo, state);
}
void OrvaneDaemonController::updateStageWatch() {
    stage_->updateStageWatch();
}
const OrderWatch* OrvaneDaemonController::stageWatch() const {
    return stage_->stageWatch();
}
void OrvaneDaemonController::checkStageOrder() {
    stage_->checkStageOrder();
}
StageOrder OrvaneDaemonController::stageOrder(const std::optional<CentredPane>& entry,
                                              const OrvaneState& state) {
    return stage_->stageOrder(entry, state);
}
bool OrvaneDaemonController::stageIsInOrder(const std::string& displayUUID, bool repairing) {
    return stage_->stageIsInOrder(displayUUID, repairing);
}
bool OrvaneDaemonController::isArriving(platform::Pid pid, const OrvaneState& state) {
    return stage_->isArriving(pid, state);
}
std::function<bool()> OrvaneDaemonController::landingCheck(uint32_t windowID,
                                                           const std::string& displayUUID) {
    return stage_->landingCheck(windowID, displayUUID);
}
bool OrvaneDaemonController::window(uint32_t windowID, const Rect& isAt) {
    return stage_->window(windowID, isAt);
}
void OrvaneDaemonController::beginCenterResize(const std::string& displayUUID) {
    stage_->beginCenterResize(displayUUID);
}
void OrvaneDaemonController::changeCenterResize(const std::string& displayUUID, double width,
                                                double height) {
    stage_->changeCenterResize(displayUUID, width, height);
}
void OrvaneDaemonController::endCenterResize(const std::string& displayUUID, double width,
                                             double height) {
    stage_->endCenterResize(displayUUID, width, height);
}
void OrvaneDaemonController::onCentreCommand(std::function<void(const OrvaneCommand&)> observer) {
    stage_->onCentreCommand(std::move(observer));
}

}  // namespace orvane
