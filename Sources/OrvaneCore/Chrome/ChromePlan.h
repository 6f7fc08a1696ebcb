#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Chrome/OverlayFrame.h"

namespace orvane {

/// What one chrome pass hands each renderer: the frame less everything on a display that
/// shows a full-screen Space, and whether bars fade. Pure, so the pass's choices are tested
/// without panels.
struct ChromePlan {
    /// The bounds of the displays showing a full-screen Space, in display order.
    std::vector<Rect> fullScreenRects;
    std::vector<TabBarSpec> bars;
    std::vector<SinglePaneTarget> singlePanes;
    std::vector<DisplayTarget> displays;
    std::vector<AwayPlaceholder> placeholders;
    /// The active workspace changed since the last presented frame.
    bool workspaceChanged = false;

    /// `fullScreen` holds the UUIDs of displays showing a full-screen Space;
    /// `lastWorkspaceID` is the active workspace of the previous presented frame (absent
    /// before the first: no change).
    static ChromePlan make(const OverlayFrame& frame, const std::set<std::string>& fullScreen,
                           const std::optional<std::string>& lastWorkspaceID);

    /// The rectangle's centre lies in `r`, far edges excluded.
    static bool centreLiesIn(const Rect& rect, const Rect& r);
    bool onFullScreenDisplay(const Rect& rect) const;
};

}  // namespace orvane
