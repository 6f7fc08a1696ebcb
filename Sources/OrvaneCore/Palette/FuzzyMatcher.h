#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Palette/FuzzyMatch.h"
#include "Palette/FuzzyQuery.h"
#include "Palette/FuzzyText.h"

namespace orvane {

/// Finds a query as an in-order subsequence of a candidate, ignoring case, accents, width and
/// the query's spaces, and scores the best placement: word starts, adjacent letters and early
/// positions score higher. Pure; any thread.
struct FuzzyMatcher {
    FuzzyMatcher() = delete;

    /// Titles come from other programs and queries can be pasted; the alignment table grows
    /// with their product, so only the first characters of each take part. Matches of texts
    /// and queries within these lengths are unaffected.
    static constexpr std::size_t maxTextCharacters = 1024;
    static constexpr std::size_t maxQueryCharacters = 256;

    /// Absent when the query does not occur in the text; an empty query matches with score 0.
    static std::optional<FuzzyMatch> match(const FuzzyQuery& query, const FuzzyText& text);
    static std::optional<FuzzyMatch> match(std::string_view query, std::string_view text);

  private:
    static std::optional<FuzzyMatch> bestAlignment(const uint32_t* query, std::size_t m,
                                                   const uint32_t* text, std::size_t n,
                                                   const std::vector<bool>& boundaries);
};

}  // namespace orvane
