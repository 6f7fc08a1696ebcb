/*
 * Defines the errors as small comparable structs joined in one variant, which the client and
 * server return and `description` turns into text. Equality covers the stored errno or path as
 * well as the kind.
 */
#pragma once

// Every failure of the local socket's two ends, each with a fixed message.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

namespace socketErrors {

struct SocketCreationFailed {
    int32_t errorNumber = 0;
    static constexpr std::string_view caseName = "socketCreationFailed";
    bool operator==(const SocketCreationFailed&) const = default;
};
// Also reported for a path holding a zero byte, since UnixSocketAddress::make refuses both cases
// with the same empty result.
struct PathTooLong {
    std::string path;
    static constexpr std::string_view caseName = "pathTooLong";
    bool operator==(const PathTooLong&) const = default;
};
// The server also uses this with EADDRINUSE, without calling bind(), when the path is already
// taken; its rebind compares against exactly that value to decide not to retry.
struct BindFailed {
    int32_t errorNumber = 0;
    static constexpr std::string_view caseName = "bindFailed";
    bool operator==(const BindFailed&) const = default;
};
struct ListenFailed {
    int32_t errorNumber = 0;
    static constexpr std::string_view caseName = "listenFailed";
    bool operator==(const ListenFailed&) const = default;
};
struct ConnectFailed {
    std::string path;
    int32_t errorNumber = 0;
    static constexpr std::string_view caseName = "connectFailed";
    bool operator==(const ConnectFailed&) const = default;
};
// Carries no detail: the decoder's own error is dropped.
struct InvalidResponse {
    static constexpr std::string_view caseName = "invalidResponse";
    bool operator==(const InvalidResponse&) const = default;
};

}  // namespace socketErrors

using SocketError = std::variant<socketErrors::SocketCreationFailed, socketErrors::PathTooLong,
                                 socketErrors::BindFailed, socketErrors::ListenFailed,
                                 socketErrors::ConnectFailed, socketErrors::InvalidResponse>;

static_assert(std::variant_size_v<SocketError> == 6, "there are 6 socket errors");

std::string description(const SocketError& error);

}  // namespace orvane
