#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvane {

/// How many bytes from `data` on a JSON string carries as they are: ASCII from the space up,
/// but the quote and the backslash. Eight bytes are tested at a time, since the strings of
/// states and of quoted JSON texts are mostly such runs.
inline std::size_t jsonPlainBytes(const char* data, std::size_t size) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        const std::uint64_t quote = word ^ (ones * '"'), backslash = word ^ (ones * '\\');
        // Each term marks a byte's high bit: a zero byte of `quote` or `backslash`, a byte
        // below 0x20, a byte from 0x80 up. A borrow can mark a byte above a marked one only,
        // so the lowest mark is a true one.
        const std::uint64_t marks = (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) |
                                     ((word - ones * 0x20) & ~word) | word) &
                                    highs;
        if (marks != 0) {
            if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
                return i + static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
            break;  // the bytes one at a time below find it
        }
    }
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
    }
    return i;
}

}  // namespace orvane
