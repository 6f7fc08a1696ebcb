#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Windows/WindowSystem.h"

namespace orvane {

std::shared_ptr<SettingsBridge> OrvaneDaemonController::makeSettingsBridge() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    SettingsBridgePort port;
    port.publishedState = [weak] {
        auto controller = weak.lock();
        return controller ? controller->publishedState() : OrvaneState{};
    };
    port.send = commandSender();
    port.accessibilityTrusted = [weak] {
        auto controller = weak.lock();
        return controller && controller->services_.windowSystem->isAccessibilityTrusted();
    };
    port.overlays = [weak]() -> OverlayServices* {
        auto controller = weak.lock();
        return controller ? controller->overlays_.get() : nullptr;
    };
    port.hotkeys = [weak]() -> HotkeyManager* {
        auto controller = weak.lock();
        return controller ? controller->hotkeys_.get() : nullptr;
    };
    port.voiceController = [weak]() -> VoiceController* {
        auto controller = weak.lock();
        return controller ? controller->voiceController_.get() : nullptr;
    };
    port.appPins = [weak]() -> AppPinsWindowController* {
        auto controller = weak.lock();
        return controller ? controller->appPins() : nullptr;
    };
    port.systemGestures = [weak]() -> SystemGestureSettings* {
        auto controller = weak.lock();
        return controller ? controller->systemGestures_.get() : nullptr;
    };
    port.hideOverviewFirst = [weak] {
        if (auto controller = weak.lock()) controller->hideOverviewFirst();
    };
    port.showAppPins = [weak] {
        auto controller = weak.lock();
        if (controller && controller->menuServices_.showAppPins)
            controller->menuServices_.showAppPins();
    };
    port.showVoiceWords = [weak] {
        if (auto controller = weak.lock()) controller->showVoiceWords();
    };
    port.actingWindowID = [weak](const std::string& bundleID) -> std::optional<uint32_t> {
        auto controller = weak.lock();
        if (!controller) return std::nullopt;
        return controller->actingWindowID(bundleID);
    };
    port.animateTransition = [weak](OrvaneCommand command, uint32_t moving) {
        if (auto controller = weak.lock())
            controller->animateTransition(std::move(command), moving, nullptr);
    };
    return std::make_shared<SettingsBridge>(std::move(port), services_.platform, appServices_);
}

void OrvaneDaemonController::connectSettings() {
    menuServices_.showSettings =
        [bridge = std::weak_ptr<SettingsBridge>(settings_)](std::optional<std::string> section) {
            if (auto settings = bridge.lock())
                settings->show(section ? settingsSection(*section) : std::nullopt);
        };
    settings_->connect();
}

void OrvaneDaemonController::showSettings(std::optional<SettingsSection> section) {
    settings_->show(section);
}

SettingsPanel* OrvaneDaemonController::settingsPanel() const {
    return settings_->panel();
}

SettingsSnapshot OrvaneDaemonController::settingsSnapshot() {
    return settings_->settingsSnapshot();
}

void OrvaneDaemonController::settingsSetDisplayTiled(const std::string& displayUUID, bool tiled) {
    settings_->settingsSetDisplayTiled(displayUUID, tiled);
}

void OrvaneDaemonController::settingsSetDisplayPinned(const std::string& displayUUID, bool pinned) {
    settings_->settingsSetDisplayPinned(displayUUID, pinned);
}

}  // namespace orvane
