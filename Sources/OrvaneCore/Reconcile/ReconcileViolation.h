#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "Codec/JSONField.h"
#include "Model/Rect.h"

namespace orvane {

/// One way the windows on screen differ from the layout the model wants.
struct ReconcileViolation {
    enum class Kind {
        activeTabMisplaced,
        activeTabHidden,
        inactiveTabVisible,
        foreignWorkspaceVisible
    };

    uint32_t windowID = 0;
    Kind kind = Kind::activeTabMisplaced;
    std::optional<Rect> expected;  ///< absent for a window that should be out of sight
    std::optional<Rect> actual;    ///< absent when the window has no on-screen frame

    bool operator==(const ReconcileViolation&) const = default;

    static constexpr auto jsonFields() {
        using V = ReconcileViolation;
        return std::tuple{jsonField("windowID", &V::windowID), jsonField("kind", &V::kind),
                          jsonField("expected", &V::expected), jsonField("actual", &V::actual)};
    }
};

inline const std::array<std::string_view, 4>& jsonRawValues(ReconcileViolation::Kind) {
    static constexpr std::array<std::string_view, 4> names{
        "activeTabMisplaced", "activeTabHidden", "inactiveTabVisible", "foreignWorkspaceVisible"};
    return names;
}

}  // namespace orvane
