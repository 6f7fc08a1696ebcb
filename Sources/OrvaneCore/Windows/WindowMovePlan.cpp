/*
 * A first pass notes each window's last index, a second deals the surviving moves into lanes by
 * process, and a final pass shifts places ahead of parks.
 */
#include "Windows/WindowMovePlan.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace orvane {

std::vector<WindowMovePlan::Lane> WindowMovePlan::lanes(
    const std::vector<WindowMove>& moves,
    const std::function<std::optional<int32_t>(uint32_t)>& pidOf) {
    std::unordered_map<uint32_t, std::size_t> lastMove;
    lastMove.reserve(moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) lastMove[moves[i].windowID()] = i;

    std::vector<Lane> lanes;
    std::map<int32_t, std::size_t> laneOfPid;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const auto& move = moves[i];
        // For moves of windows 7, 8, 7 the last index of 7 is 2, so the move at 0 is dropped.
        if (lastMove[move.windowID()] != i) continue;
        const auto pid = pidOf(move.windowID());
        if (!pid) {
            lanes.push_back({move});
            continue;
        }
        // lanes.size() is the slot a new lane will take; an index outlives the vector's
        // reallocation, as a reference would not.
        auto [it, added] = laneOfPid.try_emplace(*pid, lanes.size());
        if (added) lanes.emplace_back();
        lanes[it->second].push_back(move);
    }
    for (auto& lane : lanes)
        std::stable_partition(lane.begin(), lane.end(),
                              [](const WindowMove& move) { return !move.isPark(); });
    return lanes;
}

}  // namespace orvane
