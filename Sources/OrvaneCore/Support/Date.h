#pragma once

#include <chrono>

namespace orvane {

/// A point in wall time, as seconds (with fraction) since 1 January 2001 00:00:00 UTC: the
/// form in which saved layouts and the layout history stamp their entries. Kept as the
/// number itself so that writing and reading give back the same value exactly.
struct Date {
    /// Unix seconds less this are seconds since the reference date.
    static constexpr double unixSecondsOfReferenceDate = 978307200.0;

    double secondsSinceReferenceDate = 0;

    static Date fromTimePoint(std::chrono::system_clock::time_point time) {
        using Seconds = std::chrono::duration<double>;
        double unixSeconds = std::chrono::duration_cast<Seconds>(time.time_since_epoch()).count();
        return Date{unixSeconds - unixSecondsOfReferenceDate};
    }
    double unixSeconds() const { return secondsSinceReferenceDate + unixSecondsOfReferenceDate; }

    bool operator==(const Date&) const = default;
};

}  // namespace orvane
