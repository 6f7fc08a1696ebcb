#pragma once

#include "Geometry.h"

namespace orvane::platform {

/// A display the capture service offers for a picture, with its size in points.
struct ShareableDisplay {
    DisplayID display = 0;
    double width = 0;
    double height = 0;
    bool operator==(const ShareableDisplay&) const = default;
};

}  // namespace orvane::platform
