#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Codec/JSONField.h"

namespace orvane {

/// A word the user taught the voice commands, and the ways the recogniser mishears it.
/// Its identity is `text` in lower case (see `identity()`).
struct VoiceWord {
    std::string text;
    std::vector<std::string> heardAs;

    /// `text` lower-cased by the Unicode rules.
    std::string identity() const;
    /// Misheard spellings typed as one comma-separated text: the pieces trimmed of spaces
    /// and tabs, empty pieces dropped.
    static std::vector<std::string> spellings(std::string_view text);
    bool operator==(const VoiceWord&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("text", &VoiceWord::text),
                          jsonField("heardAs", &VoiceWord::heardAs)};
    }
};

}  // namespace orvane
