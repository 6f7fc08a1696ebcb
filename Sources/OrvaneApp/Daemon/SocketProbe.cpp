/*
 * Makes one throwaway connection to the Unix socket path and reports whether it was accepted;
 * nothing is sent, and the descriptor is closed either way.
 */
#include "Daemon/SocketProbe.h"

#include <sys/socket.h>
#include <unistd.h>

#include "Socket/UnixSocketAddress.h"

namespace orvane {

bool socketAnswers(const std::string& socketPath) {
    auto address = UnixSocketAddress::make(socketPath);
    if (!address) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = ::connect(fd, address->pointer(), UnixSocketAddress::length()) == 0;
    ::close(fd);
    return answered;
}

}  // namespace orvane
