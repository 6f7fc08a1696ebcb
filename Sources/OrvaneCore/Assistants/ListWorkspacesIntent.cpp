/*
 * Fetches the daemon's state and writes its workspaces as lines of text in the order the state
 * holds them. Failures of the request pass through unchanged.
 */
#include "Assistants/ListWorkspacesIntent.h"

#include "Assistants/ShortcutBridge.h"
#include "Protocol/OrvanePaths.h"

namespace orvane {

Result<std::string, IntentError> ListWorkspacesIntent::perform() const {
    return perform(OrvanePaths::defaultSocketPath());
}

Result<std::string, IntentError> ListWorkspacesIntent::perform(
    const std::string& socketPath) const {
    auto response = ShortcutBridge::send(commands::GetState{}, fallbackFailure, socketPath);
    if (!response.ok()) return Failure{response.error()};
    if (!response->state) return Failure{ShortcutBridge::missing(*response, fallbackFailure)};
    const OrvaneState& state = *response->state;
    std::string text;
    for (const Workspace& workspace : state.workspaces) {
        // The break goes before each line but the first, so the text has no trailing newline;
        // without workspaces it is empty.
        if (!text.empty()) text += '\n';
        // Both prefixes are two characters wide, which keeps the labels aligned.
        text += workspace.id == state.activeWorkspaceID ? "* " : "  ";
        text += ShortcutBridge::workspaceLabel(workspace.id, workspace.name);
    }
    return text;
}

}  // namespace orvane
