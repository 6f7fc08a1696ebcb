#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "Model/OrvaneState.h"
#include "Model/Rect.h"

namespace orvane::testing {

/// Where the layout engine puts the windows of the active layouts: the frames of the shown
/// ones, and the tabs not shown (which are parked).
struct ComputedLayout {
    std::map<uint32_t, Rect> frames;
    std::set<uint32_t> hiddenTabs;
};

ComputedLayout computedLayout(const OrvaneState& state);

/// The same frame on the pixel grid: X keeps whole pixels, the layout may split one.
bool samePixels(const Rect& laidOut, const Rect& onServer);

}  // namespace orvane::testing
