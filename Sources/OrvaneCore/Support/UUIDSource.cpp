/*
 * Draws identifiers from the source that is current on the calling thread. The thread-local
 * pointer starts null, which selects that thread's random source, until a ScopedUUIDSource
 * redirects it.
 */
#include "Support/UUIDSource.h"

#include <cstdio>
#include <random>

namespace orvane {

namespace {
thread_local UUIDSource* currentSource = nullptr;
}

std::string formatUUIDv4(uint64_t high, uint64_t low) {
    // Bits 12 to 15 of high become 4 and the top two bits of low become 10, so the fourth group
    // starts with 8, 9, A or B.
    high = (high & ~uint64_t{0xF000}) | uint64_t{0x4000};
    low = (low & ~(uint64_t{0xC} << 60)) | (uint64_t{0x8} << 60);
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                  static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

std::string RandomUUIDSource::next() {
    thread_local std::random_device device;
    auto draw = [] { return (uint64_t{device()} << 32) | uint64_t{device()}; };
    uint64_t high = draw();
    uint64_t low = draw();
    return formatUUIDv4(high, low);
}

std::string SequentialUUIDSource::next() {
    return formatUUIDv4(0, counter_++);
}

std::string makeUUID() {
    return currentUUIDSource().next();
}

UUIDSource& currentUUIDSource() {
    if (currentSource) return *currentSource;
    thread_local RandomUUIDSource random;
    return random;
}

// Scopes nest by keeping the pointer before them, so they must end in reverse order on the thread
// that made them.
ScopedUUIDSource::ScopedUUIDSource(UUIDSource& source) : previous_(currentSource) {
    currentSource = &source;
}

ScopedUUIDSource::~ScopedUUIDSource() {
    currentSource = previous_;
}

}  // namespace orvane
