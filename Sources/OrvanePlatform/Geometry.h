#pragma once

#include <cstdint>

namespace orvane::platform {

/// A window server's window number: the same number the window list reports and that
/// `WindowRecord.id` holds.
using WindowNumber = std::uint32_t;
using Pid = std::int32_t;
/// A display's identifier in the display list (not its UUID, which survives reconnection).
using DisplayID = std::uint32_t;

/// A point in global display coordinates, y down from the main display's top-left corner:
/// the space of window-list bounds and of the "AXPosition" attribute.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

/// A point in the screen list's space: y up from the main display's bottom-left corner
/// (the mouse location). Kept apart from `Point` so the two spaces never mix unconverted.
struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

/// A rectangle in the screen list's space (y up; (x, y) is the bottom-left corner).
struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const ScreenRect&) const = default;
};

}  // namespace orvane::platform
