#pragma once

#include <cstdint>
#include <vector>

#include "Palette/PaletteItem.h"

namespace orvane {

/// One ranked row: the item, the character positions of its title or subtitle to highlight
/// (at most one of the two lists is filled) and its score. Rows made without a query carry
/// no positions and score 0.
struct PaletteResult {
    PaletteItem item;
    std::vector<int64_t> titleIndices;
    std::vector<int64_t> subtitleIndices;
    int64_t score = 0;

    bool operator==(const PaletteResult&) const = default;
};

}  // namespace orvane
