#include "Daemon/LaunchOptions.h"

#include <algorithm>
#include <charconv>

namespace orvane {

namespace {

bool contains(const std::vector<std::string>& arguments, const std::string& flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

}  // namespace

std::optional<Backend> LaunchOptions::backendNamed(const std::string& name) {
    if (name == "sim") return Backend::sim;
    if (name == "x11") return Backend::x11;
    if (name == "null") return Backend::null;
    return std::nullopt;
}

Backend LaunchOptions::defaultBackend(bool displaySet) {
    return displaySet ? Backend::x11 : Backend::null;
}

LaunchOptions LaunchOptions::parse(const std::vector<std::string>& arguments) {
    LaunchOptions options;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        bool hasValue = i + 1 < arguments.size();
        if (argument == "--socket" && hasValue) {
            options.socketPath = arguments[++i];
        } else if (argument == "--data-dir" && hasValue) {
            options.dataDir = arguments[++i];
        } else if (argument == "--backend" && hasValue) {
            const std::string& name = arguments[++i];
            options.backend = backendNamed(name);
            options.unknownBackend =
                options.backend ? std::nullopt : std::optional<std::string>(name);
        } else if (argument == "--sim-displays" && hasValue) {
            const std::string& text = arguments[++i];
            int count = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
            if (error == std::errc() && end == text.data() + text.size() && count >= 0 &&
                count <= 16) {
                options.simDisplays = count;
            }
        } else if (argument == "--headless") {
            options.headless = true;
        }
    }
    // The program path counts too: an export is asked for wherever the flag stands.
    auto showcase = std::find(arguments.begin(), arguments.end(), "--export-showcase");
    if (showcase != arguments.end() && showcase + 1 != arguments.end())
        options.exportShowcase = *(showcase + 1);
    if (!options.headless) {
        options.paused = contains(arguments, "--paused");
        options.resumeManagement = contains(arguments, "--resume-management");
    }
    return options;
}

}  // namespace orvane
