#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Model/Rect.h"
#include "PlistValue.h"

namespace orvane {

/// The window list's rows of all windows except desktop elements (option 16), as the
/// program's one window-list service answers them. Parking and the mover read owners and
/// frames from it; the program entry hands them the service's query.
using WindowListRows = std::function<platform::PlistArray()>;

/// The part of a window-list row that parking and the mover read.
struct WindowListEntry {
    uint32_t windowID = 0;
    int32_t pid = 0;
    /// Standardised: width and height not negative.
    Rect bounds;

    /// None when the number, owner, layer or bounds is missing or of another type, as the
    /// window-list service drops such rows.
    static std::optional<WindowListEntry> from(const platform::PlistValue& row);
    static std::vector<WindowListEntry> all(const platform::PlistArray& rows);
};

}  // namespace orvane
