#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "Model/DisplayInfo.h"
#include "Model/Rect.h"

namespace orvane {

/// One planned picture flight of a stage change, before the interface turns it into an
/// animation: the pictures' rectangles and window sets, whose application's icon marks it,
/// and which window it waits for.
struct StageFlight {
    DisplayInfo display;
    Rect from;
    Rect to;
    /// The display has a staged pane after the change.
    bool centring = false;
    bool backdropBefore = false;
    bool backdropAfter = false;
    std::set<uint32_t> fadingWindowIDs;
    std::set<uint32_t> appearingWindowIDs;
    std::set<uint32_t> containerWindowIDs;
    std::set<uint32_t> excludedWindowIDs;
    /// The process whose application's icon the picture shows; none without a record.
    std::optional<int32_t> iconPID;
    /// The window that must reach its laid-out frame before the picture goes; none: there is
    /// nothing to wait for (the window leaves the tiles).
    std::optional<uint32_t> landingWindowID;

    bool operator==(const StageFlight&) const = default;
};

}  // namespace orvane
