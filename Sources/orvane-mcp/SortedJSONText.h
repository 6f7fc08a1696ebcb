#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

/// Puts the members of every object of a JSON text in key order, writing it compact, without
/// reading it into values: for text the codec's writer made, the result is exactly what
/// reading it and writing it again with sorted keys gives, at a fraction of the cost.
///
/// It answers only text already in the writer's form (any whitespace aside): strings with
/// the writer's escapes only and well-formed UTF-8, keys without escapes, no repeated key,
/// numbers as the writer spells them, nesting within the reader's limit. Anything else is none, and
/// the caller goes the long way, so no text the writer would not make reaches anyone unchecked.
class SortedJSONText {
  public:
    struct Sorted {
        std::string text;
        /// The top-level object's members with their values' text, as in the input; empty
        /// when the top level is not an object.
        std::vector<std::pair<std::string_view, std::string_view>> topLevel;
    };

    static std::optional<Sorted> sort(std::string_view text);
};

}  // namespace orvane
