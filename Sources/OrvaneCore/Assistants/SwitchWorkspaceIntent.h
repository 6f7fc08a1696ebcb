#pragma once

#include <string>
#include <string_view>

#include "Assistants/IntentBridgeError.h"
#include "Assistants/IntentParameter.h"
#include "Support/Result.h"

namespace orvane {

/// Shows a workspace; answers the one that became active.
struct SwitchWorkspaceIntent {
    static constexpr std::string_view title = "Switch Tindra Workspace";
    /// Running the action does not bring the application forward.
    static constexpr bool openAppWhenRun = false;
    static constexpr std::string_view fallbackFailure = "Failed to switch workspace";
    static constexpr IntentParameter targetParameter{
        "Workspace", "Workspace number or name (e.g. 1, Dev, Comms)"};
    std::string target;

    /// Asks the daemon at the default socket path; the output text, or why it failed.
    Result<std::string, IntentError> perform() const;
    Result<std::string, IntentError> perform(const std::string& socketPath) const;
};

}  // namespace orvane
