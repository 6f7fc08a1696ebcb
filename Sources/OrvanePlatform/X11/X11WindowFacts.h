#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"

namespace orvane::platform {

class X11Connection;

/// What the server says of one window at one moment, read for many windows at once with
/// every request sent before the first reply is awaited, so a batch costs about one round
/// trip whatever its size. The desktop's mirror keeps one per window, read at full depth.
struct X11WindowFacts {
    xcb_window_t window = XCB_NONE;
    bool exists = false;
    bool inputOutput = false;
    bool overrideRedirect = false;
    bool viewable = false;
    /// The inside of the window (within its border) in root coordinates.
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t borderWidth = 0;
    std::optional<Pid> pid;
    std::string title;
    std::vector<xcb_atom_t> windowTypes;
    std::vector<xcb_atom_t> netStates;
    /// The first word of WM_STATE: 0 withdrawn, 1 normal, 3 iconic.
    std::optional<std::uint32_t> wmState;
    /// WM_CLASS: the instance and the class name.
    std::string instanceName, className;

    // Read only with `Depth::full`.
    xcb_window_t transientFor = XCB_NONE;
    bool deletable = false;
    std::optional<xcb_size_hints_t> normalHints;
    /// _NET_FRAME_EXTENTS: left, right, top, bottom.
    std::array<std::uint32_t, 4> frameExtents{0, 0, 0, 0};
    /// _NET_WM_STRUT_PARTIAL (12 words) and _NET_WM_STRUT (4), as the client set them.
    std::vector<std::uint32_t> strutPartial, strut;
    /// Where we told readers a window we parked through the manager is (_ORVANE_PARKED, the
    /// client's inside in root coordinates): kept on the window, so that a later run of ours
    /// knows it is parked, not minimised.
    std::optional<std::array<std::int32_t, 2>> parkedAt;
    /// The sequence of the read's first request: events older than it are in the facts.
    std::uint32_t readAt = 0;

    enum class Depth { list, full };

    /// The _NET_WM_STATE flags the desktop acts on, read in one place.
    struct States {
        bool hidden = false;
        bool fullScreen = false;
        bool maximizedVertically = false;
        bool maximizedHorizontally = false;
        bool maximized() const { return maximizedVertically || maximizedHorizontally; }
    };
    States states(const xcb_ewmh_connection_t& ewmh) const;

    bool isIconic() const { return wmState && *wmState == 3; }
    bool hasNetState(xcb_atom_t atom) const;
    bool hasWindowType(xcb_atom_t atom) const;

    /// WM_NORMAL_HINTS from the property's words: a flag whose fields the property does not
    /// hold in full is cleared, and the words it lacks read as zero.
    static std::optional<xcb_size_hints_t> sizeHints(const std::vector<std::uint32_t>& words);

    static std::vector<X11WindowFacts> read(X11Connection& x,
                                            const std::vector<xcb_window_t>& windows, Depth depth);
};

}  // namespace orvane::platform
