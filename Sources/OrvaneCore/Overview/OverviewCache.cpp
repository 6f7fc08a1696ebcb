/*
 * Derives the picture budget from the machine's memory: 8 GiB allow 256 MiB, and from 16 GiB on
 * the ceiling holds.
 */
#include "Overview/OverviewCache.h"

#include <unistd.h>

#include <limits>

namespace orvane {

int64_t overviewCacheBudget(int64_t physicalMemoryBytes) {
    constexpr int64_t ceiling = int64_t{512} << 20;
    return std::min(physicalMemoryBytes / 32, ceiling);
}

int64_t physicalMemoryBytes() {
    static const int64_t bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        // An unreadable size becomes 0, which makes the budget 0 too, so that only protected
        // pictures stay cached.
        if (pages <= 0 || pageSize <= 0) return int64_t{0};
        int64_t product = 0;
        if (__builtin_mul_overflow(int64_t{pages}, int64_t{pageSize}, &product))
            return std::numeric_limits<int64_t>::max();
        return product;
    }();
    return bytes;
}

}  // namespace orvane
