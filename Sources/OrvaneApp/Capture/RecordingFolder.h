#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Support/Result.h"

namespace orvane {

/// A folder a client named for pictures. Made with any missing parents (0700), never
/// through a symbolic link, and held open so the files land in the folder that was
/// checked even if the path changes later.
class RecordingFolder {
  public:
    /// Opens or makes `path` component by component without following links; ".." is
    /// refused.
    static Result<RecordingFolder, std::string> open(const std::string& path);

    RecordingFolder(RecordingFolder&& other) noexcept;
    RecordingFolder& operator=(RecordingFolder&& other) noexcept;
    RecordingFolder(const RecordingFolder&) = delete;
    RecordingFolder& operator=(const RecordingFolder&) = delete;
    ~RecordingFolder();

    const std::string& path() const { return path_; }

    /// Writes `name` (a plain file name) whole: to a new temporary file then renamed over,
    /// so a same-named file (or link) is replaced, never written through, and a failure
    /// leaves no half picture under the name.
    Result<void, std::string> write(const std::string& name,
                                    const std::vector<std::uint8_t>& bytes);

  private:
    RecordingFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    std::string path_;
};

}  // namespace orvane
