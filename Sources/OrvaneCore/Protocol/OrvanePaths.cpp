/*
 * Computes the default paths and version text from the environment, with fallbacks. Each lookup
 * goes through nonEmptyEnvironment, so an empty variable behaves like an unset one. The socket
 * path builds on the data directory, that on the XDG data folder, and that on the home directory,
 * so one override near the bottom moves everything above it.
 */
#include "Protocol/OrvanePaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace orvane {

namespace {

std::optional<std::string> nonEmptyEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

/// An XDG base folder: the variable when it holds an absolute path (an empty or relative
/// one counts as unset), else `fallback` in the home directory.
std::filesystem::path baseFolder(const char* variable, const char* fallback) {
    // The value is known not to be empty here, so front() is valid; a lone "/" survives the
    // trimming below.
    if (auto value = nonEmptyEnvironment(variable); value && value->front() == '/') {
        while (value->size() > 1 && value->back() == '/') value->pop_back();
        return *value;
    }
    return OrvanePaths::homeDirectory() / fallback;
}

}  // namespace

std::filesystem::path OrvanePaths::homeDirectory() {
    // Unlike the XDG variables, a relative HOME is accepted. Trailing slashes go, so "/home/ann//"
    // becomes "/home/ann".
    if (auto home = nonEmptyEnvironment("HOME")) {
        while (home->size() > 1 && home->back() == '/') home->pop_back();
        return *home;
    }
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, hence the fixed size.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        // pw_dir points into buffer, so it must be copied into the returned path before buffer
        // goes out of scope.
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path OrvanePaths::dataHome() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path OrvanePaths::configHome() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path OrvanePaths::defaultDataDir() {
    if (auto dataDir = nonEmptyEnvironment("ORVANE_DATA_DIR")) {
        std::filesystem::path path(*dataDir);
        if (path.is_relative()) {
            std::error_code error;
            auto current = std::filesystem::current_path(error);
            if (!error) return current / path;
        }
        // An absolute path ends up here, and so does a relative one when the working directory
        // cannot be read.
        return path;
    }
    return dataHome() / "orvane";
}

std::string OrvanePaths::defaultSocketPath() {
    if (auto socket = nonEmptyEnvironment("ORVANE_SOCKET")) return *socket;
    return (defaultDataDir() / "orvane.sock").string();
}

const std::string& OrvanePaths::appVersion() {
    static const std::string version = ORVANE_VERSION;
    return version;
}

}  // namespace orvane
