#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

/// The window a command is expected to land on; focus requests of the same step are
/// dropped when the desktop has moved elsewhere by the time they run.
struct WorkspaceLanding {
    uint32_t windowID = 0;
    std::string workspaceID;
    std::optional<std::string> preferredDisplay;
};

}  // namespace orvane
