#pragma once

#include <string>
#include <variant>
#include <vector>

namespace orvane {

/// One recognised four-finger event. Travels are normalised trackpad units, positive to the
/// right; velocities are units per second.
namespace four_finger {
struct HorizontalBegan {
    float travel = 0;
    bool operator==(const HorizontalBegan&) const = default;
};
struct HorizontalChanged {
    float travel = 0;
    bool operator==(const HorizontalChanged&) const = default;
};
struct HorizontalEnded {
    float travel = 0;
    float velocity = 0;
    bool operator==(const HorizontalEnded&) const = default;
};
struct Contact {
    bool operator==(const Contact&) const = default;
};
struct SwipeUp {
    bool operator==(const SwipeUp&) const = default;
};
struct SwipeDown {
    bool operator==(const SwipeDown&) const = default;
};
struct Tap {
    bool operator==(const Tap&) const = default;
};
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};
}  // namespace four_finger

using FourFingerEvent =
    std::variant<four_finger::HorizontalBegan, four_finger::HorizontalChanged,
                 four_finger::HorizontalEnded, four_finger::Contact, four_finger::SwipeUp,
                 four_finger::SwipeDown, four_finger::Tap, four_finger::Cancelled>;
static_assert(std::variant_size_v<FourFingerEvent> == 8);

/// "contact", "horizontalBegan(travel: 0.012)", "horizontalEnded(travel: 0.072, velocity: 3)".
std::string describe(const FourFingerEvent& event);
/// The events' descriptions joined by ", ".
std::string describe(const std::vector<FourFingerEvent>& events);

}  // namespace orvane
