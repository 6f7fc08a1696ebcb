#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// A candidate text in the forms the matcher compares, prepared once when the palette's index
/// is built so that a keystroke prepares only the query. Positions are user-perceived
/// characters of the text as given: `codes` and `wordStarts` have one entry per character,
/// whatever folding did to the count, so every matched position can be highlighted.
struct FuzzyText {
    /// Per character: the first scalar of its folded form (of its lowercased form, or of the
    /// character itself, when folding changed the character count), 0 when none.
    std::vector<uint32_t> codes;
    /// Per character: whether a word begins there.
    std::vector<bool> wordStarts;
    std::string folded;
    /// `folded` without U+0020 spaces (other white space stays).
    std::string foldedCompact;

    FuzzyText() = default;
    explicit FuzzyText(std::string_view text);

    bool operator==(const FuzzyText&) const = default;
};

}  // namespace orvane
