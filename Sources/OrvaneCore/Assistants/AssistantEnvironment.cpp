#include "Assistants/AssistantEnvironment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace orvane {

namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return "/";
}

}  // namespace

AssistantEnvironment AssistantEnvironment::current() {
    AssistantEnvironment environment;
    environment.home = homeFolder();
    environment.applicationSupport = environment.home / "Library" / "Application Support";
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    environment.executableFolder = error ? std::filesystem::path(".") : executable.parent_path();
    return environment;
}

std::filesystem::path AssistantEnvironment::resolve(std::string_view path) const {
    if (path == "~") return home;
    if (path.starts_with("~/")) return home / std::filesystem::path(path.substr(2));
    if (path.starts_with("/")) {
        return systemRoot / std::filesystem::path(path).relative_path();
    }
    return std::filesystem::path(path);
}

}  // namespace orvane
