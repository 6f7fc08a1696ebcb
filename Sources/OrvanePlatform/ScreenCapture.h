#pragma once

#include <optional>
#include <vector>

#include "Geometry.h"
#include "PixelBuffer.h"
#include "ShareableDisplay.h"

namespace orvane::platform {

/// One-shot pictures of whole displays: what is on screen now, our own windows included.
/// Any thread; a capture may take a while, so callers that must answer in time run it on a
/// queue of their own and wait with a time-out.
class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;

    /// Whether this process may read the screen (asks nothing of the user).
    virtual bool preflightAccess() = 0;
    /// Asks for access where the system keeps a permission for it (its own prompt, shown
    /// only the first time); whether access is there now. Elsewhere it only answers.
    virtual bool requestAccess() { return preflightAccess(); }
    /// The displays that can be captured now, in the service's order; none when the
    /// service does not answer.
    virtual std::optional<std::vector<ShareableDisplay>> shareableDisplays() = 0;
    /// One opaque picture of the whole display, `width` × `height` pixels (the display's
    /// points stretched to that size); none when the display is gone or the capture fails.
    virtual std::optional<PixelBuffer> captureDisplay(DisplayID display, int width, int height) = 0;

    /// A service with access and no display: every capture comes back empty.
    static ScreenCapture& none();
};

}  // namespace orvane::platform
