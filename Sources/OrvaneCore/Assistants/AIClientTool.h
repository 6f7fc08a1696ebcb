#pragma once

#include <string>
#include <vector>

namespace orvane {

/// One AI assistant that can start the `orvane-mcp` helper. Paths may start with "~".
struct AIClientTool {
    std::string id;  ///< stable; also the name of the assistant's backups folder
    std::string name;
    std::string configPath;
    std::vector<std::string> detectPaths;  ///< any of them existing shows it is installed
    std::string rootKey;                   ///< becomes `AssistantConfig::key`
    bool isTOML = false;

    bool operator==(const AIClientTool&) const = default;
};

}  // namespace orvane
