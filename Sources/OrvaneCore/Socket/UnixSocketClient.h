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
    /// The same exchange, the response's text as it came (its line, without reading it).
    static Result<std::string, Error> exchange(const IPCRequest& request,
                                               const std::string& socketPath);
    /// Reads a response's text as `send` does: an unreadable one is `InvalidResponse`.
    static Result<IPCResponse, Error> decodeResponse(std::string_view text);

    static std::string describe(const Error& error);
};

}  // namespace orvane
