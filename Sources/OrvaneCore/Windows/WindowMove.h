#pragma once

#include <cstdint>
#include <variant>

#include "Model/Rect.h"

namespace orvane {

/// One move the window mover carries out: hide a window through the parking strategy, or
/// give it a frame.
struct WindowMove {
    struct Park {
        uint32_t windowID = 0;
        bool operator==(const Park&) const = default;
    };
    struct Place {
        uint32_t windowID = 0;
        Rect frame;
        bool operator==(const Place&) const = default;
    };

    std::variant<Park, Place> value;

    static WindowMove park(uint32_t windowID) { return WindowMove{Park{windowID}}; }
    static WindowMove place(uint32_t windowID, const Rect& frame) {
        return WindowMove{Place{windowID, frame}};
    }

    uint32_t windowID() const {
        return std::visit([](const auto& move) { return move.windowID; }, value);
    }
    bool isPark() const { return std::holds_alternative<Park>(value); }
    /// The placement of a place move; null for a park.
    const Place* asPlace() const { return std::get_if<Place>(&value); }

    bool operator==(const WindowMove&) const = default;
};

}  // namespace orvane
