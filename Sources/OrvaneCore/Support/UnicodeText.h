#pragma once

#include <string>
#include <string_view>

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
};

}  // namespace orvane
