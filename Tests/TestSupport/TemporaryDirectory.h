#pragma once

#include <filesystem>
#include <string>

namespace orvane::testing {

/// A fresh folder under the system's temporary folder, removed with everything in it when
/// the value goes away.
class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// The whole content of a file ("" when it cannot be read).
std::string readFileText(const std::filesystem::path& path);
/// Replaces a file's content plainly (not atomically).
void writeFileText(const std::filesystem::path& path, const std::string& text);

}  // namespace orvane::testing
