#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/PaletteDaemonLink.h"
#include "Diagnostics/InputTrace.h"
#include "Overview/OverviewController.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

/// The daemon's side of the Overview: the controller as the surface the daemon's commands
/// reload and toggle.
class OverviewControllerSurface final : public OverviewSurface {
  public:
    explicit OverviewControllerSurface(std::shared_ptr<OverviewController> controller)
        : controller_(std::move(controller)) {}
    bool isVisible() const override { return controller_->isVisible(); }
    void show(const OrvaneState& state) override { controller_->show(state); }
    void hide() override { controller_->hide(); }
    void reload(const OrvaneState& state, bool afterSwitch) override {
        controller_->reload(state, afterSwitch);
    }

  private:
    std::shared_ptr<OverviewController> controller_;
};

}  // namespace

// The Overview's objects, with the five callbacks that change the desktop, its freeze switch
// and the embedded palette of an empty workspace; the toggle, the status menu's and the
// gestures' reach it through `overview_`.
void OrvaneDaemonController::startOverview() {
    platform::Platform& platform = services_.platform;
    if (!overlays_ || configuration_.headless || !services_.backdropSlots ||
        !services_.shareableWindows)
        return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    OverviewController::Callbacks callbacks;
    callbacks.onFocusWindow = [weak](uint32_t window) {
        if (auto controller = weak.lock())
            controller->handle(IPCRequest{makeUUID(), commands::FocusWindow{window}});
    };
    callbacks.onSwitchWorkspace = [weak](const std::string& workspaceID) {
        if (auto controller = weak.lock()) controller->switchWorkspaceKeepingOverview(workspaceID);
    };
    callbacks.onNewWorkspace = [weak] {
        auto controller = weak.lock();
        if (!controller) return;
        controller->createAndSwitchToNewWorkspace();
        if (controller->overview_) controller->overview_->reload(controller->lockedState(), false);
    };
    callbacks.onDrop = [weak](uint32_t window, const OverviewDrop& drop) {
        auto controller = weak.lock();
        if (!controller) return;
        controller->runOverviewDrop(drop.commands(window, controller->lockedState()));
    };
    callbacks.onMoveWindowToNewWorkspace = [weak](uint32_t window) {
        if (auto controller = weak.lock()) controller->moveWindowToNewWorkspace(window);
    };
    auto& shareable = *services_.shareableWindows;
    InputTrace& trace = services_.trace ? *services_.trace : InputTrace::shared();
    const platform::Pid self = platform.workspace.ownPid();
    overviewController_ = OverviewController::make(
        OverviewController::Services{
            *overlays_,
            platform.displays,
            {*captureService_, platform.runtime, shareable, *services_.backdropSlots, self, trace},
            {{*captureService_, platform.runtime, shareable, self}, platform.preferences, trace}},
        std::move(callbacks));
    overviewController_->onToggleFreeze = [weak](const std::string& displayUUID, bool frozen) {
        auto controller = weak.lock();
        if (!controller) return;
        controller->handle(IPCRequest{makeUUID(), commands::PinDisplay{displayUUID, frozen}});
        if (controller->overview_) controller->overview_->reload(controller->lockedState(), false);
    };
    if (paletteLink_) {
        std::weak_ptr<PaletteDaemonLink> link = paletteLink_;
        overviewController_->makeEmptyWorkspacePalette =
            [link](const std::string& name) -> std::shared_ptr<EmbeddedPalette> {
            auto daemon = link.lock();
            if (!daemon) return nullptr;
            return std::make_shared<EmbeddedPalette>(
                EmbeddedPalette::Content::openHere, *daemon, daemon->environment(),
                "Open an app on " + name + "\u2026", OmniboxStyle::palette());
        };
    }
    overview_ = std::make_shared<OverviewControllerSurface>(overviewController_);

    menuServices_.toggleOverview = [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->overview_) return;
        // Copied under the model lock, which no Overview call holds.
        const OrvaneState state = controller->lockedState();
        if (controller->overview_->isVisible())
            controller->overview_->hide();
        else
            controller->overview_->show(state);
    };
    menuServices_.overviewIsVisible = [weak] {
        auto controller = weak.lock();
        return controller && controller->overview_ && controller->overview_->isVisible();
    };
    menuServices_.hideOverview = [weak] {
        auto controller = weak.lock();
        if (controller && controller->overview_) controller->overview_->hide();
    };
}

void OrvaneDaemonController::switchWorkspaceKeepingOverview(const std::string& workspaceID) {
    handle(IPCRequest{makeUUID(), commands::SwitchWorkspace{workspaceID}});
    // The next picture request lists the windows as they are after the switch.
    if (services_.shareableWindows) services_.shareableWindows->invalidate();
    if (overview_) overview_->reload(lockedState(), true);
}

}  // namespace orvane
