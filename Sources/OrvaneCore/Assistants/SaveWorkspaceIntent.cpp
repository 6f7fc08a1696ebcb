/*
 * Sends the save request to the daemon and turns its answer into a confirmation or a failure.
 */
#include "Assistants/SaveWorkspaceIntent.h"

#include "Assistants/ShortcutBridge.h"
#include "Protocol/OrvanePaths.h"

namespace orvane {

Result<std::string, IntentError> SaveWorkspaceIntent::perform() const {
    return perform(OrvanePaths::defaultSocketPath());
}

Result<std::string, IntentError> SaveWorkspaceIntent::perform(const std::string& socketPath) const {
    auto response =
        ShortcutBridge::send(commands::SaveWorkspace{name, true}, fallbackFailure, socketPath);
    if (!response.ok()) return Failure{response.error()};
    // Reached only after the daemon accepted the request; the name shown is the one asked for.
    return "Saved Tindra workspace '" + name + "'";
}

}  // namespace orvane
