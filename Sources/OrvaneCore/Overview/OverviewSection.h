#pragma once

#include <string>
#include <tuple>

#include "Codec/JSONField.h"
#include "Model/Rect.h"

namespace orvane {

/// A titled group of loose cards: the floating container's or the pop-ups'.
struct OverviewSection {
    std::string title;
    Rect frame;  ///< the cards' bounding box, extended upward by the header

    bool operator==(const OverviewSection&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("title", &OverviewSection::title),
                          jsonField("frame", &OverviewSection::frame)};
    }
};

}  // namespace orvane
