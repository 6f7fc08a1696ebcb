#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "Protocol/OrvanePaths.h"
#include "Socket/UnixSocketAddress.h"
#include "Socket/UnixSocketClient.h"

namespace orvane::testing {

/// A fresh directory under /tmp (short, so socket paths inside it stay within the address's
/// limit), removed with everything in it at the end. Not `TemporaryDirectory`: that name is
/// the shared fixture's, and two inline classes of one name break the one-definition rule.
class SocketDirectory {
  public:
    SocketDirectory() {
        char pattern[] = "/tmp/orvane-sock-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~SocketDirectory() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

/// A handler that answers every request with success.
inline IPCResponse pong(const IPCRequest& request) {
    IPCResponse response;
    response.id = request.id;
    response.ok = true;
    response.version = OrvanePaths::appVersion();
    return response;
}

/// Whether a ping sent to the socket at `path` is answered.
inline bool pings(const std::string& path) {
    auto response = UnixSocketClient::send(IPCRequest{"p", commands::Ping{}}, path);
    return response.ok() && response->ok && response->id == "p";
}

/// Polls until the condition holds or five seconds have passed.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// A connected raw socket; -1 when the connection failed.
inline int connectRaw(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = UnixSocketAddress::make(path);
    if (!address || ::connect(fd, address->pointer(), UnixSocketAddress::length()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Everything the peer sends until it closes, waiting at most five seconds.
inline std::string readToEnd(int fd) {
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string received;
    char buffer[4096];
    for (ssize_t count; (count = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(count));
    }
    return received;
}

/// A socket file nobody listens on, as a crashed daemon leaves it.
inline void makeDeadSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    auto address = UnixSocketAddress::make(path);
    ::bind(fd, address->pointer(), UnixSocketAddress::length());
    ::close(fd);
}

/// A listening socket of "another process"; the descriptor to close.
inline int makeLiveSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    auto address = UnixSocketAddress::make(path);
    ::bind(fd, address->pointer(), UnixSocketAddress::length());
    ::listen(fd, 4);
    return fd;
}

inline std::optional<ino_t> inodeAt(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info.st_ino;
}

}  // namespace orvane::testing
