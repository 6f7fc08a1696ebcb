#pragma once

#include <string>

namespace orvane {

/// Why a JSON text could not be read as the requested value. `path` names the members and
/// array positions that led to the problem ("workspaces[0].layoutsByTopology"), empty at the
/// top level; `message` says what was wrong there.
struct DecodeError {
    std::string path;
    std::string message;

    /// "path: message", or the message alone at the top level.
    std::string description() const;
    bool operator==(const DecodeError&) const = default;
};

/// Why a value could not be written as JSON (a NaN or infinity, text that is not UTF-8).
struct EncodeError {
    std::string message;
    bool operator==(const EncodeError&) const = default;
};

}  // namespace orvane
