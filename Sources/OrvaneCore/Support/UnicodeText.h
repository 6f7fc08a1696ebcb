#pragma once

#include <string>
#include <string_view>

namespace orvane {

/// Text rules that depend on Unicode (through ICU): case mapping and the like. All take and
/// return UTF-8; ill-formed input bytes become U+FFFD.
struct UnicodeText {
    /// Lower case by the root locale's full case mapping ("ÄB" -> "äb", "İ" -> "i̇").
    static std::string lowercased(std::string_view text);
};

}  // namespace orvane
