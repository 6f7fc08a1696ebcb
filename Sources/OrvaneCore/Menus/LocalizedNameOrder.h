#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvane {

/// The order in which a list shows names to the user: the collation of the user's locale
/// at secondary strength (case never decides, accents do), stable, so names that compare
/// equal keep their order. Pure.
struct LocalizedNameOrder {
    /// The indices of `names` in display order.
    static std::vector<std::size_t> order(const std::vector<std::string>& names);
};

}  // namespace orvane
