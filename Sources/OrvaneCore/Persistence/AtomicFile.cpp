#include "Persistence/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Persistence/FileBytes.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

constexpr std::string_view temporaryPrefix = ".orvane-";
constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::size_t uuidLength = 36;

/// An uppercase UUID text as `RandomUUIDSource` makes them.
bool isUUIDText(std::string_view text) {
    if (text.size() != uuidLength) return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

int lockExclusively(int fd, bool wait) {
    while (true) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

bool AtomicFile::isTemporaryName(std::string_view name) {
    if (!name.ends_with(temporarySuffix)) return false;
    name.remove_suffix(temporarySuffix.size());
    if (name.starts_with(temporaryPrefix) && isUUIDText(name.substr(temporaryPrefix.size())))
        return true;
    // The earlier form: "." + target name + "." + UUID.
    return name.size() > uuidLength + 2 && name.front() == '.' &&
           name[name.size() - uuidLength - 1] == '.' &&
           isUUIDText(name.substr(name.size() - uuidLength));
}

Result<void, FileError> AtomicFile::write(const std::filesystem::path& target,
                                          std::string_view bytes) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    RandomUUIDSource names;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary =
            folder / (std::string(temporaryPrefix) + names.next() + std::string(temporarySuffix));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        // The lock tells a store opening meanwhile that this file is in use. A cleaner that
        // looked at the file between its creation and the lock has removed it: start again.
        struct stat info {};
        if (lockExclusively(fd, true) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return Failure{FileError{temporary.string(), errno}};

    auto fail = [&](int error, const std::filesystem::path& where) -> Result<void, FileError> {
        ::unlink(temporary.c_str());
        if (fd >= 0) ::close(fd);
        return Failure{FileError{where.string(), error}};
    };
    if (!FileBytes::writeAll(fd, bytes)) return fail(errno, temporary);
    if (::fsync(fd) != 0) return fail(errno, temporary);
    // Renamed while still open, so the lock covers the file until it has its final name.
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno, target);
    int closed = ::close(fd);
    fd = -1;
    (void)closed;  // the data was flushed above; a late close error changes nothing on disk

    // The new content is in place. Flushing the folder makes the rename itself durable; if
    // that fails the replacement has still happened, so it is not reported as a failure.
    int folderFD = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFD >= 0) {
        ::fsync(folderFD);
        ::close(folderFD);
    }
    return {};
}

int AtomicFile::removeStaleTemporaries(const std::filesystem::path& folder) {
    int folderFD = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFD < 0) return 0;
    DIR* directory = ::fdopendir(::dup(folderFD));
    if (!directory) {
        ::close(folderFD);
        return 0;
    }
    std::vector<std::string> candidates;
    while (dirent* entry = ::readdir(directory)) {
        if (isTemporaryName(entry->d_name)) candidates.emplace_back(entry->d_name);
    }
    ::closedir(directory);

    int removed = 0;
    const uid_t self = ::geteuid();
    for (const auto& name : candidates) {
        int fd = ::openat(folderFD, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        const bool ours =
            ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == self;
        // A write in progress holds the lock; one that was killed released it.
        if (ours && lockExclusively(fd, false) == 0 &&
            ::fstatat(folderFD, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            ::unlinkat(folderFD, name.c_str(), 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::close(folderFD);
    return removed;
}

}  // namespace orvane
