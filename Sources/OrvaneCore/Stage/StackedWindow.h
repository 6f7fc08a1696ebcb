#pragma once

#include <cstdint>
#include <optional>

#include "Model/Rect.h"

namespace orvane {

/// One row of the window list as the stacking check reads it; a field the row lacks is
/// absent, and such a row is passed over.
struct StackedWindow {
    std::optional<int64_t> layer;
    std::optional<uint32_t> number;
    std::optional<int32_t> ownerPID;
    std::optional<Rect> bounds;  ///< y down

    bool operator==(const StackedWindow&) const = default;
};

}  // namespace orvane
