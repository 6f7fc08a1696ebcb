/*
 * Reads, creates, renames and removes files relative to one open folder descriptor. open obtains
 * the descriptor, the object owns it until destruction or a move, and the stored path serves only
 * for error texts. examine reads a file after checking it both before and after opening;
 * writeAtomically builds on createFile, which has the bytes on disk before the rename makes them
 * visible under the final name.
 */
#include "Assistants/AssistantFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "Persistence/FileBytes.h"
#include "Support/UUIDSource.h"

namespace orvane {

Result<AssistantFolder, FileError> AssistantFolder::open(const std::filesystem::path& folder,
                                                         bool followLink) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    int fd = ::open(folder.c_str(), flags);
    if (fd < 0) return Failure{FileError{folder.string(), errno}};
    return AssistantFolder(fd, folder);
}

Result<void, FileError> AssistantFolder::createDirectories(const std::filesystem::path& folder,
                                                           mode_t mode) {
    std::filesystem::path prefix;
    // Walks down from the top: "/a/b" tries "/", "/a" and "/a/b". Folders that exist already give
    // EEXIST and keep their mode.
    for (const auto& part : folder) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), mode) == 0 || errno == EEXIST) continue;
        return Failure{FileError{prefix.string(), errno}};
    }
    return {};
}

Result<std::optional<std::string>, AssistantConfig::Error> AssistantFolder::examineFile(
    const std::filesystem::path& file) {
    // A bare file name has no parent part and is looked up in the working folder.
    const std::filesystem::path parent = file.has_parent_path() ? file.parent_path() : ".";
    // A link is followed for the folder here, while examine still refuses one for the file itself.
    auto folder = open(parent, true);
    if (!folder.ok()) {
        if (folder.error().code == ENOENT) return std::optional<std::string>();
        return Failure{AssistantConfig::Error{folder.error()}};
    }
    return folder->examine(file.filename().string());
}

AssistantFolder::AssistantFolder(AssistantFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

AssistantFolder& AssistantFolder::operator=(AssistantFolder&& other) noexcept {
    // Without this test a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

AssistantFolder::~AssistantFolder() {
    if (fd_ >= 0) ::close(fd_);
}

FileError AssistantFolder::error(std::string_view name, int code) const {
    return FileError{(path_ / std::string(name)).string(), code};
}

Result<std::optional<std::string>, AssistantConfig::Error> AssistantFolder::examine(
    std::string_view name) const {
    using Error = AssistantConfig::Error;
    const std::string file(name);
    struct stat info {};
    if (::fstatat(fd_, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return Failure{Error{error(name, errno)}};
    }
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
        return Failure{Error{AssistantConfig::Failure::unsafe}};
    }
    // The item may be replaced between the look and the open: refuse a link at the open, do
    // not block on a pipe put there, and look again at what was opened.
    int fd = ::openat(fd_, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        // With O_NOFOLLOW this means that a link took the file's place after the first look.
        if (errno == ELOOP) return Failure{Error{AssistantConfig::Failure::unsafe}};
        return Failure{Error{error(name, errno)}};
    }
    // Callers build the error before this runs, so the close cannot disturb the errno they report.
    auto fail = [&](Error failure) -> Result<std::optional<std::string>, Error> {
        ::close(fd);
        return Failure{std::move(failure)};
    };
    if (::fstat(fd, &info) != 0) return fail(error(name, errno));
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
        return fail(AssistantConfig::Failure::unsafe);
    }
    // `info` was refilled by fstat, so the size is that of the opened file, not of the one seen
    // first.
    auto bytes = FileBytes::readAll(fd, info.st_size);
    if (!bytes) return fail(error(name, bytes.error()));
    ::close(fd);
    return std::optional<std::string>(std::move(bytes).value());
}

Result<bool, FileError> AssistantFolder::contains(std::string_view name) const {
    struct stat info {};
    // Because links are not followed, a dangling link counts as present.
    if (::fstatat(fd_, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (errno == ENOENT) return false;
    return Failure{error(name, errno)};
}

Result<void, FileError> AssistantFolder::createFile(std::string_view name, std::string_view bytes,
                                                    mode_t mode, bool exactMode) const {
    const std::string file(name);
    int fd =
        ::openat(fd_, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Returns without removing anything: after EEXIST the file at this name is not ours.
    if (fd < 0) return Failure{error(name, errno)};
    auto fail = [&](int code) -> Result<void, FileError> {
        if (fd >= 0) ::close(fd);
        ::unlinkat(fd_, file.c_str(), 0);
        return Failure{error(name, code)};
    };
    // The creation mode is narrowed by the umask; an exact mode is set again afterwards.
    if (exactMode && ::fchmod(fd, mode) != 0) return fail(errno);
    if (!FileBytes::writeAll(fd, bytes)) return fail(errno);
    // Must come before any rename by the caller, or a crash could leave the final name on a file
    // whose bytes never reached the disk.
    if (::fsync(fd) != 0) return fail(errno);
    int closed = ::close(fd);
    // Linux releases the descriptor even when close reports an error, so `fail` must not close it
    // again; the number may already belong to another file.
    fd = -1;
    if (closed != 0) return fail(errno);
    return {};
}

Result<void, FileError> AssistantFolder::writeAtomically(std::string_view name,
                                                         std::string_view bytes) const {
    // The temporary file sits in the same folder because a rename cannot cross file systems.
    // "latest.json" becomes ".latest.json.", a fresh UUID and ".tmp", so writers do not share a
    // name.
    const std::string temporary = "." + std::string(name) + "." + makeUUID() + ".tmp";
    if (auto created = createFile(temporary, bytes, 0666, false); !created.ok()) return created;
    if (::renameat(fd_, temporary.c_str(), fd_, std::string(name).c_str()) != 0) {
        // Saved first, as the unlinkat may overwrite errno.
        int code = errno;
        ::unlinkat(fd_, temporary.c_str(), 0);
        return Failure{error(name, code)};
    }
    sync();
    return {};
}

Result<void, FileError> AssistantFolder::rename(std::string_view from, std::string_view to,
                                                unsigned flags) const {
    if (::renameat2(fd_, std::string(from).c_str(), fd_, std::string(to).c_str(), flags) != 0) {
        // The error names the target, even when it is the source that is missing.
        return Failure{error(to, errno)};
    }
    return {};
}

Result<void, FileError> AssistantFolder::remove(std::string_view name) const {
    // Flag 0 removes files and links but not directories.
    if (::unlinkat(fd_, std::string(name).c_str(), 0) != 0) return Failure{error(name, errno)};
    return {};
}

Result<void, FileError> AssistantFolder::setMode(mode_t mode) const {
    // Unlike a creation mode, this one is not narrowed by the umask.
    if (::fchmod(fd_, mode) != 0) return Failure{FileError{path_.string(), errno}};
    return {};
}

// Flushes the folder's entries, not the contents of its files; createFile has already synced
// those.
void AssistantFolder::sync() const {
    ::fsync(fd_);
}

}  // namespace orvane
