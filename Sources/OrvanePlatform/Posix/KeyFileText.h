#pragma once

#include <string_view>

namespace orvane::platform {

/// A line of a desktop entry or mimeapps.list file without the blanks around it (spaces,
/// tabs and the carriage return of a file written with CRLF line ends).
inline std::string_view trimmedKeyFileText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}  // namespace orvane::platform
