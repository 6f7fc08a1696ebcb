/*
 * Collects the folders of the running user and program into one value, and turns catalogue paths
 * into concrete ones against it. current reads the process environment once; resolve afterwards
 * works only from the stored fields, so replacing those redirects its lookups.
 */
#include "Assistants/AssistantEnvironment.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "Protocol/OrvanePaths.h"

namespace orvane {

namespace {

constexpr std::string_view configHomeToken = "$XDG_CONFIG_HOME";

std::vector<std::filesystem::path> searchPath() {
    std::vector<std::filesystem::path> folders;
    const char* value = std::getenv("PATH");
    // getenv gives null for an unset variable, which counts as an empty list.
    std::string_view text = value ? value : "";
    while (!text.empty()) {
        const auto end = text.find(':');
        // With no colon left, `end` is npos and substr takes the rest. In "/usr/bin::bin:/opt" the
        // empty entry and "bin" are dropped.
        const auto entry = text.substr(0, end);
        // A relative entry would make what counts as installed depend on the working folder.
        if (entry.starts_with('/')) folders.emplace_back(entry);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return folders;
}

}  // namespace

AssistantEnvironment AssistantEnvironment::current(
    std::function<bool(std::string_view)> hasDesktopEntry) {
    AssistantEnvironment environment;
    environment.home = OrvanePaths::homeDirectory();
    environment.configHome = OrvanePaths::configHome();
    environment.dataHome = OrvanePaths::dataHome();
    environment.programFolders = searchPath();
    environment.hasDesktopEntry = std::move(hasDesktopEntry);
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    environment.executableFolder = error ? std::filesystem::path(".") : executable.parent_path();
    return environment;
}

std::filesystem::path AssistantEnvironment::resolve(std::string_view path) const {
    if (path == "~") return home;
    if (path.starts_with("~/")) return home / std::filesystem::path(path.substr(2));
    if (path == configHomeToken) return configHome;
    // The slash is required, so a longer name that merely begins with the token is not expanded.
    if (path.starts_with(configHomeToken) && path.substr(configHomeToken.size()).starts_with('/'))
        return configHome / std::filesystem::path(path.substr(configHomeToken.size() + 1));
    if (path.starts_with("/")) {
        // Joining an absolute path would discard `systemRoot`, so the leading slash goes first:
        // "/etc/x" under "/tmp/t" becomes "/tmp/t/etc/x".
        return systemRoot / std::filesystem::path(path).relative_path();
    }
    return std::filesystem::path(path);
}

}  // namespace orvane
