#pragma once

#include <string>
#include <vector>

namespace orvane {

/// Thrown inside the codec while reading and turned into a `DecodeError` at the codec's
/// entry points; it never leaves them. Each level of the read adds its member name or index
/// on the way out, so the success path pays nothing for paths.
struct DecodeFailure {
    std::vector<std::string> reversedPath;
    std::string message;

    static DecodeFailure at(std::string message) { return {{}, std::move(message)}; }
};

/// Thrown by the writer for a value JSON cannot hold; turned into an `EncodeError`.
struct EncodeFailure {
    std::string message;
};

}  // namespace orvane
