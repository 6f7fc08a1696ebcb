#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

/// What the "hide-level" debug notification asks for: which of our window levels to hide and
/// for how long. Its object is "<level or all> [seconds]".
struct HideLevelRequest {
    /// The first piece as given, "?" when there was none (for the trace line).
    std::string label = "?";
    bool all = false;
    std::optional<std::int64_t> level;
    double seconds = 10.0;

    /// Splits at blanks, dropping empty pieces. "all" matches every level, a decimal integer
    /// that level, anything else (or nothing) no level. A second piece that reads as a finite
    /// number is the duration; otherwise 10 s.
    static HideLevelRequest parse(std::string_view object);

    bool matches(std::int64_t windowLevel) const { return all || level == windowLevel; }

    /// "debug: hiding <count> windows at level <label> for <seconds>s", the seconds written
    /// as the shortest decimal that reads back, with at least one fraction digit ("10.0").
    std::string traceLine(std::size_t count) const;
};

}  // namespace orvane
