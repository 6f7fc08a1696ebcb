#pragma once

#include <optional>

#include "Surface.h"

namespace orvane::platform {

/// One frame a capture stream delivers. A stream also delivers frames that carry no new
/// picture (idle, blank, suspended); their `status` is not `complete`.
struct StreamSample {
    static constexpr int complete = 0;

    SharedSurface surface;
    /// Seconds on the stream's clock.
    double presentationTime = 0;
    /// None when the stream said nothing about the frame (taken as a picture).
    std::optional<int> status;
};

}  // namespace orvane::platform
