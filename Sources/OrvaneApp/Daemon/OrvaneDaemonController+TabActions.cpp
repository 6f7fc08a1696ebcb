#include "Daemon/CheckpointRecovery.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/PaletteDaemonLink.h"
#include "Daemon/TabActions/TabActions.h"
#include "TabBars/TabBarOverlayManager.h"

namespace orvane {

std::shared_ptr<TabActions> OrvaneDaemonController::makeTabActions() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    TabActionsPort port;
    port.publishedState = [weak] {
        auto controller = weak.lock();
        return controller ? controller->publishedState() : CheckpointRecovery::defaultState();
    };
    port.lockedState = [weak] {
        auto controller = weak.lock();
        return controller ? controller->lockedState() : CheckpointRecovery::defaultState();
    };
    port.send = commandSender();
    port.hideOverviewFirst = [weak] {
        if (auto controller = weak.lock()) controller->hideOverviewFirst();
    };
    port.moveWindowToNewWorkspace = [weak](uint32_t windowID) {
        if (auto controller = weak.lock()) controller->moveWindowToNewWorkspace(windowID);
    };
    port.centre = [weak](uint32_t windowID) {
        if (auto controller = weak.lock()) controller->centre(windowID);
    };
    port.uncenter = [weak](const std::string& displayUUID) {
        if (auto controller = weak.lock()) controller->uncenter(displayUUID, nullptr);
    };
    port.animateTransition = [weak](OrvaneCommand command, uint32_t moving) {
        if (auto controller = weak.lock())
            controller->animateTransition(std::move(command), moving, nullptr);
    };
    port.putAwayFloating = [weak] {
        if (auto controller = weak.lock()) controller->putAwayFloating();
    };
    port.displayUnderPointer = [weak]() -> std::optional<std::string> {
        auto controller = weak.lock();
        if (!controller) return std::nullopt;
        return controller->displayUnderPointer(controller->publishedState());
    };
    port.pickerSurroundings = [weak]() -> std::optional<AppPicker::Surroundings> {
        auto controller = weak.lock();
        if (!controller || !controller->paletteLink_) return std::nullopt;
        const PaletteEnvironment& environment = controller->paletteLink_->environment();
        return AppPicker::Surroundings{
            environment.runtime,
            environment.workspace,
            environment.animator,
            environment.omnibox,
            environment.usage,
            [link = std::weak_ptr<PaletteDaemonLink>(controller->paletteLink_)] {
                auto live = link.lock();
                return live ? live->installedApps() : std::vector<PaletteCatalog::App>{};
            }};
    };
    return std::make_shared<TabActions>(std::move(port), services_.platform);
}

void OrvaneDaemonController::connectCloseGroup() {
    if (!tabBars_ || configuration_.headless) return;
    tabActions_->connectCloseGroup(*tabBars_);
}

void OrvaneDaemonController::wireTabContextMenu() {
    if (!tabBars_ || configuration_.headless) return;
    tabActions_->wireContextMenu(*tabBars_);
}

void OrvaneDaemonController::startAppPins() {
    if (!overlays_ || configuration_.headless) return;
    tabActions_->startAppPins(*overlays_);
    menuServices_.showAppPins = [part = std::weak_ptr<TabActions>(tabActions_)] {
        if (auto actions = part.lock()) actions->showAppPins();
    };
}

AppPinsWindowController* OrvaneDaemonController::appPins() const {
    return tabActions_->appPins();
}

void OrvaneDaemonController::confirmCloseGroup(const std::string& paneID) {
    tabActions_->confirmCloseGroup(paneID);
}

}  // namespace orvane
