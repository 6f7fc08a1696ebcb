#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "Model/DisplayInfo.h"
#include "Model/OrvaneState.h"
#include "Model/Rect.h"
#include "Reconcile/ReconcilePlan.h"

namespace orvane {

/// Compares where the model wants the windows with where the window system says they are.
/// Keeps no state and touches no window: the daemon carries the plan out.
struct LayoutReconciler {
    LayoutReconciler() = delete;

    /// The frames the model wants on screen, and the windows it wants out of sight.
    struct DesiredLayout {
        std::map<uint32_t, Rect> visible;
        std::set<uint32_t> hidden;
        bool operator==(const DesiredLayout&) const = default;
    };

    /// Windows the engine places on the shown tiled displays (away windows left out), and
    /// windows that must not be seen: hidden tabs, and windows of workspaces their display
    /// does not show (windows pinned to all workspaces excepted).
    static DesiredLayout desiredLayout(const OrvaneState& state);
    /// The visible part of `desiredLayout` alone, without the cost of the hidden set.
    static std::map<uint32_t, Rect> desiredVisibleFrames(const OrvaneState& state);
    /// The windows of `desiredVisibleFrames`.
    static std::set<uint32_t> desiredVisibleWindowIDs(const OrvaneState& state);

    /// Moves for wanted windows that are hidden or off their frame by more than `tolerance`
    /// (learned size limits allowing), parks for unwanted windows that show, and the
    /// violations found: first those of windows to show, then those of windows to hide,
    /// each in ascending window number. `onScreen` holds the windows the window system
    /// reports on screen; `existing` every window it still lists.
    static ReconcilePlan plan(const OrvaneState& state, const std::map<uint32_t, Rect>& onScreen,
                              const std::set<uint32_t>& existing, double tolerance);

    /// Document windows of the active workspace that show on a tiled display without
    /// belonging to any of its panes, ascending.
    static std::vector<uint32_t> loose(const OrvaneState& state,
                                       const std::map<uint32_t, Rect>& onScreen);

    /// The first display, in list order, whose frame holds the rectangle's centre (half-open).
    static std::optional<DisplayInfo> displayContainingCenter(const Rect& rect,
                                                              const OrvaneState& in);

    /// Whether a window at `actual` counts as standing at `expected`: within the tolerance
    /// on every side, or held by a learned size limit where it could not comply.
    static bool accepts(const Rect& actual, const Rect& expected,
                        const std::optional<SizeConstraints>& limits, double tolerance);
};

}  // namespace orvane
