#pragma once

#include <string>
#include <string_view>

#include "Assistants/IntentBridgeError.h"
#include "Assistants/IntentParameter.h"
#include "Support/Result.h"

namespace orvane {

/// One line per workspace, the active one marked with "* ".
struct ListWorkspacesIntent {
    static constexpr std::string_view title = "List Tindra Workspaces";
    /// Running the action does not bring the application forward.
    static constexpr bool openAppWhenRun = false;
    static constexpr std::string_view fallbackFailure = "Failed to read Tindra state";

    /// Asks the daemon at the default socket path; the output text, or why it failed.
    Result<std::string, IntentError> perform() const;
    Result<std::string, IntentError> perform(const std::string& socketPath) const;
};

}  // namespace orvane
