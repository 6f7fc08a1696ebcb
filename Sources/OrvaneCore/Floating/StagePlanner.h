#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Floating/ContainerLocation.h"
#include "Floating/StageFlight.h"
#include "Model/OrvaneState.h"
#include "Model/Rect.h"
#include "Model/WindowRecord.h"

namespace orvane {

/// The pure half of every animated stage change: where a window is shown, and the flight of
/// its picture from the state before a change to the state after it (foreseen with the
/// reducer on a copy). The interface asks these before it captures anything, so planning
/// never waits for the model lock. Pure; any thread.
struct StagePlanner {
    /// What the interface knows and the states do not: the windows of a pane's container
    /// picture on a display now (none when the pane shows no window), and the windows no
    /// picture may show (dims, swipe covers).
    struct Context {
        std::function<std::optional<std::set<uint32_t>>(const std::string& paneID,
                                                        const std::string& displayUUID)>
            containerWindowIDs;
        std::set<uint32_t> excludedWindowIDs;
    };

    /// The first display, in `displays` order, whose shown layout is tiled and lays the
    /// window out visibly; none for a hidden tab, another workspace's window, a window of a
    /// floating-mode display or one of a put-away container.
    static std::optional<ContainerLocation> container(uint32_t windowID, const OrvaneState& state);

    /// The rectangle at 92 % of its size about the same centre, every figure rounded to a
    /// whole point with halves away from zero.
    static Rect shrunk(const Rect& rect);

    /// The flight of the window between the two states; none when it is shown in neither or
    /// its display is gone after the change. A window entering every container grows from
    /// 92 % of its new one; one leaving them shrinks to 92 % of its old one.
    static std::optional<StageFlight> transition(uint32_t windowID, const OrvaneState& before,
                                                 const OrvaneState& after, const Context& context);
    /// The trace line of a transition: "stage transition: window <id> <before> → <after>".
    static std::string transitionText(uint32_t windowID, const std::optional<ContainerLocation>& b,
                                      const std::optional<ContainerLocation>& a);
    /// "(x: …, y: …, width: …, height: …)" in whole points.
    static std::string rectText(const Rect& rect);

    /// A tab switch in a shown floating container that changes the container's rectangle.
    struct TabSwitch {
        DisplayInfo display;
        Rect from;
        Rect to;
        uint32_t newWindowID = 0;
        std::optional<int32_t> iconPID;
        bool operator==(const TabSwitch&) const = default;
    };
    /// The flight of selecting tab `index` of pane `paneID`; none ("plain") when the pane is
    /// no floating container of a shown layout, the container is put away or behind a
    /// centred pane, the reducer refuses, nothing is selected afterwards, the display is
    /// gone, or the rectangle stays exactly the same.
    static std::optional<TabSwitch> tabSwitch(const OrvaneState& before, const std::string& paneID,
                                              int64_t index);

    /// A window that a live sync just took into the shown floating container.
    struct Arrival {
        uint32_t windowID = 0;
        /// Where the window was observed.
        Rect from;
        ContainerLocation to;
        bool backdropBefore = false;
        bool operator==(const Arrival&) const = default;
    };
    /// The highest-numbered window in a shown container after the sync that no container of
    /// any workspace held before, when it was observed and is laid out; none otherwise.
    static std::optional<Arrival> arrival(const OrvaneState& before, const OrvaneState& after,
                                          const std::vector<WindowRecord>& live);
    /// Where an arrival's picture starts: the observed frame with the window as its picture
    /// when that frame's centre lies on the display (left and top edges in), else the target
    /// at 92 % with no picture of the window.
    struct ArrivalStart {
        Rect from;
        std::set<uint32_t> containerWindowIDs;
        bool operator==(const ArrivalStart&) const = default;
    };
    static ArrivalStart arrivalStart(uint32_t windowID, const Rect& observed, const Rect& target,
                                     const DisplayInfo& display);
    /// The arrival's target when the container follows the pointer to `pointerDisplay`: a
    /// tiled display of the shown layouts other than the target's, where the foreseen
    /// `moveFloatingContainer` lays the window out. None: the target stays, nothing moves.
    static std::optional<ContainerLocation> followingPointer(
        const OrvaneState& state, uint32_t windowID, const ContainerLocation& target,
        const std::optional<std::string>& pointerDisplay);
};

}  // namespace orvane
