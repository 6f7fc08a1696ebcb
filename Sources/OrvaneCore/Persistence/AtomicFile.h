#pragma once

#include <filesystem>
#include <string_view>

#include "Persistence/FileError.h"
#include "Support/Result.h"

namespace orvane {

/// Replaces a file's content so that a reader, or the file after a crash at any moment,
/// shows either the old content or the new one in full, never a mixture.
struct AtomicFile {
    /// Writes `bytes` to a uniquely named hidden temporary file beside `target`, flushes it to
    /// the disk, renames it over `target` and flushes the folder. On failure the temporary
    /// file is removed and `target` keeps its old content. The folder must exist. The file
    /// is readable and writable by its owner only. The temporary name has a fixed length,
    /// so every target name the file system accepts can be written.
    static Result<void, FileError> write(const std::filesystem::path& target,
                                         std::string_view bytes);

    /// Whether a file name is one of the temporary names `write` uses (or used before its
    /// names became fixed-length: "." + target name + "." + UUID + ".tmp").
    static bool isTemporaryName(std::string_view name);

    /// Removes the temporary files that writes killed before they finished left in `folder`:
    /// only regular files with a temporary name, owned by this user and not being written
    /// (a live write holds a lock on its file). Returns how many were removed; a folder that
    /// cannot be read removes nothing. Stores call it once when they are created.
    static int removeStaleTemporaries(const std::filesystem::path& folder);
};

}  // namespace orvane
