#pragma once

#include <string>
#include <string_view>

#include "Assistants/IntentBridgeError.h"
#include "Assistants/IntentParameter.h"
#include "Support/Result.h"

namespace orvane {

/// Saves the current layout under a name; loading it later launches missing apps.
struct SaveWorkspaceIntent {
    static constexpr std::string_view title = "Save Tindra Workspace";
    /// Running the action does not bring the application forward.
    static constexpr bool openAppWhenRun = false;
    static constexpr std::string_view fallbackFailure = "Failed to save workspace";
    static constexpr IntentParameter nameParameter{"Snapshot Name",
                                                   "Name to save this workspace layout under"};
    std::string name;

    /// Asks the daemon at the default socket path; the output text, or why it failed.
    Result<std::string, IntentError> perform() const;
    Result<std::string, IntentError> perform(const std::string& socketPath) const;
};

}  // namespace orvane
