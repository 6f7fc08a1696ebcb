#include "Persistence/FileSystem.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace orvane {

Result<void, FileError> FileSystem::createDirectories(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Failure{FileError{folder.string(), error.value()}};
    return {};
}

Result<std::vector<std::string>, FileError> FileSystem::itemNames(
    const std::filesystem::path& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return Failure{FileError{folder.string(), errno}};
    std::vector<std::string> names;
    while (true) {
        errno = 0;
        dirent* entry = ::readdir(directory);
        if (!entry) break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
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
