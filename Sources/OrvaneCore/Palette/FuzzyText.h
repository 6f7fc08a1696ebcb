#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// A candidate text in the forms the matcher compares, prepared once when the palette's index
/// is built so that a keystroke prepares only the query. Each character is folded on its own,
/// so one that folds to several ("ß" to "ss", "ﬁ" to "fi") gives several codes; `characterAt`
/// maps them back, so every matched position is a user-perceived character of the text as
/// given and can be highlighted.
struct FuzzyText {
    /// Per folded character: its first scalar, 0 when none.
    std::vector<uint32_t> codes;
    /// Per code: whether a word begins there (only at the first code of a character).
    std::vector<bool> wordStarts;
    std::string folded;
    /// `folded` without U+0020 spaces (other white space stays).
    std::string foldedCompact;
    /// Per code: the position of the character of the text it comes from; empty when every
    /// character gave exactly one code (code i is character i).
    std::vector<uint32_t> characterAt;
    /// The text's number of characters.
    std::size_t characterCount = 0;

    FuzzyText() = default;
    explicit FuzzyText(std::string_view text);

    bool operator==(const FuzzyText&) const = default;
};

}  // namespace orvane
