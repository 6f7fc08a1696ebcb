#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"
#include "Model/Rect.h"

namespace orvane {

/// One tab bar to draw: the tabs of one pane, where the bar goes and the pane it belongs to.
struct TabBarSpec {
    std::string paneID;
    Rect frame;
    Rect containerFrame;  ///< the whole pane the bar belongs to
    std::vector<uint32_t> windowIDs;
    int64_t activeIndex = 0;
    bool autoHide = false;  ///< only the bar of a zoomed pane, which lies over its window

    /// A bar whose container is `containerFrame`, or the bar's own frame when that is absent.
    static TabBarSpec make(std::string paneID, Rect frame, std::optional<Rect> containerFrame,
                           std::vector<uint32_t> windowIDs, int64_t activeIndex, bool autoHide) {
        return TabBarSpec{std::move(paneID),    frame,       containerFrame.value_or(frame),
                          std::move(windowIDs), activeIndex, autoHide};
    }

    bool operator==(const TabBarSpec&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("paneID", &TabBarSpec::paneID),
                          jsonField("frame", &TabBarSpec::frame),
                          jsonField("containerFrame", &TabBarSpec::containerFrame),
                          jsonField("windowIDs", &TabBarSpec::windowIDs),
                          jsonField("activeIndex", &TabBarSpec::activeIndex),
                          jsonField("autoHide", &TabBarSpec::autoHide)};
    }
};

}  // namespace orvane
