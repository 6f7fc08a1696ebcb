#pragma once

#include <cstdint>
#include <vector>

namespace orvane {

/// Where and how well a query occurs in a candidate text.
struct FuzzyMatch {
    /// Higher is better; may be negative.
    int64_t score = 0;
    /// For each query code in order, the character position in the candidate it matched;
    /// strictly increasing, empty for an empty query.
    std::vector<int64_t> indices;

    bool operator==(const FuzzyMatch&) const = default;
};

}  // namespace orvane
