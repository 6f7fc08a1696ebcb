#pragma once

#include <string>

namespace orvane {

/// Why opening an application, a web page, a terminal or one of their windows failed. The
/// message is shown or returned to the requester as it is.
struct OpenError {
    std::string message;

    const std::string& description() const { return message; }
    bool operator==(const OpenError&) const = default;
};

}  // namespace orvane
