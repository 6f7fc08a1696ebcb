#pragma once

#include <array>
#include <cstdint>

#include "Model/Rect.h"

namespace orvane {

/// Where the eight invisible resize handles of a centred container lie and what size a drag
/// of one of them asks for. The container stays centred, so the opposite edge follows the
/// dragged one: a drag moves the size by twice the pointer's travel.
struct ResizeHandleGeometry {
    /// Which edges a handle drags: one for a side, two for a corner.
    enum Edges : int32_t { left = 1, right = 2, top = 4, bottom = 8 };

    static constexpr double thickness = 16;  ///< a side handle, 6 pt outside, 10 pt inside
    static constexpr double outside = 6;
    static constexpr double sideInset = 11;  ///< a side runs between points this far from the ends
    static constexpr double corner = 22;     ///< a corner square, 6 pt outside, 16 pt inside

    struct Handle {
        int32_t edges = 0;
        Rect frame;  ///< y down
        bool operator==(const Handle&) const = default;
    };

    /// The handles of a container (y down) in the order they are ordered front: the four
    /// sides, then the four corners, so that corners lie above the sides' ends.
    static std::array<Handle, 8> handles(const Rect& container);

    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    /// The size a drag asks for, unclamped: `start` is the container at the press, the
    /// pointers are in screen coordinates (y up) at the press and now.
    static Size resized(int32_t edges, const Rect& start, double startX, double startY,
                        double pointerX, double pointerY);
};

}  // namespace orvane
