#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Voice/MicrophoneTransport.h"

namespace orvane {

/// Which input device voice listening records from, decided on device UIDs and transports
/// alone so that the rule runs without any audio system. The caller reads the devices, the
/// lid and the user's choice afresh each time; nothing is kept here.
struct MicrophoneRanking {
    /// The stored choice that means "follow the system's default input".
    static constexpr std::string_view systemDefaultChoice = "system-default";

    struct Candidate {
        std::string uid;
        MicrophoneTransport transport = MicrophoneTransport::other;
        bool operator==(const Candidate&) const = default;
    };

    /// The UID to record from; absent means the system's default input. A connected device
    /// the user chose wins whatever its transport and the lid; a chosen one that is gone
    /// falls back to `fastest`.
    static std::optional<std::string> resolve(const std::optional<std::string>& choice,
                                              const std::vector<Candidate>& among, bool lidClosed);
    /// The first built-in device (skipped while the lid is closed), else the first wired
    /// one; wireless and other devices never.
    static std::optional<std::string> fastest(const std::vector<Candidate>& candidates,
                                              bool lidClosed);
};

}  // namespace orvane
