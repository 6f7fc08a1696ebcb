#pragma once

#include <functional>
#include <string>

#include "Model/OrvaneState.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// What the arrange and open requests reach of the daemon. The controller fills it holding
/// itself weakly: once it is gone the reads see nothing and the actions do nothing. Any
/// thread unless a member says otherwise; never with the model lock held.
struct ArrangePort {
    /// Calls `read` with the model, under the model lock; not at all once the daemon is gone.
    std::function<void(const std::function<void(const OrvaneState&)>& read)> readModel;
    /// The command to the model stage with a fresh identifier.
    std::function<IPCResponse(OrvaneCommand)> send;
    /// Reads the desktop into the model.
    std::function<void()> refreshLiveSnapshot;
    /// Whether a display shows a full-screen space now.
    std::function<bool()> fullScreenShowing;
    /// Takes the opening indicator down, on the main queue.
    std::function<void()> dismissOpening;
    /// Shows a failed new tab where voice shows its failures, on the main queue.
    std::function<void(const std::string& text)> showFailure;
};

}  // namespace orvane
