#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Model/OrvaneState.h"
#include "Model/Rect.h"

namespace orvane {

/// Two questions about a desktop state: which window should get the focus after the shown
/// workspace changed, and where on screen the layout shows a window. Pure.
struct WindowSpotlight {
    /// The active tab of the pane the user most likely looks at: a centred or (not put away)
    /// floating container first, else the tiled layout's active pane; the preferred display
    /// first, then the others by UUID. Minimised and full-screen windows are passed over.
    static std::optional<uint32_t> landingWindow(
        const OrvaneState& state, const std::optional<std::string>& preferredDisplay);
    /// The whole tab group of a tabbed window, else its computed frame, else its record's
    /// frame; none for a window without a record. Display coordinates, y downward.
    static std::optional<Rect> visibleRect(uint32_t windowID, const OrvaneState& state);
};

}  // namespace orvane
