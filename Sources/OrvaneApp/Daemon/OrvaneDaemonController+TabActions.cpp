/*
 * Builds the tab actions and hooks them up to the tab bars, the overlays and the menu. Requests
 * from the tab actions go out through the port, many of them on to the stage control, with a weak
 * lock taken per call. The three connecting methods run after start has assigned
 * parts_->tabActions, and they do nothing when headless or when the surface they need is absent.
 */
#include "Daemon/CheckpointRecovery.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Daemon/PaletteDaemonLink.h"
#include "Daemon/TabActions/TabActions.h"
#include "TabBars/TabBarOverlayManager.h"

namespace orvane {

std::shared_ptr<TabActions> OrvaneDaemonController::makeTabActions() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    TabActionsPort port;
    port.publishedState = stateReader(weak, &OrvaneDaemonController::publishedState,
                                      CheckpointRecovery::defaultState());
    port.lockedState =
        stateReader(weak, &OrvaneDaemonController::lockedState, CheckpointRecovery::defaultState());
    port.send = commandSender();
    port.hideOverviewFirst = [weak] {
        if (auto controller = weak.lock()) controller->hideOverviewFirst();
    };
    port.moveWindowToNewWorkspace = [weak](uint32_t windowID) {
        if (auto controller = weak.lock()) controller->moveWindowToNewWorkspace(windowID);
    };
    port.centre = [weak](uint32_t windowID) {
        if (auto controller = weak.lock()) controller->stageControl().centre(windowID);
    };
    port.uncenter = [weak](const std::string& displayUUID) {
        if (auto controller = weak.lock())
            controller->stageControl().uncenter(displayUUID, nullptr);
    };
    port.animateTransition = [weak](OrvaneCommand command, uint32_t moving) {
        if (auto controller = weak.lock())
            controller->stageControl().animateTransition(std::move(command), moving, nullptr);
    };
    port.putAwayFloating = [weak] {
        if (auto controller = weak.lock()) controller->stageControl().putAwayFloating();
    };
    // The pointer's display is resolved against the published state, read at the moment of the
    // call.
    port.displayUnderPointer = [weak]() -> std::optional<std::string> {
        auto controller = weak.lock();
        if (!controller) return std::nullopt;
        return controller->stageControl().displayUnderPointer(controller->publishedState());
    };
    // The picker borrows its surroundings from the palette link. Until that link exists the answer
    // is nullopt, so callers must be ready to go without a picker.
    port.pickerSurroundings = [weak]() -> std::optional<AppPicker::Surroundings> {
        auto controller = weak.lock();
        if (!controller || !controller->parts_->paletteLink) return std::nullopt;
        const PaletteEnvironment& environment = controller->parts_->paletteLink->environment();
        return AppPicker::Surroundings{
            environment.runtime,
            environment.workspace,
            environment.animator,
            environment.omnibox,
            environment.usage,
            [link = std::weak_ptr<PaletteDaemonLink>(controller->parts_->paletteLink)] {
                // The app list is fetched when asked for, through a weak link: surroundings that
                // outlive the link yield an empty list and do not extend its life.
                auto live = link.lock();
                return live ? live->installedApps() : std::vector<PaletteCatalog::App>{};
            }};
    };
    return std::make_shared<TabActions>(std::move(port), parts_->services.platform);
}

// The null test comes first because the tab bars are passed on by reference.
void OrvaneDaemonController::connectCloseGroup() {
    if (!parts_->tabBars || parts_->configuration.headless) return;
    parts_->tabActions->connectCloseGroup(*parts_->tabBars);
}

void OrvaneDaemonController::wireTabContextMenu() {
    if (!parts_->tabBars || parts_->configuration.headless) return;
    parts_->tabActions->wireContextMenu(*parts_->tabBars);
}

// Starts the pins before publishing the menu callback, so showAppPins cannot be reached through
// the menu services earlier. The settings port tests the same slot and does nothing while it is
// empty.
void OrvaneDaemonController::startAppPins() {
    if (!parts_->overlays || parts_->configuration.headless) return;
    parts_->tabActions->startAppPins(*parts_->overlays);
    parts_->menuServices.showAppPins = [part = std::weak_ptr<TabActions>(parts_->tabActions)] {
        if (auto actions = part.lock()) actions->showAppPins();
    };
}

}  // namespace orvane
