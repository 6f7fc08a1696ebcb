/*
 * Turns the text of a hide-level request into its fields and writes the matching trace line. parse
 * splits the text into views, reads the first piece as the level and the second as the duration,
 * and keeps the defaults for what is absent or unreadable.
 */
#include "Diagnostics/HideLevelRequest.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "Support/DecimalText.h"

namespace orvane {

namespace {

std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        // A blank at the current position gives an empty piece, which is skipped: "all  5" yields
        // just "all" and "5".
        if (stop > at) out.push_back(text.substr(at, stop - at));
        at = stop + 1;
    }
    return out;
}

std::optional<double> finiteNumber(std::string_view text) {
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars does not accept a leading plus sign, so "+5" is read from the digit on.
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

HideLevelRequest HideLevelRequest::parse(std::string_view object) {
    HideLevelRequest request;
    const auto parts = pieces(object);
    if (parts.empty()) return request;
    request.label = std::string(parts[0]);
    if (parts[0] == "all")
        request.all = true;
    else
        request.level = DecimalText::parseInteger(parts[0]);
    if (parts.size() > 1)
        if (auto seconds = finiteNumber(parts[1])) request.seconds = *seconds;
    return request;
}

std::string HideLevelRequest::traceLine(std::size_t count) const {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // The shortest form of 10 is "10", which becomes "10.0"; "0.5" and "1e+30" stay as they are.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return "debug: hiding " + std::to_string(count) + " windows at level " + label + " for " +
           text + "s";
}

}  // namespace orvane
