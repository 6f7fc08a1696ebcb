#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Windows/WindowMove.h"

namespace orvane {

/// Splits a batch of moves into lanes, one per owning application, so that the mover can
/// run the applications in parallel while each application's moves stay in order.
struct WindowMovePlan {
    WindowMovePlan() = delete;

    using Lane = std::vector<WindowMove>;

    /// Only each window's last move survives, at the position of that last move. Lanes are
    /// ordered by the first surviving move of their application; a window without an owner
    /// gets a lane of its own at its position. Inside a lane the places come first, then
    /// the parks, each in batch order.
    static std::vector<Lane> lanes(const std::vector<WindowMove>& moves,
                                   const std::function<std::optional<int32_t>(uint32_t)>& pidOf);
};

}  // namespace orvane
