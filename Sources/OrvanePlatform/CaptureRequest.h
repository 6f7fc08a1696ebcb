#pragma once

#include <optional>
#include <vector>

#include "Geometry.h"

namespace orvane::platform {

/// What a capture shows: a whole display (less the windows of some applications, less some
/// windows, or only some windows at their places on a clear ground), or one window alone,
/// independent of what covers it.
struct CaptureFilter {
    std::optional<DisplayID> display;
    std::optional<WindowNumber> window;
    std::vector<Pid> excludedApplications;
    /// Display filters: windows left out of the picture.
    std::vector<WindowNumber> excludedWindows;
    /// Display filters: when not empty, only these windows are drawn, each where it stands on
    /// the display, over a clear ground (nothing else of the display shows).
    std::vector<WindowNumber> includedWindows;

    static CaptureFilter ofDisplay(DisplayID id, std::vector<Pid> excluding = {}) {
        return CaptureFilter{id, std::nullopt, std::move(excluding), {}, {}};
    }
    static CaptureFilter ofDisplayExcludingWindows(DisplayID id,
                                                   std::vector<WindowNumber> windows) {
        return CaptureFilter{id, std::nullopt, {}, std::move(windows), {}};
    }
    static CaptureFilter ofDisplayIncludingOnly(DisplayID id, std::vector<WindowNumber> windows) {
        return CaptureFilter{id, std::nullopt, {}, {}, std::move(windows)};
    }
    static CaptureFilter ofWindow(WindowNumber id) {
        return CaptureFilter{std::nullopt, id, {}, {}, {}};
    }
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
    /// Where nothing is drawn the picture is clear (alpha 0) instead of black.
    bool clearBackground = false;
    /// A window captured alone leaves its shadow out.
    bool ignoresShadows = false;
    bool operator==(const CaptureConfiguration&) const = default;
};

struct CaptureRequest {
    CaptureFilter filter;
    CaptureConfiguration configuration;
    bool operator==(const CaptureRequest&) const = default;
};

}  // namespace orvane::platform
