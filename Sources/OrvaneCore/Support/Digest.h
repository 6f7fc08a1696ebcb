#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvane {

/// SHA-1 and SHA-256 of a byte string, through nettle: the daemon hashes a few short texts
/// (display identities, receipts), and a larger crypto library cost it megabytes of resident
/// pages. Neither is used for secrets or signatures.
struct Digest {
    static std::array<std::uint8_t, 20> sha1(std::string_view bytes);
    static std::array<std::uint8_t, 32> sha256(std::string_view bytes);
};

}  // namespace orvane
