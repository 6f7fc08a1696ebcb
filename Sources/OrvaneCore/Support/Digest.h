#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvane {

/// SHA-1 and SHA-256 of a byte string. Kept here rather than taken from a crypto library:
/// the daemon hashes a few short texts (display identities, receipts), and loading such a
/// library costs it megabytes of resident pages. Neither is for secrets or signatures.
struct Digest {
    static std::array<std::uint8_t, 20> sha1(std::string_view bytes);
    static std::array<std::uint8_t, 32> sha256(std::string_view bytes);
};

}  // namespace orvane
