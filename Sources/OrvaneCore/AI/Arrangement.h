#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "AI/ArrangeNode.h"
#include "AI/ArrangedNode.h"
#include "Codec/JSONField.h"

namespace orvane {

/// An arrange request resolved to window numbers, ready for the reducer to apply.
struct Arrangement {
    std::string workspaceID;
    std::string displayUUID;
    ArrangedNode root;
    std::optional<uint32_t> focusWindowID;

    /// The arrangement of a request whose items opened as `windowIDs` (one optional number
    /// per item of `layout`, in item order): the resolved tree, focused on the first
    /// terminal item that opened, else on the tree's first window. Absent when nothing
    /// opened.
    static std::optional<Arrangement> resolved(
        std::string workspaceID, std::string displayUUID, const ArrangeNode& layout,
        const std::vector<std::optional<uint32_t>>& windowIDs);

    bool operator==(const Arrangement&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("workspaceID", &Arrangement::workspaceID),
                          jsonField("displayUUID", &Arrangement::displayUUID),
                          jsonField("root", &Arrangement::root),
                          jsonField("focusWindowID", &Arrangement::focusWindowID)};
    }
};

}  // namespace orvane
