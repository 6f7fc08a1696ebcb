/*
 * Wraps folder and file calls of the system so that a failure comes back as the path concerned and
 * its errno.
 */
#include "Persistence/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane {

Result<void, FileError> FileSystem::createDirectories(const std::filesystem::path& folder) {
    // Each folder made here is the owner's alone: the stores keep window titles and document
    // paths. Folders that exist already keep their permissions.
    std::filesystem::path prefix;
    // For a/b the prefix grows to a, then a/b, so a parent exists before its child is made.
    for (const auto& component : folder) {
        prefix /= component;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return Failure{FileError{prefix.string(), errno}};
        }
    }
    // mkdir also gives EEXIST for a plain file of that name, so the final path is checked; stat
    // follows links, so a link to a folder passes.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return Failure{FileError{folder.string(), errno}};
    if (!S_ISDIR(info.st_mode)) return Failure{FileError{folder.string(), ENOTDIR}};
    return {};
}

Result<std::vector<std::string>, FileError> FileSystem::itemNames(
    const std::filesystem::path& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return Failure{FileError{folder.string(), errno}};
    std::vector<std::string> names;
    while (true) {
        // readdir returns null both at the end and on an error; clearing errno first tells them
        // apart.
        errno = 0;
        dirent* entry = ::readdir(directory);
        if (!entry) break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    // Kept before closedir, which may change errno.
    int readError = errno;
    ::closedir(directory);
    if (readError != 0) return Failure{FileError{folder.string(), readError}};
    return names;
}

Result<void, FileError> FileSystem::removeFile(const std::filesystem::path& file) {
    if (::unlink(file.c_str()) != 0) return Failure{FileError{file.string(), errno}};
    return {};
}

}  // namespace orvane
