/*
 * Builds the checked address that both socket ends use, and sends whole buffers over a connected
 * socket.
 */
#include "Socket/UnixSocketAddress.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace orvane {

std::optional<UnixSocketAddress> UnixSocketAddress::make(const std::string& path) {
    static_assert(sizeof(sockaddr_un::sun_path) > maxPathBytes);
    // A zero byte would end the path early and name a different file. The longest path, 103 bytes,
    // leaves index 103 for the terminator.
    if (path.size() > maxPathBytes || path.find('\0') != std::string::npos) return std::nullopt;
    UnixSocketAddress result;
    result.address.sun_family = AF_UNIX;
    std::memcpy(result.address.sun_path, path.data(), path.size());
    result.address.sun_path[path.size()] = '\0';
    return result;
}

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // A signal interrupted the call before anything was sent, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace orvane
