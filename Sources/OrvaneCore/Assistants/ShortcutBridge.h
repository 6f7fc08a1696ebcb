#pragma once

#include <string>
#include <string_view>

#include "Assistants/IntentBridgeError.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvaneCommand.h"
#include "Support/Result.h"

namespace orvane {

/// The road every Shortcuts action takes: one request over the daemon's socket, like any
/// outside client, so the daemon decides and refuses exactly as it does for the others.
/// Blocks until the daemon answers (the socket client has no time-out); nothing is retried.
struct ShortcutBridge {
    /// Sends `command` under a fresh random id. A failed answer becomes an
    /// `IntentBridgeError` with the answer's error text, or `fallback` when it has none.
    static Result<IPCResponse, IntentError> send(OrvaneCommand command, std::string_view fallback,
                                                 const std::string& socketPath);
    /// The failure of an answer that lacks what the action needs (its state).
    static IntentError missing(const IPCResponse& response, std::string_view fallback);

    /// "<id> · <name>": how a workspace is named to the user.
    static std::string workspaceLabel(std::string_view id, std::string_view name);
};

}  // namespace orvane
