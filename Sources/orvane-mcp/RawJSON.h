#pragma once

#include <string>

namespace orvane {

/// A JSON text made elsewhere (the daemon's outcome of an arrangement or an opening), handed
/// to the client as it came, without being read or written again.
struct RawJSON {
    std::string text;

    bool operator==(const RawJSON&) const = default;
};

}  // namespace orvane
