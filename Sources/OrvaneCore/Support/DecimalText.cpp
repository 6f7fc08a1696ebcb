#include "Support/DecimalText.h"

#include <charconv>

namespace orvane {

std::optional<int64_t> DecimalText::parseInteger(std::string_view text) {
    // `from_chars` takes a "-" but refuses a "+": take a "+" off first. Exactly one sign at
    // most, then digits only.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace orvane
