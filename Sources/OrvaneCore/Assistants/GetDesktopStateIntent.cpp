/*
 * Asks the daemon for its state and sums it up in one line: active workspace ID, displays with
 * their names, and window count. A transport error or a refusal is passed on unchanged.
 */
#include "Assistants/GetDesktopStateIntent.h"

#include "Assistants/ShortcutBridge.h"
#include "Protocol/OrvanePaths.h"

namespace orvane {

Result<std::string, IntentError> GetDesktopStateIntent::perform() const {
    return perform(OrvanePaths::defaultSocketPath());
}

Result<std::string, IntentError> GetDesktopStateIntent::perform(
    const std::string& socketPath) const {
    auto response = ShortcutBridge::send(commands::GetState{}, fallbackFailure, socketPath);
    if (!response.ok()) return Failure{response.error()};
    // An answer can succeed and still carry no state, which is reported as a failure before the
    // state is dereferenced.
    if (!response->state) return Failure{ShortcutBridge::missing(*response, fallbackFailure)};
    const OrvaneState& state = *response->state;
    std::string names;
    for (const DisplayInfo& display : state.displays) {
        if (!names.empty()) names += ", ";
        names += display.name;
    }
    // Two displays A and B and five windows end as "2 display(s) (A, B)" and "5 window(s)".
    return "Workspace " + state.activeWorkspaceID + " \u00B7 " +
           std::to_string(state.displays.size()) + " display(s) (" + names + ") \u00B7 " +
           std::to_string(state.windows.size()) + " window(s)";
}

}  // namespace orvane
