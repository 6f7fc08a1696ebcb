#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Persistence/FileError.h"
#include "Support/Result.h"

namespace orvane {

/// The few folder operations the stores share.
struct FileSystem {
    /// Creates `folder` and every missing folder above it, each owner-only (0700); an existing
    /// folder is fine and keeps its permissions.
    static Result<void, FileError> createDirectories(const std::filesystem::path& folder);
    /// Names of the items directly inside `folder`, in no particular order.
    static Result<std::vector<std::string>, FileError> itemNames(
        const std::filesystem::path& folder);
    /// Removes one file (never a folder).
    static Result<void, FileError> removeFile(const std::filesystem::path& file);
};

}  // namespace orvane
