#pragma once

#include <filesystem>
#include <string>

#include "Persistence/FileError.h"
#include "Support/Result.h"

namespace orvane {

/// Reading a file that must be a regular file. The item at the path is examined itself: a
/// symbolic link is never followed, and neither a folder, a link nor a special file is read.
struct RegularFile {
    enum class Status { missing, notRegular, read };

    Status status = Status::missing;
    std::string bytes;  ///< the whole content when `status` is `read`

    /// No item at the path gives `missing`; a failing system call gives its error.
    static Result<RegularFile, FileError> read(const std::filesystem::path& path);
};

}  // namespace orvane
