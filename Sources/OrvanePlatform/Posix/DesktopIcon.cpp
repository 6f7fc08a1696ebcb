/*
 * Finds the PNG for an icon value by testing files on disk and hands back its path, or nothing. An
 * absolute path is only checked, while a name goes through the size folders of the data folders
 * before a pixmaps folder is tried. The file tests report through error codes, so a missing or
 * unreadable folder just counts as no match.
 */
#include "Posix/DesktopIcon.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool endsWithPNG(std::string_view text) {
    // The size must exceed four, so a bare ".png" with no name before it does not count.
    return text.size() > 4 && text.substr(text.size() - 4) == ".png";
}

/// N of a "<N>x<N>" size folder; none for scalable and odd names.
std::optional<int> squareSize(const std::string& name) {
    const auto x = name.find('x');
    // "48x48" passes because both sides of the "x" are equal; "48x48@2" and "scalable" do not.
    if (x == std::string::npos || name.substr(0, x) != name.substr(x + 1)) return std::nullopt;
    int size = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + x, size);
    if (error != std::errc() || end != name.data() + x || size <= 0) return std::nullopt;
    return size;
}

}  // namespace

std::optional<std::string> DesktopIcon::pngFile(std::string_view icon, const XdgDirectories& xdg,
                                                int minimumPixels) {
    if (icon.empty()) return std::nullopt;
    if (icon.front() == '/') {
        if (endsWithPNG(icon) && isFile(fs::path(icon))) return std::string(icon);
        return std::nullopt;
    }
    // A name is a file name in the theme's folders, never a path into or out of them.
    if (icon.find('/') != std::string_view::npos || icon == "." || icon == "..")
        return std::nullopt;
    std::string name(icon);
    // The suffix is dropped and added back, so "firefox" and "firefox.png" both look for
    // "firefox.png".
    if (endsWithPNG(name)) name.resize(name.size() - 4);
    const std::string file = name + ".png";

    std::vector<std::string> folders{xdg.dataHome};
    folders.insert(folders.end(), xdg.dataDirs.begin(), xdg.dataDirs.end());

    // With a minimum of 52 and sizes 48, 64 and 128, the first ends as 64 and the second as 128;
    // with only 32 and 48, the first stays empty and 48 is returned.
    std::optional<std::pair<int, std::string>> smallestFitting, largest;
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        const fs::path theme = fs::path(folder) / "icons" / "hicolor";
        std::error_code error;
        for (fs::directory_iterator it(theme, error), end; !error && it != end;
             it.increment(error)) {
            const auto size = squareSize(it->path().filename().string());
            if (!size) continue;
            const fs::path candidate = it->path() / "apps" / file;
            if (!isFile(candidate)) continue;
            // The strict comparisons here and below keep the file found first when sizes are
            // equal.
            if (*size >= minimumPixels && (!smallestFitting || *size < smallestFitting->first))
                smallestFitting.emplace(*size, candidate.string());
            if (!largest || *size > largest->first) largest.emplace(*size, candidate.string());
        }
    }
    if (smallestFitting) return smallestFitting->second;
    if (largest) return largest->second;
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / "pixmaps" / file;
        if (isFile(candidate)) return candidate.string();
    }
    return std::nullopt;
}

}  // namespace orvane::platform
