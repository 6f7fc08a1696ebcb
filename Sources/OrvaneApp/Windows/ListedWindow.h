#pragma once

#include <cstdint>
#include <optional>

#include "Geometry.h"
#include "Model/Rect.h"
#include "PlistValue.h"

namespace orvane {

/// One row of the window server's window list, as the window system reads it.
struct ListedWindow {
    platform::WindowNumber id = 0;
    platform::Pid pid = 0;
    std::int32_t layer = 0;
    /// False when the row does not say.
    bool isOnScreen = false;
    /// Points, y down.
    Rect bounds{};

    bool operator==(const ListedWindow&) const = default;

    /// The row's window number, owner, layer, bounds and on-screen flag, read in that order;
    /// none when one of the first four is missing or of another type. Numbers may be
    /// integers or reals without a fraction, within the field's range.
    static std::optional<ListedWindow> fromRow(const platform::PlistValue& row);
    /// A bounds dictionary ("X", "Y", "Width", "Height", finite numbers) as a rectangle;
    /// none when it is not one.
    static std::optional<Rect> rectangle(const platform::PlistValue& bounds);
};

}  // namespace orvane
