/*
 * Finds a member of a JSON object by scanning the text and returns its value as a slice of that
 * text, without parsing the document. Values are stepped over whole, so keys inside nested objects
 * are not matched. The slice is valid only as long as the caller's text.
 */
#include "JSONMemberText.h"

#include <string>

#include "Codec/JSONCodec.h"

namespace orvane {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// Steps over the string starting at `at` (its opening quote); returns the offset after it.
std::size_t afterString(std::string_view json, std::size_t at) {
    for (++at; at < json.size(); ++at) {
        // An escaped character is skipped, so \" does not end the string.
        if (json[at] == '\\')
            ++at;
        else if (json[at] == '"')
            return at + 1;
    }
    return json.size();
}

/// Steps over the value starting at `at`; returns the offset after it.
std::size_t afterValue(std::string_view json, std::size_t at) {
    if (at >= json.size()) return at;
    if (json[at] == '"') return afterString(json, at);
    if (json[at] == '{' || json[at] == '[') {
        // Both bracket kinds share one count, and strings are jumped over so that brackets inside
        // them do not count. In [1,{"a":"}"}] the depth goes 1, 2, 1, 0.
        std::size_t depth = 0;
        while (at < json.size()) {
            const char c = json[at];
            if (c == '"') {
                at = afterString(json, at);
                continue;
            }
            ++at;
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) break;
        }
        return at;
    }
    while (at < json.size() && json[at] != ',' && json[at] != '}' && json[at] != ']' &&
           !isSpace(json[at]))
        ++at;
    return at;
}

std::size_t afterSpace(std::string_view json, std::size_t at) {
    while (at < json.size() && isSpace(json[at])) ++at;
    return at;
}

bool keyIs(std::string_view quoted, std::string_view key) {
    if (quoted.find('\\') == std::string_view::npos)
        return quoted.substr(1, quoted.size() - 2) == key;
    auto decoded = decodeJSON<std::string>(quoted);
    return decoded && *decoded == key;
}

}  // namespace

std::optional<std::string_view> JSONMemberText::topLevel(std::string_view json,
                                                         std::string_view key) {
    std::size_t at = afterSpace(json, 0);
    if (at >= json.size() || json[at] != '{') return std::nullopt;
    std::optional<std::string_view> found;
    at = afterSpace(json, at + 1);
    while (at < json.size() && json[at] == '"') {
        const std::size_t keyEnd = afterString(json, at);
        const std::string_view quoted = json.substr(at, keyEnd - at);
        // The 1 steps over the colon, with space allowed on both sides.
        const std::size_t valueBegin = afterSpace(json, afterSpace(json, keyEnd) + 1);
        const std::size_t valueEnd = afterValue(json, valueBegin);
        // The scan goes on after a match, so the last of duplicate keys wins.
        if (keyIs(quoted, key)) found = json.substr(valueBegin, valueEnd - valueBegin);
        at = afterSpace(json, valueEnd);
        if (at < json.size() && json[at] == ',') at = afterSpace(json, at + 1);
    }
    return found;
}

}  // namespace orvane
