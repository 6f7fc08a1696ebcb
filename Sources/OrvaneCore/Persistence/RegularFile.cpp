#include "Persistence/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Persistence/FileBytes.h"

namespace orvane {

Result<RegularFile, FileError> RegularFile::read(const std::filesystem::path& path) {
    const std::string name = path.string();
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) {
        if (errno == ENOENT) return RegularFile{Status::missing, {}};
        return Failure{FileError{name, errno}};
    }
    if (!S_ISREG(info.st_mode)) return RegularFile{Status::notRegular, {}};

    // The item may be swapped between the look and the open: refuse links at the open, do not
    // block on a pipe put in its place, and look again at what was opened.
    int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return RegularFile{Status::missing, {}};
        if (errno == ELOOP) return RegularFile{Status::notRegular, {}};
        return Failure{FileError{name, errno}};
    }
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        return Failure{FileError{name, error}};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return RegularFile{Status::notRegular, {}};
    }
    auto bytes = FileBytes::readAll(fd, info.st_size);
    ::close(fd);
    if (!bytes) return Failure{FileError{name, bytes.error()}};
    return RegularFile{Status::read, std::move(bytes).value()};
}

}  // namespace orvane
