/*
 * Collects the desktop's base directories and names from the environment, and derives the
 * application folders from them. Home, data and configuration homes come from OrvanePaths; the
 * lists are split here at colons, with defaults where no usable entry remains.
 */
#include "Posix/XdgDirectories.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Protocol/OrvanePaths.h"

namespace orvane::platform {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool absolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// Stops at one character, so the root "/" survives.
std::string trimmedSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "/a/:rel::/b" gives "/a" and "/b": relative and empty entries are dropped. The fallback is used
// when nothing is left, as with an empty text.
std::vector<std::string> pathList(const std::string& text, std::vector<std::string> fallback) {
    std::vector<std::string> list;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        auto entry = text.substr(start, end - start);
        if (absolute(entry)) list.push_back(trimmedSlash(entry));
        start = end + 1;
    }
    return list.empty() ? fallback : list;
}

}  // namespace

std::string userHomeDirectory() {
    return OrvanePaths::homeDirectory().string();
}

XdgDirectories XdgDirectories::fromEnvironment() {
    XdgDirectories d;
    d.home = userHomeDirectory();
    d.dataHome = OrvanePaths::dataHome().string();
    d.configHome = OrvanePaths::configHome().string();
    d.dataDirs = pathList(variable("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"});
    d.configDirs = pathList(variable("XDG_CONFIG_DIRS"), {"/etc/xdg"});
    const auto desktops = variable("XDG_CURRENT_DESKTOP");
    std::size_t start = 0;
    while (start < desktops.size()) {
        auto end = desktops.find(':', start);
        if (end == std::string::npos) end = desktops.size();
        auto name = desktops.substr(start, end - start);
        // Goes through unsigned char because tolower is undefined for negative values other than
        // EOF, which bytes above 127 can be.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!name.empty()) d.currentDesktops.push_back(name);
        start = end + 1;
    }
    return d;
}

std::vector<std::string> XdgDirectories::applicationRoots() const {
    std::vector<std::string> roots{dataHome + "/applications"};
    for (const auto& dir : dataDirs) {
        auto root = dir + "/applications";
        // Keeps the first occurrence, so a folder listed twice holds its earlier place and the
        // data home stays in front.
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    }
    return roots;
}

}  // namespace orvane::platform
