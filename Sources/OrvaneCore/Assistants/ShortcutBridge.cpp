/*
 * Wraps a command in a request, sends it over the socket and folds two kinds of failure into one
 * error type. Callers that get a value know the daemon reported success, but must still check for
 * the state they need.
 */
#include "Assistants/ShortcutBridge.h"

#include "Socket/UnixSocketClient.h"
#include "Support/UUIDSource.h"

namespace orvane {

Result<IPCResponse, IntentError> ShortcutBridge::send(OrvaneCommand command,
                                                      std::string_view fallback,
                                                      const std::string& socketPath) {
    IPCRequest request{makeUUID(), std::move(command)};
    auto response = UnixSocketClient::send(request, socketPath);
    // No usable answer came back: the socket client's error is kept.
    if (!response.ok()) return Failure{IntentError{response.error()}};
    // An answer came, but the daemon refused the command.
    if (!response->ok) return Failure{missing(*response, fallback)};
    return std::move(response).value();
}

IntentError ShortcutBridge::missing(const IPCResponse& response, std::string_view fallback) {
    // The fallback replaces only an absent error; an empty one is kept.
    return IntentBridgeError{response.error.value_or(std::string(fallback))};
}

std::string ShortcutBridge::workspaceLabel(std::string_view id, std::string_view name) {
    return std::string(id) + " \u00B7 " + std::string(name);
}

}  // namespace orvane
