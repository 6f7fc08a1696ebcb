#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/Rect.h"
#include "Overview/OverviewCard.h"
#include "Overview/OverviewSection.h"

namespace orvane {

/// Everything the Overview shows on one display.
struct OverviewDisplay {
    std::string displayUUID;
    Rect screen;                      ///< the display's whole frame
    Rect canvas;                      ///< the part of the visible frame the cards are laid out in
    std::vector<OverviewCard> cards;  ///< tiled cards in tree order, then loose cards
    std::vector<OverviewSection> sections;

    bool operator==(const OverviewDisplay&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("displayUUID", &OverviewDisplay::displayUUID),
                          jsonField("screen", &OverviewDisplay::screen),
                          jsonField("canvas", &OverviewDisplay::canvas),
                          jsonField("cards", &OverviewDisplay::cards),
                          jsonField("sections", &OverviewDisplay::sections)};
    }
};

}  // namespace orvane
