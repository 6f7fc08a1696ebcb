#pragma once

#include <string>

#include "Model/Rect.h"

namespace orvane {

/// Where a window is shown in a state: the tiled display that lays it out visibly, the pane
/// holding it and the rectangle of that pane's container (its tab bar and window, or the
/// window alone when the pane has no bar). Stage flights start and end at such places.
struct ContainerLocation {
    std::string displayUUID;
    std::string paneID;
    Rect rect;

    bool operator==(const ContainerLocation&) const = default;
};

}  // namespace orvane
