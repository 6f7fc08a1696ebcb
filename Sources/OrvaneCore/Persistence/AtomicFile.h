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
    /// file is removed and `target` keeps its old content. The folder must exist.
    static Result<void, FileError> write(const std::filesystem::path& target,
                                         std::string_view bytes);

    /// Whether a file name is one of the temporary names `write` uses.
    static bool isTemporaryName(std::string_view name);
};

}  // namespace orvane
