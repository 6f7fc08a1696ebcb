#include "Persistence/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Support/UUIDSource.h"

namespace orvane {

namespace {

constexpr std::string_view temporarySuffix = ".tmp";

/// Writes everything, retrying after interruptions and short writes.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace

bool AtomicFile::isTemporaryName(std::string_view name) {
    return name.size() > 1 && name.front() == '.' && name.ends_with(temporarySuffix);
}

Result<void, FileError> AtomicFile::write(const std::filesystem::path& target,
                                          std::string_view bytes) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    RandomUUIDSource names;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = folder / ("." + target.filename().string() + "." + names.next() +
                              std::string(temporarySuffix));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Failure{FileError{temporary.string(), errno}};

    auto fail = [&](int error, const std::filesystem::path& where) -> Result<void, FileError> {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return Failure{FileError{where.string(), error}};
    };
    if (!writeAll(fd, bytes)) return fail(errno, temporary);
    if (::fsync(fd) != 0) return fail(errno, temporary);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(errno, temporary);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno, target);

    // The new content is in place. Flushing the folder makes the rename itself durable; if
    // that fails the replacement has still happened, so it is not reported as a failure.
    int folderFD = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFD >= 0) {
        ::fsync(folderFD);
        ::close(folderFD);
    }
    return {};
}

}  // namespace orvane
