#pragma once

namespace orvane {

/// One touching contact of a trackpad frame, in the trackpad's normalised coordinates
/// (x grows to the right, y upwards; single precision, as the devices report them).
struct TouchPoint {
    float x = 0;
    float y = 0;

    bool operator==(const TouchPoint&) const = default;
};

}  // namespace orvane
