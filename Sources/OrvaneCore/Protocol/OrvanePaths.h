#pragma once

#include <filesystem>
#include <string>

namespace orvane {

/// The process-wide defaults shared by the daemon and its clients (`orvane-mcp`, the
/// Shortcuts actions), computed here only, so that every program finds the same socket. The
/// environment is read afresh at every use.
struct OrvanePaths {
    /// $ORVANE_DATA_DIR when set and not empty (verbatim, a relative one taken from the
    /// working directory), else "orvane" in the user's data folder (`dataHome`).
    static std::filesystem::path defaultDataDir();
    /// $ORVANE_SOCKET when set and not empty, else "orvane.sock" in the data directory.
    static std::string defaultSocketPath();
    /// The version text the daemon reports, fixed by the build.
    static const std::string& appVersion();

    /// $HOME when set and not empty, else the password database's entry, else "/".
    static std::filesystem::path homeDirectory();
    /// $XDG_DATA_HOME when it is an absolute path, else "~/.local/share".
    static std::filesystem::path dataHome();
    /// $XDG_CONFIG_HOME when it is an absolute path, else "~/.config".
    static std::filesystem::path configHome();
};

}  // namespace orvane
