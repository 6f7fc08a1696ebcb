#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/OrvaneDaemonController.h"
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
        return playsArrival(before, after, live, effects);
    };
    port.centredDisplay = &OrvaneDaemonController::centredDisplay;
    port.stageAnimating = [this] { return centerAnimator_ && centerAnimator_->isRunning(); };
    port.showFloating = [this](uint32_t window) { showFloating(window); };
    port.uncenter = [this](const std::string& displayUUID, std::function<void()> then) {
        uncenter(displayUUID, std::move(then));
    };
    port.warmUpSwipe = [this] {
        if (swipeController_) swipeController_->warmUp();
    };
    return std::make_unique<DesktopFollower>(
        std::move(port),
        DesktopFollower::Parts{services_, configuration_, *model_, *focusGuard_, axQueue_,
                               modelQueue_, requests()},
        shared_from_this());
}

void OrvaneDaemonController::connect(DesktopHooks hooks) {
    desktop_->connect(std::move(hooks));
}

void OrvaneDaemonController::beginFocusTransition(std::optional<uint32_t> expectedFocus,
                                                  std::optional<int32_t> frontmost,
                                                  double duration) {
    focusGuard_->begin(expectedFocus, frontmost, duration);
}

void OrvaneDaemonController::refreshLiveSnapshot() {
    desktop_->refreshLiveSnapshot();
}

void OrvaneDaemonController::applyLiveSnapshot(const std::vector<DisplayInfo>& displays,
                                               const std::vector<WindowRecord>& windows) {
    desktop_->applyLiveSnapshot(displays, windows);
}

std::set<uint32_t> OrvaneDaemonController::allPaneTrackedWindowIDs() const {
    return desktop_->allPaneTrackedWindowIDs();
}

void OrvaneDaemonController::unhideAppsAtLaunch() {
    desktop_->unhideAppsAtLaunch();
}

void OrvaneDaemonController::handleWindowEvent(const WindowEventObserver::Event& event) {
    desktop_->handleWindowEvent(event);
}

void OrvaneDaemonController::scheduleLiveSync(double seconds) {
    desktop_->scheduleLiveSync(seconds);
}

void OrvaneDaemonController::scheduleReconcile(double seconds) {
    desktop_->scheduleReconcile(seconds);
}

void OrvaneDaemonController::runReconcile() {
    desktop_->runReconcile();
}

void OrvaneDaemonController::reconcileAtStart(std::function<void()> then) {
    desktop_->reconcileAtStart(std::move(then));
}

bool OrvaneDaemonController::liveMatchesModel() {
    return desktop_->liveMatchesModel();
}

void OrvaneDaemonController::isLayoutSettled(std::function<void(bool)> done) {
    desktop_->isLayoutSettled(std::move(done));
}

LiveWindowSnapshot OrvaneDaemonController::captureLiveWindows() {
    return desktop_->captureLiveWindows();
}

void OrvaneDaemonController::onDisplayReconfigBegin() {
    desktop_->onDisplayReconfigBegin();
}

std::string OrvaneDaemonController::containerSummary(const OrvaneState& state) {
    return DesktopFollower::containerSummary(state);
}

void OrvaneDaemonController::adoptFocus(platform::Pid pid, bool afterTransition) {
    desktop_->adoptFocus(pid, afterTransition);
}

ReconcileAttemptLedger& OrvaneDaemonController::attemptLedger() {
    return desktop_->attemptLedger();
}

}  // namespace orvane
