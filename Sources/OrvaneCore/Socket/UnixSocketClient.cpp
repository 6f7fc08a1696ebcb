/*
 * Carries out one request over a fresh connection: `send` passes the request to `exchange`, which
 * connects, writes a line and reads the reply, and then hands the text to `decodeResponse`.
 * Failures come back as values, either socket errors or the encoder's error.
 */
#include "Socket/UnixSocketClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Codec/JSONCodec.h"
#include "Socket/UnixSocketAddress.h"

namespace orvane {

namespace {

// Owns the descriptor, so each return after its creation closes the socket.
struct ScopedFD {
    int fd;
    ~ScopedFD() { ::close(fd); }
};

}  // namespace

Result<IPCResponse, UnixSocketClient::Error> UnixSocketClient::send(const IPCRequest& request,
                                                                    const std::string& socketPath) {
    auto text = exchange(request, socketPath);
    if (!text) return Failure{std::move(text.error())};
    return decodeResponse(*text);
}

Result<std::string, UnixSocketClient::Error> UnixSocketClient::exchange(
    const IPCRequest& request, const std::string& socketPath) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Checked before ScopedFD takes over, so a negative descriptor is never closed.
    if (fd < 0) return Failure{Error{SocketError{socketErrors::SocketCreationFailed{errno}}}};
    ScopedFD closer{fd};

    auto address = UnixSocketAddress::make(socketPath);
    if (!address) return Failure{Error{SocketError{socketErrors::PathTooLong{socketPath}}}};
    int connected;
    do {
        connected = ::connect(fd, address->pointer(), UnixSocketAddress::length());
    } while (connected != 0 && errno == EINTR);
    // The error is built, errno included, before the closer's destructor runs and could change
    // errno.
    if (connected != 0)
        return Failure{Error{SocketError{socketErrors::ConnectFailed{socketPath, errno}}}};

    auto text = encodeJSON(request);
    if (!text) return Failure{Error{text.error()}};
    // The server reads until a newline, so without it the server would wait for more until its
    // deadline.
    text->push_back('\n');
    sendAll(fd, *text);

    // States run to tens of kilobytes: large reads keep the calls few.
    std::string received;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) continue;
        // A close and a read error end the loop alike, and whatever came so far, even nothing, is
        // returned as text; judging it is left to `decodeResponse`.
        if (count <= 0) break;
        received.append(buffer, static_cast<std::size_t>(count));
        // Searching just the newest chunk is enough, because a newline in an earlier one would
        // have ended the loop.
        if (std::memchr(buffer, '\n', static_cast<std::size_t>(count)) != nullptr) break;
    }
    return received;
}

Result<IPCResponse, UnixSocketClient::Error> UnixSocketClient::decodeResponse(
    std::string_view text) {
    auto response = decodeJSON<IPCResponse>(text);
    if (!response) return Failure{Error{SocketError{socketErrors::InvalidResponse{}}}};
    return std::move(*response);
}

std::string UnixSocketClient::describe(const Error& error) {
    if (const auto* socketError = std::get_if<SocketError>(&error))
        return description(*socketError);
    // Error has two alternatives, so once SocketError is ruled out this get cannot throw for
    // holding the wrong type.
    return std::get<EncodeError>(error).message;
}

}  // namespace orvane
