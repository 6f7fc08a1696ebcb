#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Model/Rect.h"
#include "Reconcile/ReconcilePlan.h"

namespace orvane {

/// Bounds how often the reconcile pass retries one correction (a move of a window to one
/// target frame, or the parking of a window): at most `maxAttempts` times within `window`
/// seconds of its first attempt, counted afresh when the window's reported frame moved by
/// more than 2 points since the last admitted attempt. Times are uptime (the steady clock),
/// so a change of the wall clock neither stretches nor ends an entry's span.
class ReconcileAttemptLedger {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    ReconcileAttemptLedger(int64_t maxAttempts, double window);
    ReconcileAttemptLedger(const ReconcileAttemptLedger&) = delete;
    ReconcileAttemptLedger& operator=(const ReconcileAttemptLedger&) = delete;

    /// The placements and parks of `plan` that may still be tried (in input order) with the
    /// plan's violations unchanged; records them as attempted at `now`.
    ReconcilePlan admit(const ReconcilePlan& plan, TimePoint now);
    /// Forgets every entry whose key names no window of `stillViolating`.
    void settle(const std::set<uint32_t>& stillViolating);
    /// Windows with an entry that has used up its attempts.
    std::set<uint32_t> exhaustedWindowIDs() const;

    /// "4711@-1440,25,720,875": window, then the target frame truncated toward zero. A
    /// coordinate that is not finite is written "nan", "inf" or "-inf"; one beyond the 64-bit
    /// range is written with all its digits.
    static std::string key(const ReconcilePlan::Placement& placement);
    /// "park:4711".
    static std::string parkKey(uint32_t windowID);
    /// The window a key names, if its number reads as an unsigned 32-bit decimal.
    static std::optional<uint32_t> windowID(std::string_view key);

  private:
    struct Entry {
        int64_t count = 0;
        TimePoint first;
        std::optional<Rect> actual;
    };
    bool record(const std::string& key, TimePoint now, const std::optional<Rect>& actual);

    std::map<std::string, Entry> attempts_;
    mutable std::mutex lock_;
    int64_t maxAttempts_;
    double window_;
};

}  // namespace orvane
