#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

/// The address of a local socket path. Paths of 104 bytes or more are refused on both
/// ends, whatever room the platform's address has, so that every end agrees on the limit.
struct UnixSocketAddress {
    static constexpr std::size_t maxPathBytes = 103;

    sockaddr_un address{};

    /// Absent when the path is too long (or holds a zero byte, which no path can).
    static std::optional<UnixSocketAddress> make(const std::string& path);

    const sockaddr* pointer() const { return reinterpret_cast<const sockaddr*>(&address); }
    static constexpr socklen_t length() { return sizeof(sockaddr_un); }
};

/// Writes all of `bytes`, continuing after partial writes; stops at the first write that
/// fails or writes nothing. Never raises SIGPIPE.
bool sendAll(int fd, std::string_view bytes);

}  // namespace orvane
