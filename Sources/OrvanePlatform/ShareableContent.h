#pragma once

#include <string>
#include <vector>

#include "Geometry.h"

namespace orvane::platform {

/// What the capture service can take pictures of now: displays and on-screen windows with
/// their frames in points (global space, y down), and the applications that own windows.
struct ShareableContent {
    struct Display {
        DisplayID id = 0;
        /// The display's UUID in its uppercase text form (what the model's displays carry).
        std::string uuid;
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        /// The display's width as the service reports it for capture (points here too).
        double captureWidth = 0;
        bool operator==(const Display&) const = default;
    };

    struct Window {
        WindowNumber id = 0;
        Pid owner = 0;
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool onScreen = true;
        /// Empty when the window has none.
        std::string title;
        /// The owning application's bundle identifier; empty when it has none.
        std::string ownerBundleID;
        /// Part of the desktop itself (its background, its icons) rather than an
        /// application's window.
        bool isDesktop = false;
        bool operator==(const Window&) const = default;
    };

    std::vector<Display> displays;
    std::vector<Window> windows;
    /// Process identifiers of the applications that own windows.
    std::vector<Pid> applications;
};

}  // namespace orvane::platform
