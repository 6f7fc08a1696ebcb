#pragma once

#include <cstdint>

namespace orvane {

/// The verdict of a stacking check of one staged display.
struct StageOrder {
    enum class Kind {
        inOrder,     ///< the centred window is above the dim and nothing else sits above it
        outOfOrder,  ///< wrong in a way a restack mends
        coveredBy,   ///< another application's window lies in front of the centred window
    };
    Kind kind = Kind::outOfOrder;
    int32_t pid = 0;  ///< the covering process; 0 unless `coveredBy`

    static StageOrder inOrder() { return {Kind::inOrder, 0}; }
    static StageOrder outOfOrder() { return {Kind::outOfOrder, 0}; }
    static StageOrder coveredBy(int32_t pid) { return {Kind::coveredBy, pid}; }

    bool operator==(const StageOrder&) const = default;
};

}  // namespace orvane
