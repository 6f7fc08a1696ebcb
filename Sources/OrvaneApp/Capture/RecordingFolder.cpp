/*
 * Keeps a folder open by descriptor and writes files into it relative to that descriptor. `open`
 * walks the path one component at a time, holding one descriptor that moves down a level at each
 * step. `write` fills a hidden temporary file and renames it into place at the end. Ownership of
 * the descriptor moves with the object, and -1 marks one that owns nothing.
 */
#include "Capture/RecordingFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace orvane {

namespace {

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

Result<RecordingFolder, std::string> RecordingFolder::open(const std::string& path) {
    if (path.empty()) return Failure{std::string("no folder given")};
    int fd = ::open(path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failure{failure("cannot open the start of", path)};
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // Empty parts come from a leading, doubled or trailing slash.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            ::close(fd);
            return Failure{"refusing \"..\" in " + path};
        }
        // An existing entry is accepted here whatever its kind; the open below then insists on a
        // real folder.
        if (::mkdirat(fd, part.c_str(), 0700) != 0 && errno != EEXIST) {
            // The message is built before `close`, which may change `errno`.
            const auto error = failure("cannot create", path);
            ::close(fd);
            return Failure{error};
        }
        // `O_NOFOLLOW` guards only the last component of a path, so opening a single component at
        // a time extends it to all of them.
        const int next =
            ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const auto error = errno == ELOOP || errno == ENOTDIR
                                   ? "not a folder (or a symbolic link): " + part + " in " + path
                                   : failure("cannot open", path);
            ::close(fd);
            return Failure{error};
        }
        ::close(fd);
        fd = next;
    }
    return RecordingFolder(fd, path);
}

RecordingFolder::RecordingFolder(RecordingFolder&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
    // Leaves the source without a descriptor, so its destructor does not close the one taken over.
    other.fd_ = -1;
}

RecordingFolder& RecordingFolder::operator=(RecordingFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

RecordingFolder::~RecordingFolder() {
    if (fd_ >= 0) ::close(fd_);
}

Result<void, std::string> RecordingFolder::write(const std::string& name,
                                                 const std::vector<std::uint8_t>& bytes) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return Failure{"not a file name: " + name};
    // A partial file left by an interrupted run is removed first, because `O_EXCL` refuses an
    // existing name.
    const std::string temporary = "." + name + ".partial";
    ::unlinkat(fd_, temporary.c_str(), 0);
    const int file = ::openat(fd_, temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return Failure{failure("cannot create", path_ + "/" + temporary)};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(file, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero is treated as a failure too, since retrying without progress could loop forever.
        if (n <= 0) {
            const auto error = failure("cannot write", path_ + "/" + temporary);
            ::close(file);
            ::unlinkat(fd_, temporary.c_str(), 0);
            return Failure{error};
        }
        // A write may take only part of the data: after 4096 of 10000 bytes the next call offers
        // the remaining 5904.
        done += static_cast<std::size_t>(n);
    }
    // `close` can report a late write error, so it comes before the rename; if it fails, the
    // rename is skipped and any earlier file of that name stays.
    if (::close(file) != 0 || ::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0) {
        const auto error = failure("cannot finish", path_ + "/" + name);
        ::unlinkat(fd_, temporary.c_str(), 0);
        return Failure{error};
    }
    return {};
}

}  // namespace orvane
