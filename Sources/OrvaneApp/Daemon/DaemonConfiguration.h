#pragma once

#include <filesystem>
#include <string>

#include "Support/SystemVersion.h"

namespace orvane {

/// How the daemon was started: its socket, its data folder, with or without an interface.
struct DaemonConfiguration {
    std::string socketPath;
    std::filesystem::path dataDir;
    bool headless = true;
    bool resuming = false;
    /// The release the program behaves as (see `SystemVersion`).
    SystemVersion systemVersion{};
};

}  // namespace orvane
