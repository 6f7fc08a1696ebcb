/*
 * Ties the daemon controller to its status menu: it builds the port of callbacks through which the
 * menu reads state, sends commands, pauses and quits, then shows that menu with its layouts
 * submenu. The callbacks written here hold the controller weakly and lock it on each call, so the
 * menu, which the controller holds in its parts, does not keep the controller alive in return. The
 * methods at the end mostly forward to that menu without a null test, so it must be set before
 * they run.
 */
#include "AppServices.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Daemon/OverviewSurface.h"
#include "Daemon/StatusMenuPorts.h"
#include "Dialogs.h"
#include "LayoutPreview/LayoutHistoryPreviewView.h"
#include "StatusMenu/LayoutsMenu.h"
#include "StatusMenu/StatusMenuController.h"
#include "Support/UUIDSource.h"
#include "TabBars/OverlayServices.h"
#include "Windows/WindowSystem.h"

namespace orvane {

namespace {

/// What the layout history's submenu shows its confirmation with: the main screen and, with
/// our own panels, the diagrams.
LayoutHistoryMenu::Services historyMenuServices(platform::Platform& platform,
                                                const std::shared_ptr<OverlayServices>& overlays) {
    // The lambda below keeps this reference, so the display server must outlive the returned
    // services.
    platform::DisplayServer& displays = platform.displays;
    LayoutHistoryMenu::Services services{platform.runtime, platform.ui, {}, {}};
    services.visibleScreen = [&displays]() -> std::optional<LayoutMenuText::Size> {
        // The screens are read on each call, so a changed display is picked up. With none
        // connected the result is empty, which also keeps screens[0] from being read out of range.
        const auto screens = displays.screens();
        if (screens.empty()) return std::nullopt;
        return LayoutMenuText::Size{screens[0].visibleFrame.width, screens[0].visibleFrame.height};
    };
    // Without overlays the accessory callback stays unset, and the history confirmation has no
    // diagrams.
    if (overlays) {
        // The services live as long as the process; the view is the alert's while it shows.
        OverlayServices* toolkit = overlays.get();
        services.accessory = [toolkit](const std::vector<LayoutHistoryPreview::Row>& rows,
                                       LayoutMenuText::Size size) {
            auto accessory = std::make_shared<ui::ViewAccessory>();
            accessory->width = size.width;
            accessory->height = size.height;
            // The view fills the accessory exactly: a size of 400 by 300 gives an accessory of 400
            // by 300 and a view rect of 0, 0, 400, 300. The text service is dereferenced here, so
            // it must be set by the time the callback runs.
            accessory->view = std::make_shared<ui::LayoutHistoryPreviewView>(
                rows,
                ui::DeclarativeHost::Services{toolkit->runtime, toolkit->theme, *toolkit->text,
                                              nullptr},
                ui::ViewRect{0, 0, size.width, size.height});
            return std::shared_ptr<platform::AlertAccessory>(std::move(accessory));
        };
    }
    return services;
}

}  // namespace

std::function<IPCResponse(OrvaneCommand)> OrvaneDaemonController::commandSender() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // Each command gets a fresh request ID.
    return [weak](OrvaneCommand command) {
        IPCRequest request{makeUUID(), std::move(command)};
        auto controller = weak.lock();
        // Once the controller is gone, the overload that takes the weak pointer supplies the
        // answer, so the sender gets a response either way.
        return controller ? controller->handle(request) : handle(weak, request);
    };
}

std::shared_ptr<StatusMenuController> OrvaneDaemonController::makeStatusMenu() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    StatusMenuPort port;
    port.publishedState = stateReader(weak, &OrvaneDaemonController::publishedState, OrvaneState{});
    port.lockedState = stateReader(weak, &OrvaneDaemonController::lockedState, OrvaneState{});
    port.send = commandSender();
    // A controller that is gone counts as not trusted.
    port.accessibilityTrusted = [weak] {
        auto controller = weak.lock();
        return controller && controller->parts_->services.windowSystem->isAccessibilityTrusted();
    };
    port.pause = [weak] {
        if (auto controller = weak.lock()) controller->pauseManagement();
    };
    port.quit = [weak] {
        auto controller = weak.lock();
        if (!controller) return;
        // Shutdown comes before the main loop is stopped, and the locked pointer keeps the
        // controller alive through both calls.
        controller->shutdown();
        controller->parts_->services.platform.runtime.stopMainLoop();
    };
    port.reloadOverview = [weak] {
        auto controller = weak.lock();
        // The overview may not exist, in which case there is nothing to reload.
        if (controller && controller->parts_->overview)
            controller->parts_->overview->reload(controller->lockedState(), false);
    };
    return std::make_shared<StatusMenuController>(std::move(port), parts_->services.platform,
                                                  parts_->appServices, parts_->menuServices);
}

void OrvaneDaemonController::setupMenuBar() {
    if (parts_->configuration.headless) return;
    connectSettings();
    // One port serves both the layouts menu and its history submenu.
    const LayoutsPort layouts = makeLayoutsPort(weak_from_this());
    parts_->statusMenu->show(std::make_shared<LayoutsMenu>(
        layouts, parts_->services.platform.runtime, parts_->services.platform.ui,
        std::make_shared<LayoutHistoryMenu>(
            layouts, historyMenuServices(parts_->services.platform, parts_->overlays))));
}

void OrvaneDaemonController::postMenuTitleUpdate() {
    if (parts_->configuration.headless) return;
    // The update goes through onMain instead of touching the menu on the calling thread.
    onMain([](OrvaneDaemonController& controller) { controller.updateMenuBarTitle(); });
}

// Works from the given state alone, so it needs no menu to exist, unlike its neighbours.
std::string OrvaneDaemonController::menuBarTitle(const OrvaneState& state) {
    return StatusMenuController::menuBarTitle(state);
}

const std::shared_ptr<platform::Menu>& OrvaneDaemonController::statusMenu() const {
    return parts_->statusMenu->menu();
}

void OrvaneDaemonController::updateMenuBarTitle() {
    parts_->statusMenu->updateTitle();
}

void OrvaneDaemonController::createAndSwitchToNewWorkspace() {
    parts_->statusMenu->createAndSwitchToNewWorkspace();
}

void OrvaneDaemonController::moveWindowToNewWorkspace(uint32_t windowID) {
    parts_->statusMenu->moveWindowToNewWorkspace(windowID);
}

std::optional<std::string> OrvaneDaemonController::promptForText(const std::string& title,
                                                                 const std::string& message,
                                                                 const std::string& initial) {
    return parts_->statusMenu->promptForText(title, message, initial);
}

void OrvaneDaemonController::toggleOverview() {
    parts_->statusMenu->toggleOverview();
}

void OrvaneDaemonController::hideOverviewFirst() {
    parts_->statusMenu->hideOverviewFirst();
}

void OrvaneDaemonController::showVoiceWords() {
    parts_->statusMenu->showVoiceWords();
}

}  // namespace orvane
