#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Model/OrvaneState.h"
#include "Palette/AppPicker.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// What the tab menu's actions reach of the daemon. The controller fills it holding itself
/// weakly: once it is gone the reads answer the default model and the actions do nothing.
/// Main thread unless a member says otherwise.
struct TabActionsPort {
    /// The published copy, never waiting for the model lock; any thread.
    std::function<OrvaneState()> publishedState;
    /// A copy taken under the model lock.
    std::function<OrvaneState()> lockedState;
    /// The command through the whole request handler with a fresh identifier.
    std::function<IPCResponse(OrvaneCommand)> send;
    /// Hides a shown Overview before one of the program's windows comes up.
    std::function<void()> hideOverviewFirst;
    /// Creates "Workspace N" and moves the window there, without a switch.
    std::function<void(uint32_t windowID)> moveWindowToNewWorkspace;
    /// The centre stage: the window put on it; the display's stage put back, animated.
    std::function<void(uint32_t windowID)> centre;
    std::function<void(const std::string& displayUUID)> uncenter;
    /// The command applied behind a flight of the moving window's picture.
    std::function<void(OrvaneCommand command, uint32_t moving)> animateTransition;
    std::function<void()> putAwayFloating;
    /// The display of the published model under the pointer.
    std::function<std::optional<std::string>()> displayUnderPointer;
    /// The palette's search surroundings for the App Pins picker; none before the palette
    /// was made.
    std::function<std::optional<AppPicker::Surroundings>()> pickerSurroundings;
};

}  // namespace orvane
