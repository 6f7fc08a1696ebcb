#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Palette/PaletteItem.h"

namespace orvane {

/// The arithmetic of the palette's usage record: how often and how recently each item was
/// chosen, and the boost that earns in ranking. The caller reads and writes the stored table
/// (item id to [count, seconds since 1970 of the last use]) and passes the time in.
struct PaletteUsageTable {
    PaletteUsageTable() = delete;

    /// Id to its stored numbers; a well-formed entry holds two. Key order is the order the
    /// record's trimming keeps among equal times.
    using Entries = std::map<std::string, std::vector<double>>;
    static constexpr std::size_t maxEntries = 200;

    /// The table after one more use of `id` at `now`: its count plus one (1 when it had none)
    /// and its time `now`; beyond `maxEntries` ids the least recently used others go.
    static Entries recorded(Entries entries, const std::string& id, double now);
    /// min(count × 5, 30) / (days since the last use + 1), truncated, for every entry of two
    /// finite numbers whose boost is above 0. A time in the future counts as now.
    static PaletteBoosts boosts(const Entries& entries, double now);
};

}  // namespace orvane
