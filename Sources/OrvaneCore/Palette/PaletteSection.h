#pragma once

#include <string>
#include <vector>

#include "Palette/PaletteResult.h"

namespace orvane {

/// A titled group of rows ("Top Hit", "Recent", "Workspaces", ...); never empty when ranked.
struct PaletteSection {
    std::string title;
    std::vector<PaletteResult> results;

    bool operator==(const PaletteSection&) const = default;
};

}  // namespace orvane
