#pragma once

#include "Model/Rect.h"

namespace orvane {

/// Where one window lies in a picture of more than that window: `rect` in fractions of the
/// picture (origin top-left, y down) and the window's corner radius as a fraction of its
/// width.
struct WindowCut {
    Rect rect;
    double corner = 0;
    bool operator==(const WindowCut&) const = default;
};

}  // namespace orvane
