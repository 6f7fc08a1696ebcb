#pragma once

#include <optional>
#include <string_view>

namespace orvane {

/// The text of a member of a JSON object as it stands in the document, without reading it
/// into a value: what a reply must give back exactly as it came (a request's id, whose number
/// may lie beyond what any value holds).
struct JSONMemberText {
    /// The value's text of the top-level object's member `key` (the last one, as reading
    /// keeps the later of two equal keys), or nothing when the top level is no object or has
    /// no such member. `json` must be a JSON text that reading accepts.
    static std::optional<std::string_view> topLevel(std::string_view json, std::string_view key);
};

}  // namespace orvane
