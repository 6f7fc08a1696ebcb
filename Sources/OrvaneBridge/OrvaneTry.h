#pragma once

#include <functional>
#include <string>

namespace orvane {

/// An error made from a platform exception at the boundary below.
struct BridgedError {
    static constexpr const char* exceptionDomain = "com.kelvora.orvane.exception";
    std::string domain;
    int code = 0;
    std::string localizedDescription;
    bool operator==(const BridgedError&) const = default;
};

/// The one place where an exception of the audio engine (`AudioEngineException`, thrown
/// while a tap is installed) becomes an error value: runs `block`, true when it ran to its
/// end; false when it threw that exception, with `error` (when given) set to the exception
/// domain, code 1 and the exception's reason (its name when it has none). Exceptions of any
/// other kind pass through.
bool OrvaneTry(const std::function<void()>& block, BridgedError* error);

}  // namespace orvane
