#pragma once

#include <cstdint>
#include <string>

#include "Model/Rect.h"

namespace orvane {

/// What the overlay draws into the slot of a tiled tab whose window is away: minimised, or
/// in the user's own full screen. Computed from the state whenever needed, never stored.
struct AwayPlaceholder {
    enum class Reason { minimized, fullScreen };

    std::string paneID;  ///< the leaf whose slot the window would fill
    uint32_t windowID = 0;
    Rect frame;  ///< the frame the window would have in that slot
    Reason reason = Reason::minimized;

    bool operator==(const AwayPlaceholder&) const = default;
};

}  // namespace orvane
