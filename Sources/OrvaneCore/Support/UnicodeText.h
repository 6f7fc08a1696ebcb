#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

/// Text rules that depend on Unicode (through ICU): case mapping and the like. All take and
/// return UTF-8; ill-formed input bytes become U+FFFD.
struct UnicodeText {
    /// Lower case by the root locale's full case mapping ("ÄB" -> "äb", "İ" -> "i̇").
    static std::string lowercased(std::string_view text);
    /// Equal ignoring case: full case folding, canonically equivalent forms equal
    /// ("Straße" and "STRASSE", "é" composed and decomposed).
    static bool equalIgnoringCase(std::string_view a, std::string_view b);
    /// Without white space and line breaks (the Unicode White_Space property) at both ends.
    static std::string trimmingWhitespace(std::string_view text);

    /// The user-perceived characters (extended grapheme clusters) of a text, in order; their
    /// concatenation is the text (after ill-formed bytes were replaced).
    static std::vector<std::string> characters(std::string_view text);

    /// Whether a character is a letter or a number of any script: its first code point is in
    /// a general category L (letters) or N (numbers). Marks that follow belong to it.
    static bool isLetterOrNumber(std::string_view character);

    /// The Unicode scalars of a text, in order; each ill-formed byte sequence gives U+FFFD.
    static std::u32string scalars(std::string_view text);
    /// A scalar in a general category L (letters), M (marks) or N (numbers).
    static bool isAlphanumeric(char32_t scalar);
    /// UTF-8 for the scalars.
    static std::string utf8(std::u32string_view scalars);
    /// The length of the well-formed UTF-8 sequence that starts at `text[offset]`, or 0 when
    /// the bytes there are ill-formed. `offset` must be inside `text`.
    static std::size_t sequenceLength(std::string_view text, std::size_t offset);
    /// Whether the bytes are well-formed UTF-8.
    static bool isValidUTF8(std::string_view text);
    /// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by
    /// U+FFFD, as the socket's writer does; valid text comes back unchanged.
    static std::string validUTF8(std::string_view text);
    /// The canonically composed form (NFC): canonically equivalent texts give the same bytes.
    static std::string composed(std::string_view text);
    /// The standard text order: the scalars of the canonically composed forms compared one
    /// by one (so "B" comes before "a", and "é" composed or decomposed sorts the same).
    static bool precedes(std::string_view a, std::string_view b);
};

}  // namespace orvane
