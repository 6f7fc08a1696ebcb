#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// Where the pictures of one screenshot request go, and how they are written. A client
/// names the path, so it is taken only in a form that cannot wander (absolute, no ".."),
/// and a file is never written through a symbolic link or in place of something that is
/// not a regular file.
struct ScreenshotFiles {
    static constexpr const char* badPathError =
        "The screenshot path must be absolute, without \"..\" components";

    /// `badPathError` for a path that is empty, relative, holds a ".." component or a NUL.
    static std::optional<std::string> pathProblem(std::string_view path);
    /// The path with the last component's extension removed ("/tmp/a.png" -> "/tmp/a"; a
    /// name starting with its only dot keeps it).
    static std::string base(std::string_view path);
    /// base + "-" + index + ".png".
    static std::string fileName(std::string_view base, std::size_t index);
    /// Replaces `path` with `bytes` through a temporary file beside it (owner-only, created
    /// without following links), so a crash or a full disk leaves the old file whole. False
    /// when the item at the path is anything but a regular file, or the write fails.
    static bool write(const std::string& path, const std::vector<std::uint8_t>& bytes);
};

}  // namespace orvane
