#pragma once

#include <string>
#include <vector>

namespace orvane {

/// One AI assistant that can start the `orvane-mcp` helper, with the files its Linux build
/// reads. Paths may start with "~" (the home folder) or "$XDG_CONFIG_HOME" (the user's
/// configuration folder).
struct AIClientTool {
    std::string id;  ///< stable; also the name of the assistant's backups folder
    std::string name;
    std::string configPath;
    std::vector<std::string> detectPaths;  ///< any of them existing shows it is installed
    std::string rootKey;                   ///< becomes `AssistantConfig::key`
    bool isTOML = false;
    /// Desktop file ids ("code" for "code.desktop") and program names on $PATH that show it
    /// is installed, as the detect paths do.
    std::vector<std::string> desktopEntries;
    std::vector<std::string> programs;
    /// What a user of this platform should know about the row; empty when nothing.
    std::string detail;

    bool operator==(const AIClientTool&) const = default;
};

}  // namespace orvane
