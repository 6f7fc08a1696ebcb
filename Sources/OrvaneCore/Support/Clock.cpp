/*
 * Serves real time straight from the standard clocks, or virtual time from two stored points that
 * move only through advance(), under one mutex.
 */
#include "Support/Clock.h"

namespace orvane {

double Clock::uptimeSeconds() const {
    return std::chrono::duration<double>(uptime().time_since_epoch()).count();
}

std::chrono::steady_clock::time_point SystemClock::uptime() const {
    return std::chrono::steady_clock::now();
}

std::chrono::system_clock::time_point SystemClock::wallTime() const {
    return std::chrono::system_clock::now();
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock(std::chrono::system_clock::time_point wallStart) : wall_(wallStart) {}

std::chrono::steady_clock::time_point ManualClock::uptime() const {
    std::lock_guard lock(mutex_);
    return uptime_;
}

std::chrono::system_clock::time_point ManualClock::wallTime() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

// Both points move under one lock, yet a caller reading uptime() and then wallTime() locks twice,
// so an advance may fall between the two reads.
void ManualClock::advance(std::chrono::nanoseconds by) {
    std::lock_guard lock(mutex_);
    uptime_ += by;
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
}

}  // namespace orvane
