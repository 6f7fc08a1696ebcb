/*
 * Rations repeated corrections by counting attempts in a map keyed by text. `admit` first drops
 * expired entries, then lets a placement or park through while its count is below the limit.
 * `settle` drops the entries of windows that no longer violate the layout, so a later relapse
 * starts from zero. The public methods that touch the map take `lock_` themselves, while the
 * private `record` relies on its caller holding it.
 */
#include "Reconcile/ReconcileAttemptLedger.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace orvane {

namespace {

/// A coordinate truncated toward zero, written without ever converting it to an integer.
std::string wholeNumberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    double whole = std::trunc(value);
    if (whole == 0) return "0";  // also -0.5, which truncates to -0
    // The largest double has 309 digits, so with a sign and the terminator it fits.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", whole);
    return text;
}

bool movedMoreThanTwoPoints(const Rect& a, const Rect& b) {
    return !a.isWithin(b, 2);
}

}  // namespace

ReconcileAttemptLedger::ReconcileAttemptLedger(int64_t maxAttempts, double window)
    : maxAttempts_(maxAttempts), window_(window) {}

// Truncation lets targets that differ by a fraction share one count: widths 720.2 and 720.9 both
// become "720".
std::string ReconcileAttemptLedger::key(const ReconcilePlan::Placement& placement) {
    const Rect& f = placement.frame;
    return std::to_string(placement.windowID) + "@" + wholeNumberText(f.x) + "," +
           wholeNumberText(f.y) + "," + wholeNumberText(f.width) + "," + wholeNumberText(f.height);
}

std::string ReconcileAttemptLedger::parkKey(uint32_t windowID) {
    return "park:" + std::to_string(windowID);
}

std::optional<uint32_t> ReconcileAttemptLedger::windowID(std::string_view key) {
    std::string_view number = key;
    if (key.starts_with("park:")) {
        number = key.substr(5);
    } else if (auto at = key.find('@'); at != std::string_view::npos) {
        number = key.substr(0, at);
    }
    if (number.empty()) return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Overflow past 32 bits and trailing characters both yield nothing, so "12x@0,0,5,5" names no
    // window rather than window 12.
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    return value;
}

bool ReconcileAttemptLedger::record(const std::string& key, TimePoint now,
                                    const std::optional<Rect>& actual) {
    Entry entry;
    if (auto found = attempts_.find(key); found != attempts_.end()) {
        entry = found->second;
    } else {
        entry = Entry{0, now, actual};
    }
    if (entry.actual && actual && movedMoreThanTwoPoints(*entry.actual, *actual)) {
        // Restarts the time span along with the count: with a limit of 3, a window refused after
        // three attempts gets three more once it has moved.
        entry = Entry{0, now, actual};
    }
    // A refusal writes nothing, so later frames are still compared with the one from the last
    // admitted attempt, and slow drift adds up until it passes the threshold.
    if (entry.count >= maxAttempts_) return false;
    attempts_[key] = Entry{entry.count + 1, entry.first, actual};
    return true;
}

ReconcilePlan ReconcileAttemptLedger::admit(const ReconcilePlan& plan, TimePoint now) {
    std::lock_guard guard(lock_);
    // Age runs from the first attempt, which `record` carries over, not from the latest one. An
    // entry exactly `window_` seconds old is dropped.
    std::erase_if(attempts_, [&](const auto& item) {
        return !(std::chrono::duration<double>(now - item.second.first).count() < window_);
    });

    std::map<uint32_t, std::optional<Rect>> actualFrames;
    for (const auto& violation : plan.violations)
        actualFrames.try_emplace(violation.windowID, violation.actual);

    ReconcilePlan admitted;
    for (const auto& placement : plan.place) {
        std::optional<Rect> actual;
        if (auto found = actualFrames.find(placement.windowID); found != actualFrames.end())
            actual = found->second;
        if (record(key(placement), now, actual)) admitted.place.push_back(placement);
    }
    // Parks carry no frame to compare, so movement never restarts their count; expiry or `settle`
    // does.
    for (uint32_t window : plan.park) {
        std::string parkingKey = parkKey(window);
        Entry entry{0, now, std::nullopt};
        if (auto found = attempts_.find(parkingKey); found != attempts_.end())
            entry = found->second;
        if (entry.count >= maxAttempts_) continue;
        attempts_[parkingKey] = Entry{entry.count + 1, entry.first, std::nullopt};
        admitted.park.push_back(window);
    }
    admitted.violations = plan.violations;
    return admitted;
}

void ReconcileAttemptLedger::settle(const std::set<uint32_t>& stillViolating) {
    std::lock_guard guard(lock_);
    std::erase_if(attempts_, [&](const auto& item) {
        auto window = windowID(item.first);
        return !window || !stillViolating.contains(*window);
    });
}

std::set<uint32_t> ReconcileAttemptLedger::exhaustedWindowIDs() const {
    std::lock_guard guard(lock_);
    std::set<uint32_t> result;
    for (const auto& [key, entry] : attempts_) {
        if (entry.count < maxAttempts_) continue;
        if (auto window = windowID(key)) result.insert(*window);
    }
    return result;
}

}  // namespace orvane
