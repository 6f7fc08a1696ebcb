/*
 * Gives the settings bridge its way into the daemon and gives the menu its way to the settings.
 * The lambdas in the port look up the controller and its parts when called, not when the port is
 * built, so the bridge can be made before the stage control and voice parts exist. connectSettings
 * needs parts_->settings to be assigned already, because it dereferences it.
 */
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Daemon/TabActions/TabActions.h"
#include "Windows/WindowSystem.h"

namespace orvane {

std::shared_ptr<SettingsBridge> OrvaneDaemonController::makeSettingsBridge() {
    // The bridge ends up in parts_->settings, so a strong capture in its port could make the
    // controller keep itself alive.
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    SettingsBridgePort port;
    port.publishedState = stateReader(weak, &OrvaneDaemonController::publishedState, OrvaneState{});
    port.send = commandSender();
    port.accessibilityTrusted = [weak] {
        auto controller = weak.lock();
        return controller && controller->parts_->services.windowSystem->isAccessibilityTrusted();
    };
    // The strong reference ends when the lambda returns, so the raw pointer does not keep the part
    // alive. Callers must test for null and fetch it again rather than store it.
    port.overlays = [weak]() -> OverlayServices* {
        auto controller = weak.lock();
        return controller ? controller->parts_->overlays.get() : nullptr;
    };
    port.hotkeys = [weak]() -> HotkeyManager* {
        auto controller = weak.lock();
        return controller ? controller->parts_->hotkeys.get() : nullptr;
    };
    port.voiceController = [weak]() -> VoiceController* {
        auto controller = weak.lock();
        return controller ? controller->parts_->voiceController.get() : nullptr;
    };
    port.appPins = [weak]() -> AppPinsWindowController* {
        auto controller = weak.lock();
        return controller ? controller->tabActions().appPins() : nullptr;
    };
    port.systemGestures = [weak]() -> SystemGestureSettings* {
        auto controller = weak.lock();
        return controller ? controller->parts_->systemGestures.get() : nullptr;
    };
    port.hideOverviewFirst = [weak] {
        if (auto controller = weak.lock()) controller->hideOverviewFirst();
    };
    // The slot stays empty until startAppPins fills it, which does not happen when headless, so it
    // is tested before the call.
    port.showAppPins = [weak] {
        auto controller = weak.lock();
        if (controller && controller->parts_->menuServices.showAppPins)
            controller->parts_->menuServices.showAppPins();
    };
    port.showVoiceWords = [weak] {
        if (auto controller = weak.lock()) controller->showVoiceWords();
    };
    port.actingWindowID = [weak](const std::string& bundleID) -> std::optional<uint32_t> {
        auto controller = weak.lock();
        if (!controller) return std::nullopt;
        return controller->stageControl().actingWindowID(bundleID);
    };
    port.animateTransition = [weak](OrvaneCommand command, uint32_t moving) {
        if (auto controller = weak.lock())
            controller->stageControl().animateTransition(std::move(command), moving, nullptr);
    };
    return std::make_shared<SettingsBridge>(std::move(port), parts_->services.platform,
                                            parts_->appServices);
}

void OrvaneDaemonController::connectSettings() {
    // parts_ holds both this callback and the bridge; the weak capture leaves parts_->settings as
    // the owner.
    parts_->menuServices.showSettings = [bridge = std::weak_ptr<SettingsBridge>(parts_->settings)](
                                            std::optional<std::string> section) {
        if (auto settings = bridge.lock())
            settings->show(section ? settingsSection(*section) : std::nullopt);
    };
    parts_->settings->connect();
}

}  // namespace orvane
