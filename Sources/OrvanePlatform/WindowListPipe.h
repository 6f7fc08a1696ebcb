#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Geometry.h"

namespace orvane::platform {

/// The wire format between the main program and its window-list helper: the main program
/// writes an 8-byte request, the helper answers with a 4-byte length and that many bytes of
/// a binary property list (an array of window-list rows). No magic number, version or
/// request identifier: requests and replies strictly alternate. Integers are unsigned
/// 32-bit little-endian.
namespace WindowListPipe {

inline constexpr std::size_t requestSize = 8;
inline constexpr std::size_t headerSize = 4;
/// The largest reply body either side accepts. Real lists are kilobytes; a length beyond
/// this is a corrupt header (a stray write to the helper's output), and trusting it would
/// make the reader set aside up to 4 GiB. The helper answers a body over it as one it
/// could not encode (length 0).
inline constexpr std::uint32_t maximumReplyLength = 64u << 20;

struct Request {
    std::uint32_t options = 0;
    WindowNumber relativeTo = 0;

    bool operator==(const Request&) const = default;
};

inline void putUInt32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t getUInt32(const std::uint8_t* in) {
    return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
           std::uint32_t{in[3]} << 24;
}

inline std::array<std::uint8_t, requestSize> encode(const Request& request) {
    std::array<std::uint8_t, requestSize> bytes{};
    putUInt32(bytes.data(), request.options);
    putUInt32(bytes.data() + 4, request.relativeTo);
    return bytes;
}

inline Request decodeRequest(const std::uint8_t* bytes) {
    return Request{getUInt32(bytes), getUInt32(bytes + 4)};
}

}  // namespace WindowListPipe

}  // namespace orvane::platform
