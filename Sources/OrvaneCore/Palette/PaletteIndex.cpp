/*
 * Builds the match forms of the items in one pass, adding one entry to each of the three lists per
 * item, so one position serves an item and its texts.
 */
#include "Palette/PaletteIndex.h"

namespace orvane {

PaletteIndex::PaletteIndex(std::vector<PaletteItem> list) : items(std::move(list)) {
    titles.reserve(items.size());
    subtitles.reserve(items.size());
    keywords.reserve(items.size());
    for (const PaletteItem& item : items) {
        titles.emplace_back(item.title);
        subtitles.emplace_back(item.subtitle);
        std::vector<FuzzyText>& words = keywords.emplace_back();
        words.reserve(item.keywords.size());
        for (const std::string& keyword : item.keywords) words.emplace_back(keyword);
    }
}

}  // namespace orvane
