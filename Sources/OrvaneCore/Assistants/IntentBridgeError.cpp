/*
 * Picks the text for a failure by its variant alternative: the daemon's message as it came, or the
 * socket client's description.
 */
#include "Assistants/IntentBridgeError.h"

namespace orvane {

std::string description(const IntentError& error) {
    if (const auto* bridge = std::get_if<IntentBridgeError>(&error)) {
        return bridge->localizedDescription();
    }
    return UnixSocketClient::describe(std::get<UnixSocketClient::Error>(error));
}

}  // namespace orvane
