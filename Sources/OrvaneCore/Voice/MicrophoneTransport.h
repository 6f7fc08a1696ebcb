#pragma once

#include <optional>
#include <string_view>

namespace orvane {

/// How an input device reaches the machine, as far as choosing a microphone cares: a
/// built-in one is nearest, a wired one is next, and wireless or unknown ones are never
/// picked without being asked for (their latency and battery are not ours to spend).
enum class MicrophoneTransport { builtIn, wired, wireless, other };

/// The stored name of a transport: the case name.
constexpr std::string_view rawValue(MicrophoneTransport transport) {
    switch (transport) {
        case MicrophoneTransport::builtIn:
            return "builtIn";
        case MicrophoneTransport::wired:
            return "wired";
        case MicrophoneTransport::wireless:
            return "wireless";
        case MicrophoneTransport::other:
            return "other";
    }
    return "other";
}

/// The transport of a stored name, exact and case-sensitive; absent for any other text.
constexpr std::optional<MicrophoneTransport> microphoneTransport(std::string_view raw) {
    for (auto transport : {MicrophoneTransport::builtIn, MicrophoneTransport::wired,
                           MicrophoneTransport::wireless, MicrophoneTransport::other})
        if (rawValue(transport) == raw) return transport;
    return std::nullopt;
}

}  // namespace orvane
