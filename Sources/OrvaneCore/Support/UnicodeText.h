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
    /// Upper case by the root locale's full case mapping ("straße" -> "STRASSE").
    static std::string uppercased(std::string_view text);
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

    /// The locale-independent search form: full case folding, the combining marks of the
    /// Combining Diacritical Marks blocks removed after canonical decomposition and the rest
    /// recomposed, and wide or narrow forms replaced by their ordinary forms ("Café" ->
    /// "cafe", "Ａｂｃ" -> "abc", "Straße" -> "strasse"). The character count may change.
    static std::string folded(std::string_view text);

    // Tests of one user-perceived character, as `characters` gives them.
    /// A single lowercase scalar, or a cased character its lowercase mapping leaves alone.
    static bool isLowercaseCharacter(std::string_view character);
    /// A single uppercase scalar, or a cased character its uppercase mapping leaves alone.
    static bool isUppercaseCharacter(std::string_view character);
    /// The first scalar has a numeric type: digits, but also numerals such as U+215A.
    static bool isNumericCharacter(std::string_view character);
    /// The first scalar of the character, 0 for an empty one.
    static char32_t firstScalar(std::string_view character);

    /// A space separator (general category Zs).
    static bool isSpaceSeparator(char32_t scalar);

    /// The locale whose order the user's sorted lists follow: the first set of `LC_ALL`,
    /// `LC_COLLATE` and `LANG`, without encoding or modifier; "" (the root order) for none,
    /// "C" and "POSIX".
    static std::string userCollationLocale();
    /// Keys that order texts as the locale's collator does at secondary strength, case
    /// ignored and accents not: key(a) < key(b) exactly when a sorts before b.
    static std::vector<std::string> caseInsensitiveSortKeys(const std::vector<std::string>& texts,
                                                            std::string_view locale);
};

}  // namespace orvane
