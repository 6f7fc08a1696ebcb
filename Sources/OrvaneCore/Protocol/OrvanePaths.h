#pragma once

#include <filesystem>
#include <string>

namespace orvane {

/// The process-wide defaults shared by the daemon and its clients. The environment is read
/// afresh at every use.
struct OrvanePaths {
    /// $ORVANE_DATA_DIR when set and not empty (verbatim, a relative one taken from the
    /// working directory), else "Library/Application Support/Orvane" in the home directory.
    static std::filesystem::path defaultDataDir();
    /// $ORVANE_SOCKET when set and not empty, else "orvane.sock" in the data directory.
    static std::string defaultSocketPath();
    /// The version text the daemon reports, fixed by the build.
    static const std::string& appVersion();
};

}  // namespace orvane
