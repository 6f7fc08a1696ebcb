/*
 * Checks a client's path, derives numbered picture names from it and writes the files. `base` and
 * `fileName` work on text alone, so the path belongs in `pathProblem` first.
 */
#include "Daemon/ScreenshotFiles.h"

#include <sys/stat.h>

#include <cerrno>

#include "Persistence/AtomicFile.h"

namespace orvane {

std::optional<std::string> ScreenshotFiles::pathProblem(std::string_view path) {
    // A NUL is refused because the C calls that take the path would stop reading at it.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
        return std::string(badPathError);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Whole components are compared: "/a/../b" is refused, while "/a..b" passes.
        if (path.substr(start, end - start) == "..") return std::string(badPathError);
        start = end + 1;
    }
    return std::nullopt;
}

std::string ScreenshotFiles::base(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // The dot must come after the name's first character. In "/tmp.d/shot" the dot is at 4 and the
    // name starts at 7, so nothing is cut; "/tmp/.png" has both at 5 and stays whole.
    if (dot != std::string_view::npos && dot > nameStart) path = path.substr(0, dot);
    return std::string(path);
}

std::string ScreenshotFiles::fileName(std::string_view base, std::size_t index) {
    return std::string(base) + "-" + std::to_string(index) + ".png";
}

bool ScreenshotFiles::write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    struct stat existing {};
    // `lstat` looks at a link itself, not its target, so a link is refused as not regular. A
    // missing file may be created.
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    // The rename replaces the name itself: should a link take the file's place meanwhile,
    // the link is replaced, never the file it points to.
    return AtomicFile::write(
               path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        .ok();
}

}  // namespace orvane
