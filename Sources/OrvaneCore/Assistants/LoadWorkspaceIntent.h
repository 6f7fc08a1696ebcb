#pragma once

#include <string>
#include <string_view>

#include "Assistants/IntentBridgeError.h"
#include "Assistants/IntentParameter.h"
#include "Support/Result.h"

namespace orvane {

/// Restores a saved layout by name.
struct LoadWorkspaceIntent {
    static constexpr std::string_view title = "Load Tindra Workspace";
    /// Running the action does not bring the application forward.
    static constexpr bool openAppWhenRun = false;
    static constexpr std::string_view fallbackFailure = "Failed to load workspace";
    static constexpr IntentParameter nameParameter{"Snapshot Name",
                                                   "Name of the saved workspace to restore"};
    std::string name;

    /// Asks the daemon at the default socket path; the output text, or why it failed.
    Result<std::string, IntentError> perform() const;
    Result<std::string, IntentError> perform(const std::string& socketPath) const;
};

}  // namespace orvane
