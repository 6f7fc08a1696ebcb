/*
 * Chooses the device to record from by UID: the user's choice if it is present, otherwise the
 * first built-in or wired candidate.
 */
#include "Voice/MicrophoneRanking.h"

namespace orvane {

std::optional<std::string> MicrophoneRanking::resolve(const std::optional<std::string>& choice,
                                                      const std::vector<Candidate>& among,
                                                      bool lidClosed) {
    if (choice) {
        // Returns before the search, so following the system default never falls through to the
        // ranking.
        if (*choice == systemDefaultChoice) return std::nullopt;
        for (const auto& candidate : among)
            if (candidate.uid == *choice) return choice;
    }
    return fastest(among, lidClosed);
}

std::optional<std::string> MicrophoneRanking::fastest(const std::vector<Candidate>& candidates,
                                                      bool lidClosed) {
    // Each transport gets its own pass, so a built-in device listed after a wired one still wins.
    if (!lidClosed)
        for (const auto& candidate : candidates)
            if (candidate.transport == MicrophoneTransport::builtIn) return candidate.uid;
    for (const auto& candidate : candidates)
        if (candidate.transport == MicrophoneTransport::wired) return candidate.uid;
    return std::nullopt;
}

}  // namespace orvane
