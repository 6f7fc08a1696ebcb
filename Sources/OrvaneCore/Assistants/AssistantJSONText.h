#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

/// The small pieces of JSON text the configuration editor writes and reads itself.
struct AssistantJSONText {
    /// `text` as a JSON string literal, quotes included: quote, backslash and control
    /// characters escaped; forward slashes as "\/" only when `escapeSlashes` is set;
    /// everything else, non-ASCII included, as it is.
    static std::string literal(std::string_view text, bool escapeSlashes);
    /// The value of one JSON string literal (quotes included), escapes resolved; nothing when
    /// the text is not exactly one valid JSON string.
    static std::optional<std::string> decode(std::string_view literal);
};

}  // namespace orvane
