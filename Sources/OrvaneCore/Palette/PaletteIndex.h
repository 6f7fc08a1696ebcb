#pragma once

#include <vector>

#include "Palette/FuzzyText.h"
#include "Palette/PaletteItem.h"

namespace orvane {

/// Items with the match forms of their texts, built once per palette opening so that a
/// keystroke prepares nothing per item. The lists line up with `items`: one subtitle entry
/// even for an empty subtitle, one keyword list even when it is empty.
struct PaletteIndex {
    /// In catalogue order, which breaks ties in ranking.
    std::vector<PaletteItem> items;
    std::vector<FuzzyText> titles;
    std::vector<FuzzyText> subtitles;
    std::vector<std::vector<FuzzyText>> keywords;

    PaletteIndex() = default;
    explicit PaletteIndex(std::vector<PaletteItem> items);
};

}  // namespace orvane
