#pragma once

#include <string>
#include <variant>

#include "Socket/UnixSocketClient.h"

namespace orvane {

/// The daemon answered a Shortcuts action with a failure; Shortcuts shows `message` as it is.
struct IntentBridgeError {
    std::string message;

    const std::string& localizedDescription() const { return message; }
    bool operator==(const IntentBridgeError&) const = default;
};

/// Why a Shortcuts action failed: the socket client's own error, or the daemon's answer.
using IntentError = std::variant<UnixSocketClient::Error, IntentBridgeError>;

/// The text Shortcuts shows for a failure.
std::string description(const IntentError& error);

}  // namespace orvane
