/*
 * Caps glibc's malloc arenas at two and trims free heap memory; elsewhere both calls do nothing.
 */
#include "Posix/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvane::platform {

void ProcessMemory::limitArenas() {
#if defined(__GLIBC__)
    ::mallopt(M_ARENA_MAX, 2);
#endif
}

void ProcessMemory::returnFreePages() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace orvane::platform
