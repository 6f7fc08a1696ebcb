#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Model/WindowFingerprint.h"
#include "Model/WindowRecord.h"
#include "Persistence/SavedWindowSlot.h"

namespace orvane {

/// Finds the windows of a saved layout again among the live ones. Window numbers do not
/// survive an application's relaunch, so every window also gets a fingerprint that does:
/// its app, document, title and rank among the app's windows.
struct WindowMatcher {
    WindowMatcher() = delete;

    struct Match {
        SavedWindowSlot slot;
        uint32_t windowID = 0;  ///< the live window that fills the slot

        bool operator==(const Match&) const = default;
    };

    /// Every input slot ends up exactly once, in `matched` or in `unmatchedSlots`; no live
    /// window fills two slots.
    struct MatchResult {
        std::vector<Match> matched;
        std::vector<SavedWindowSlot> unmatchedSlots;

        bool operator==(const MatchResult&) const = default;
    };

    /// One fingerprint per record, keyed by window number. The ordinal is the record's
    /// 0-based rank among the records of the same app in ascending window number.
    static std::map<uint32_t, WindowFingerprint> fingerprints(
        const std::vector<WindowRecord>& windows);

    /// Fills the slots from the live windows, strongest evidence first over all slots: the
    /// saved window number, the document, the exact title, a title prefix, the rank within
    /// the app, and last any window of the same app. Ties go to the earlier slot and, among
    /// the windows, to the one earlier in `liveWindows`.
    static MatchResult match(const std::vector<SavedWindowSlot>& slots,
                             const std::vector<WindowRecord>& liveWindows);

    /// The ordinal of every window by number (see `fingerprints`).
    static std::map<uint32_t, int64_t> ordinals(const std::vector<WindowRecord>& windows);
};

}  // namespace orvane
