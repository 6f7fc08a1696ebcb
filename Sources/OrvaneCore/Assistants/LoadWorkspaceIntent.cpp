/*
 * Sends the load request to the daemon and turns its answer into a confirmation or a failure.
 */
#include "Assistants/LoadWorkspaceIntent.h"

#include "Assistants/ShortcutBridge.h"
#include "Protocol/OrvanePaths.h"

namespace orvane {

Result<std::string, IntentError> LoadWorkspaceIntent::perform() const {
    return perform(OrvanePaths::defaultSocketPath());
}

Result<std::string, IntentError> LoadWorkspaceIntent::perform(const std::string& socketPath) const {
    auto response =
        ShortcutBridge::send(commands::LoadWorkspace{name}, fallbackFailure, socketPath);
    if (!response.ok()) return Failure{response.error()};
    // The confirmation repeats the requested name; nothing is read from the answer beyond its
    // success.
    return "Loaded Tindra workspace '" + name + "'";
}

}  // namespace orvane
