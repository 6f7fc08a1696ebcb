#pragma once

#include <string>
#include <variant>

#include "Codec/DecodeError.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"
#include "Socket/SocketError.h"
#include "Support/Result.h"

namespace orvane {

/// The client end of the daemon's socket: one request, one response per connection. It sets
/// no time-outs: it waits as long as the daemon's handler takes.
struct UnixSocketClient {
    /// A socket failure, or the encoder's own failure when the request cannot be written.
    using Error = std::variant<SocketError, EncodeError>;

    static Result<IPCResponse, Error> send(const IPCRequest& request,
                                           const std::string& socketPath);

    static std::string describe(const Error& error);
};

}  // namespace orvane
