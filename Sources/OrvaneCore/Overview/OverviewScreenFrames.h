#pragma once

#include <cstdint>
#include <map>

#include "Model/OrvaneState.h"
#include "Model/Rect.h"

namespace orvane {

/// Where the windows of a state show on screen, as the Overview's card flights start from
/// and end at: the frames the layout wants shown, then every other top-level window that
/// shows on its display (pinned to all workspaces, or of the workspace its display shows),
/// is not minimised and is not parked, at its recorded frame. Display-bounds coordinates
/// (y down). Pure.
struct OverviewScreenFrames {
    static std::map<uint32_t, Rect> frames(const OrvaneState& state);
};

}  // namespace orvane
