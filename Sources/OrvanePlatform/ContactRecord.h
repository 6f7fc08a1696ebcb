#pragma once

#include <cstdint>
#include <cstring>

namespace orvane::platform {

/// One contact of a trackpad frame as touch devices deliver it: 96 bytes, of which only the
/// state (a signed 32-bit integer at byte 20) and the normalised position (32-bit floats at
/// bytes 32 and 36; y grows upwards) are defined. States 3 and 4 touch; 1 to 7 are known.
struct ContactRecord {
    static constexpr std::size_t stateOffset = 20, xOffset = 32, yOffset = 36;

    unsigned char bytes[96] = {};

    static ContactRecord make(std::int32_t state, float x, float y) {
        ContactRecord record;
        std::memcpy(record.bytes + stateOffset, &state, sizeof state);
        std::memcpy(record.bytes + xOffset, &x, sizeof x);
        std::memcpy(record.bytes + yOffset, &y, sizeof y);
        return record;
    }
    std::int32_t state() const { return read<std::int32_t>(stateOffset); }
    float x() const { return read<float>(xOffset); }
    float y() const { return read<float>(yOffset); }

  private:
    template <class T>
    T read(std::size_t offset) const {
        T value;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
};
static_assert(sizeof(ContactRecord) == 96);

}  // namespace orvane::platform
