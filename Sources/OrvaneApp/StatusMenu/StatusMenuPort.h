#pragma once

#include <functional>

#include "Model/OrvaneState.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// What the status menu reaches of the daemon. The controller fills it holding itself
/// weakly, so every member answers (or does nothing) once the controller is gone. Main
/// thread unless a member says otherwise.
struct StatusMenuPort {
    /// The published copy, never waiting for the model lock; any thread.
    std::function<OrvaneState()> publishedState;
    /// A copy taken under the model lock.
    std::function<OrvaneState()> lockedState;
    /// The command through the whole request handler with a fresh identifier.
    std::function<IPCResponse(OrvaneCommand)> send;
    std::function<bool()> accessibilityTrusted;
    /// The user's pause.
    std::function<void()> pause;
    /// Shuts the daemon down and ends the main loop.
    std::function<void()> quit;
    /// Reloads a connected Overview from a fresh locked copy, not after a switch.
    std::function<void()> reloadOverview;
};

}  // namespace orvane
