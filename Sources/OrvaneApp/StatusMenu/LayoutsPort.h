#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Model/OrvaneState.h"
#include "Overlays/ReshuffleCover.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvaneCommand.h"
#include "Reducer/Reduction.h"
#include "Support/Result.h"

namespace orvane {

class LayoutHistory;
class SavedWorkspaceStore;

/// What the layouts menus reach of the daemon. Filled holding the daemon weakly: once it is
/// gone the stores are null, `send` and the prompt answer none and the rest does nothing.
/// Main thread unless a member says otherwise.
struct LayoutsPort {
    /// Whether the daemon is gone. Any thread.
    std::function<bool()> expired;
    /// The saved layouts and the layout history; holding one keeps the daemon alive. Any
    /// thread.
    std::function<std::shared_ptr<SavedWorkspaceStore>()> savedWorkspaces;
    std::function<std::shared_ptr<LayoutHistory>()> layoutHistory;
    /// A copy taken under the model lock. Any thread.
    std::function<OrvaneState()> lockedState;
    /// The command through the whole request handler with a fresh identifier. Any thread.
    std::function<std::optional<IPCResponse>(OrvaneCommand)> send;
    /// The status menu's text prompt; none when cancelled.
    std::function<std::optional<std::string>(const std::string& title, const std::string& message,
                                             const std::string& initial)>
        promptForText;
    /// Puts the cover up for `reason`; what takes it down. Any thread.
    std::function<std::function<void()>(PreparingReason reason)> coverWhileReshuffling;

    /// What one change makes of the model: the reduction to install, or why it refuses.
    using ModelChange = std::function<Result<Reduction, std::string>(const OrvaneState& model)>;
    /// Runs `change` and installs its reduction with its effects in one hold of the model lock;
    /// the refusal's text, or the sealed model's (a pause or an access loss has begun) without
    /// asking `change`. Any thread.
    std::function<std::optional<std::string>(const ModelChange& change)> changeModel;
    /// The reconcile pass, `seconds` from now. Any thread.
    std::function<void(double seconds)> scheduleReconcile;
    /// The status item's title from the model.
    std::function<void()> updateTitle;
};

}  // namespace orvane
