#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "Model/DisplayInfo.h"

namespace orvane {

/// Keeps room for the Dock on every display: each visible frame leaves free, on the Dock's
/// edge, at least the largest Dock inset any of the displays reports.
struct DockReservation {
    DockReservation() = delete;

    /// The screen edge the Dock sits on.
    enum class Edge { bottom, left, right };

    /// "bottom", "left" or "right", matched exactly; nothing for any other text.
    static std::optional<Edge> edge(std::string_view rawValue);
    static std::string_view rawValue(Edge edge);

    /// The displays in the same order, their visible frames shrunk on `edge` where they keep
    /// less room than the largest inset; unchanged while the Dock hides itself.
    static std::vector<DisplayInfo> apply(const std::vector<DisplayInfo>& displays, Edge edge,
                                          bool autohide);
};

}  // namespace orvane
