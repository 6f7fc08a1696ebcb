/*
 * Gives access to what the controller's parts hold. Getters that return a reference to a part held
 * by pointer dereference it, so that part has to exist before the call; getters that return a
 * pointer may hand out null. The use methods replace a part. The helper at the end turns a
 * state-reading method into a callable that may outlive the controller.
 */
#include "Daemon/OrvaneDaemonControllerParts.h"

namespace orvane {

// The port gets a weak reference, so holding it does not keep the controller alive.
RequestPort OrvaneDaemonController::requests() {
    return RequestPort(weak_from_this());
}
// Turns false as soon as hasShutDown is set; the flag is read without taking the model lock.
bool OrvaneDaemonController::keepsModelTrue() const {
    return !parts_->hasShutDown.load();
}

DesktopFollower& OrvaneDaemonController::desktop() {
    return *parts_->desktop;
}
StageControl& OrvaneDaemonController::stageControl() {
    return *parts_->stage;
}
ArrangeRequests& OrvaneDaemonController::arrange() {
    return *parts_->arrange;
}
SettingsBridge& OrvaneDaemonController::settings() {
    return *parts_->settings;
}
TabActions& OrvaneDaemonController::tabActions() {
    return *parts_->tabActions;
}
VoiceExecutor& OrvaneDaemonController::voice() {
    return *parts_->voiceExecutor;
}
InterfaceStartup& OrvaneDaemonController::interfaceStartup() {
    return *parts_->startup;
}
ManagementAccess& OrvaneDaemonController::managementAccess() {
    return parts_->managementAccess;
}
SystemGestureSettings& OrvaneDaemonController::systemGestures() {
    return *parts_->systemGestures;
}
bool OrvaneDaemonController::systemOwnsGesture() const {
    return parts_->systemOwnsGesture;
}
Scheduler& OrvaneDaemonController::axQueue() {
    return *parts_->axQueue;
}
Scheduler& OrvaneDaemonController::modelQueue() {
    return *parts_->modelQueue;
}
SavedWorkspaceStore& OrvaneDaemonController::savedWorkspaces() {
    return *parts_->savedStore;
}
LayoutHistory& OrvaneDaemonController::layoutHistory() {
    return *parts_->layoutHistory;
}
const DaemonConfiguration& OrvaneDaemonController::configuration() const {
    return parts_->configuration;
}
platform::CaptureService& OrvaneDaemonController::captureService() {
    return *parts_->captureService;
}
std::shared_ptr<AccessMonitor> OrvaneDaemonController::accessMonitor() const {
    return parts_->accessMonitor;
}

void OrvaneDaemonController::useOverlays(std::shared_ptr<OverlayServices> overlays) {
    parts_->overlays = std::move(overlays);
}
// Takes sole ownership and destroys a previous animator, so a raw pointer from centerAnimator()
// must not be kept across this call.
void OrvaneDaemonController::useCenterAnimator(std::unique_ptr<CenterAnimator> animator) {
    parts_->centerAnimator = std::move(animator);
}
void OrvaneDaemonController::useOverview(std::shared_ptr<OverviewSurface> overview) {
    parts_->overview = std::move(overview);
}
// The stored action runs at the start of newTabUnderPointer, before the palette opens; setting
// another replaces it.
void OrvaneDaemonController::onNewTabUnderPointer(std::function<void()> action) {
    parts_->newTabUnderPointer = std::move(action);
}

// The parts keep ownership and the pointer may be null, so callers test the result and do not
// delete it.
HotkeyManager* OrvaneDaemonController::hotkeys() const {
    return parts_->hotkeys.get();
}
OverviewSurface* OrvaneDaemonController::overview() const {
    return parts_->overview.get();
}
CommandPalette* OrvaneDaemonController::palette() const {
    return parts_->palette.get();
}
OpeningIndicator* OrvaneDaemonController::openingIndicator() const {
    return parts_->openingIndicator.get();
}
std::shared_ptr<TabBarOverlayManager> OrvaneDaemonController::tabBars() const {
    return parts_->tabBars;
}
VoiceController* OrvaneDaemonController::voiceController() const {
    return parts_->voiceController.get();
}
CenterAnimator* OrvaneDaemonController::centerAnimator() const {
    return parts_->centerAnimator.get();
}
// Returns a reference to the parts' own shared_ptr: it changes with the field and ends with the
// parts, so a caller that may outlive them has to copy it.
const std::shared_ptr<InteractiveSwipeController>& OrvaneDaemonController::swipeController() const {
    return parts_->swipeController;
}
CenterStage* OrvaneDaemonController::centerStage() const {
    return parts_->centerStage.get();
}
CenterResizeHandles* OrvaneDaemonController::centerResizeHandles() const {
    return parts_->centerHandles.get();
}
FourFingerRouter* OrvaneDaemonController::fourFingerRouter() const {
    return parts_->fourFingerRouter.get();
}
MenuServices& OrvaneDaemonController::menuServices() {
    return parts_->menuServices;
}

std::function<OrvaneState()> stateReader(std::weak_ptr<OrvaneDaemonController> controller,
                                         OrvaneState (OrvaneDaemonController::*read)() const,
                                         OrvaneState fallback) {
    // The controller is locked anew for each call: while it lives, its reader runs through the
    // member pointer, and afterwards a copy of the fallback comes back. The local shared_ptr keeps
    // it alive until the read is done.
    return [controller = std::move(controller), read, fallback = std::move(fallback)] {
        auto live = controller.lock();
        return live ? ((*live).*read)() : fallback;
    };
}

}  // namespace orvane
