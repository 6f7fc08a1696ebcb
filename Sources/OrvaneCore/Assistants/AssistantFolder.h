#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Assistants/AssistantConfig.h"
#include "Persistence/FileError.h"
#include "Support/Result.h"

namespace orvane {

/// A folder opened once, so that every later step on the files inside it (looking, writing,
/// exchanging, verifying) reaches that same folder even if its path is replaced meanwhile.
/// File names given to it are single names, never paths.
class AssistantFolder {
  public:
    /// Opens a folder; `followLink` decides whether a symbolic link at the folder's own path
    /// is followed (a link there fails with ELOOP otherwise).
    static Result<AssistantFolder, FileError> open(const std::filesystem::path& folder,
                                                   bool followLink);
    /// Creates `folder` and the missing folders above it, each new one with `mode`.
    static Result<void, FileError> createDirectories(const std::filesystem::path& folder,
                                                     mode_t mode);
    /// Examines the file at a full path: see `examine(name)`; a missing folder is a missing
    /// file.
    static Result<std::optional<std::string>, AssistantConfig::Error> examineFile(
        const std::filesystem::path& file);

    AssistantFolder(AssistantFolder&& other) noexcept;
    AssistantFolder& operator=(AssistantFolder&& other) noexcept;
    ~AssistantFolder();

    const std::filesystem::path& path() const { return path_; }

    /// The file's bytes; nothing when it is missing; `unsafe` unless it is a regular file with
    /// exactly one link (links are never followed); a failing call's error otherwise.
    Result<std::optional<std::string>, AssistantConfig::Error> examine(std::string_view name) const;
    /// Whether anything is at `name`, links not followed.
    Result<bool, FileError> contains(std::string_view name) const;
    /// Creates `name` exclusively and writes `bytes` to stable storage; a partly written file
    /// is removed again. The file gets `mode` as the umask narrows it, or exactly `mode` when
    /// `exactMode` is set.
    Result<void, FileError> createFile(std::string_view name, std::string_view bytes, mode_t mode,
                                       bool exactMode) const;
    /// Writes `bytes` to `name` so that it holds the old or the new bytes in full, never a
    /// mixture: through a temporary file renamed over it (the file system's default mode).
    Result<void, FileError> writeAtomically(std::string_view name, std::string_view bytes) const;
    /// `renameat2` inside this folder with `flags` (`RENAME_EXCHANGE`, `RENAME_NOREPLACE`).
    Result<void, FileError> rename(std::string_view from, std::string_view to,
                                   unsigned flags) const;
    Result<void, FileError> remove(std::string_view name) const;
    Result<void, FileError> setMode(mode_t mode) const;
    /// Makes renames inside the folder durable; a failure changes nothing already done.
    void sync() const;

  private:
    AssistantFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    FileError error(std::string_view name, int code) const;

    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace orvane
