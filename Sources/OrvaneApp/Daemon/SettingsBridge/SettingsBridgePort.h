#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Model/OrvaneState.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {

class AppPinsWindowController;
class HotkeyManager;
class OverlayServices;
class SystemGestureSettings;
class VoiceController;

/// What the settings bridge reaches of the daemon. The controller fills it holding itself
/// weakly: once it is gone the reads answer nothing (null, the empty model, untrusted) and
/// the actions do nothing. The services answered are the controller's and may appear during
/// the start-up, so each is asked afresh. Main thread unless a member says otherwise.
struct SettingsBridgePort {
    /// The published copy, never waiting for the model lock; any thread.
    std::function<OrvaneState()> publishedState;
    /// The command through the whole request handler with a fresh identifier.
    std::function<IPCResponse(OrvaneCommand)> send;
    std::function<bool()> accessibilityTrusted;
    /// What our own panels are made with; null: no settings window.
    std::function<OverlayServices*()> overlays;
    /// The global shortcuts' tap, the spoken sessions' controller, the App Pins window and
    /// the gesture takeover; each null when this run has none.
    std::function<HotkeyManager*()> hotkeys;
    std::function<VoiceController*()> voiceController;
    std::function<AppPinsWindowController*()> appPins;
    std::function<SystemGestureSettings*()> systemGestures;
    /// Hides a shown Overview before one of the program's windows comes up.
    std::function<void()> hideOverviewFirst;
    /// The App Pins and Voice Words windows, as the status menu shows them.
    std::function<void()> showAppPins;
    std::function<void()> showVoiceWords;
    /// The application's lowest-numbered window shown in a floating container.
    std::function<std::optional<uint32_t>(const std::string& bundleID)> actingWindowID;
    /// The command applied behind a flight of the moving window's picture.
    std::function<void(OrvaneCommand command, uint32_t moving)> animateTransition;
};

}  // namespace orvane
