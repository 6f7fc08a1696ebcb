#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

/// Whole decimal numbers written by people: workspace numbers, history positions.
struct DecimalText {
    /// An optional "+" or "-" followed by one or more ASCII digits and nothing else; nothing
    /// for any other text and for numbers outside the 64-bit range.
    static std::optional<int64_t> parseInteger(std::string_view text);
};

}  // namespace orvane
