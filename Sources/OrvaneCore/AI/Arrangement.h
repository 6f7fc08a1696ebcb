#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "AI/ArrangedNode.h"
#include "Codec/JSONField.h"

namespace orvane {

/// An arrange request resolved to window numbers, ready for the reducer to apply.
struct Arrangement {
    std::string workspaceID;
    std::string displayUUID;
    ArrangedNode root;
    std::optional<uint32_t> focusWindowID;

    bool operator==(const Arrangement&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("workspaceID", &Arrangement::workspaceID),
                          jsonField("displayUUID", &Arrangement::displayUUID),
                          jsonField("root", &Arrangement::root),
                          jsonField("focusWindowID", &Arrangement::focusWindowID)};
    }
};

}  // namespace orvane
