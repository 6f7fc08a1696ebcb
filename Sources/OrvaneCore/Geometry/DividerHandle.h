#pragma once

#include <string>

#include "Model/Rect.h"
#include "Model/SplitAxis.h"

namespace orvane {

/// The grab area of one split, lying in the gap between its two children.
struct DividerHandle {
    std::string splitID;
    SplitAxis axis = SplitAxis::horizontal;
    Rect frame;
    Rect parentBounds;  ///< the whole rectangle the split divides

    bool operator==(const DividerHandle&) const = default;
};

}  // namespace orvane
