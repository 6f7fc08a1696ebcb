#pragma once

#include <optional>
#include <vector>

#include "Geometry.h"

namespace orvane::platform {

/// What a capture shows: a whole display (less the windows of some applications), or one
/// window alone, independent of what covers it.
struct CaptureFilter {
    std::optional<DisplayID> display;
    std::optional<WindowNumber> window;
    std::vector<Pid> excludedApplications;

    static CaptureFilter ofDisplay(DisplayID id, std::vector<Pid> excluding = {}) {
        return CaptureFilter{id, std::nullopt, std::move(excluding)};
    }
    static CaptureFilter ofWindow(WindowNumber id) { return CaptureFilter{std::nullopt, id, {}}; }
    bool operator==(const CaptureFilter&) const = default;
};

/// How a capture is made: the picture's size in pixels (the content stretched to it) and
/// whether the pointer shows. Pictures are always 32-bit BGRA.
struct CaptureConfiguration {
    int width = 0;
    int height = 0;
    bool showsCursor = false;
    /// Read at the display's full resolution before scaling down.
    bool bestResolution = true;
    bool operator==(const CaptureConfiguration&) const = default;
};

struct CaptureRequest {
    CaptureFilter filter;
    CaptureConfiguration configuration;
    bool operator==(const CaptureRequest&) const = default;
};

}  // namespace orvane::platform
