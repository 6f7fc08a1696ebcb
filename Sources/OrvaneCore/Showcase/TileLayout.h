#pragma once

#include <array>

#include "SystemTint.h"
#include "UnitRect.h"

namespace orvane::showcase {

/// The three tiled windows most scenes start from: a full-height tile on the left and two
/// stacked on the right, with margins of 0.025 across, 0.05 down and gaps of 0.02. Tile i
/// wears `accents[i]`.
struct TileLayout {
    static constexpr std::array<UnitRect, 3> all{{
        {0.025, 0.05, 0.465, 0.90},
        {0.51, 0.05, 0.465, 0.44},
        {0.51, 0.51, 0.465, 0.44},
    }};
    static constexpr std::array<SystemTint, 3> accents{SystemTint::blue, SystemTint::purple,
                                                       SystemTint::orange};
};

}  // namespace orvane::showcase
