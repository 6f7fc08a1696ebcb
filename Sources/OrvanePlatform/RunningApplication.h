#pragma once

#include <optional>
#include <string>

#include "Geometry.h"

namespace orvane::platform {

enum class ActivationPolicy {
    regular,     ///< shows in the Dock and has windows the daemon manages
    accessory,   ///< no Dock icon, may show windows (menu-bar extras, panels)
    prohibited,  ///< background-only
};

/// What the workspace knows of one running application, read at the moment it was asked.
struct RunningApplication {
    Pid pid = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    /// The application bundle's location, when it has one.
    std::optional<std::string> bundlePath;
    std::optional<std::string> executablePath;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isHidden = false;
    bool isActive = false;
    bool isTerminated = false;

    bool operator==(const RunningApplication&) const = default;
};

}  // namespace orvane::platform
