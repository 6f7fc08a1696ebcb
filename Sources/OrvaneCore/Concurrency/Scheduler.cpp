/*
 * Converts seconds to a scheduler delay, with NaN and negatives becoming zero.
 */
#include "Concurrency/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace orvane {

std::chrono::nanoseconds delayFromSeconds(double seconds) {
    // About 3.2e18 ns, below the 9.2e18 limit of a signed 64-bit count, so even infinity converts
    // without overflow.
    constexpr double century = 100.0 * 365.25 * 24 * 3600;
    if (std::isnan(seconds) || seconds <= 0) return std::chrono::nanoseconds{0};
    return std::chrono::round<std::chrono::nanoseconds>(
        std::chrono::duration<double>(std::min(seconds, century)));
}

}  // namespace orvane
