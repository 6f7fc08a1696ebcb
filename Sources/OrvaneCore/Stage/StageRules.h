#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Model/OrvaneState.h"
#include "Model/Rect.h"
#include "Stage/CentredPane.h"
#include "Stage/StackedWindow.h"
#include "Stage/StageOrder.h"

namespace orvane {

/// The pure rules of the centre stage: what a state puts on stage, how large a newly centred
/// container is, where a click on the dim goes and whether the stacking above the dim is
/// right.
struct StageRules {
    static constexpr double defaultCentreSize = 0.75;
    static constexpr double minimumCentreSize = 0.5;
    static constexpr double maximumCentreSize = 0.95;
    /// Windows overlapping the display by less than this in width or in height don't count
    /// in the stacking check.
    static constexpr double minimumOverlap = 30;

    /// Display UUID → what should be on stage: every tiled display of the active workspace
    /// with a staged pane that shows a laid-out window.
    static std::map<std::string, CentredPane> centred(const OrvaneState& state);

    /// The share of the visible frame a newly centred container takes: 0 (unset) is 0.75,
    /// anything else is held to 0.5...0.95 (a value that is not a number reads as 0.75).
    static double centreSize(double preference);

    /// `rect` holds the point with its edges included: the dim's click test.
    static bool containsInclusive(const Rect& rect, double x, double y);

    enum class DimClick { container, dismiss };
    /// Where a click on the dim at the model point (x, y) goes: into the staged container
    /// (edges included) or putting the stage back; dismiss when nothing is staged.
    static DimClick dimClick(const std::optional<CentredPane>& staged, double x, double y);

    /// The stacking check over the windows above the dim, front to back. `ownPID` is this
    /// program's process: our own windows there (other than the tray) break the order.
    static StageOrder walk(const std::vector<StackedWindow>& aboveDim, uint32_t windowID,
                           int32_t ownerPID, std::optional<uint32_t> tray,
                           const std::set<uint32_t>& tabs, const Rect& display, int32_t ownPID);

    /// How far a landed window may lie from its target, on every measure.
    static constexpr double landingTolerance = 2;
    /// Where the model wants the window on that display now (after a centring command, the
    /// centred frame); none without the display, its layout or a laid-out frame.
    static std::optional<Rect> landingTarget(const OrvaneState& state, uint32_t windowID,
                                             const std::string& displayUUID);
    /// The window's bounds match the target within the tolerance, or the window is smaller
    /// (its own size limits), centred across, inside the target and pinned to its top or
    /// centred down, as the pane engine places such a window.
    static bool hasLanded(const Rect& bounds, const Rect& target);
};

}  // namespace orvane
