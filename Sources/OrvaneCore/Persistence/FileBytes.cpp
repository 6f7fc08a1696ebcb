/*
 * Moves whole contents through a descriptor in loops, since one system call may transfer less than
 * asked.
 */
#include "Persistence/FileBytes.h"

#include <unistd.h>

#include <cerrno>

namespace orvane {

bool FileBytes::writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // If 10 bytes are asked for and 4 are written, the remaining 6 go into the next round.
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

Result<std::string, int> FileBytes::readAll(int fd, off_t expectedSize) {
    std::string bytes;
    if (expectedSize > 0) bytes.reserve(static_cast<std::size_t>(expectedSize));
    char buffer[65536];
    while (true) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return Failure{errno};
        }
        // Zero marks the end of the file, so a wrong expected size does not cut the result.
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

}  // namespace orvane
