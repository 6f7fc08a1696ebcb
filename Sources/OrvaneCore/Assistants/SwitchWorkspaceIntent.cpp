/*
 * Asks the daemon to switch workspace and names the one the answer's state shows as active,
 * falling back to the requested text.
 */
#include "Assistants/SwitchWorkspaceIntent.h"

#include "Assistants/ShortcutBridge.h"
#include "Protocol/OrvanePaths.h"

namespace orvane {

Result<std::string, IntentError> SwitchWorkspaceIntent::perform() const {
    return perform(OrvanePaths::defaultSocketPath());
}

Result<std::string, IntentError> SwitchWorkspaceIntent::perform(
    const std::string& socketPath) const {
    auto response =
        ShortcutBridge::send(commands::SwitchWorkspace{target}, fallbackFailure, socketPath);
    if (!response.ok()) return Failure{response.error()};
    // The target may be a number or a name, so the active workspace's own ID and name are looked
    // up for the label.
    if (const auto& state = response->state) {
        for (const Workspace& workspace : state->workspaces) {
            if (workspace.id == state->activeWorkspaceID) {
                return "Switched to " +
                       ShortcutBridge::workspaceLabel(workspace.id, workspace.name);
            }
        }
    }
    // Without a state or a matching workspace the target fills both halves, as in "Dev · Dev".
    return "Switched to " + ShortcutBridge::workspaceLabel(target, target);
}

}  // namespace orvane
