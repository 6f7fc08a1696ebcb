#pragma once

#include <string>
#include <vector>

#include "Geometry/TabBarSpec.h"
#include "Model/OrvaneState.h"
#include "Model/Rect.h"
#include "Reducer/AwayPlaceholder.h"

namespace orvane {

/// A pane with one window and so no tab bar, with that window's frame: a drop target for a
/// dragged tab.
struct SinglePaneTarget {
    std::string paneID;
    Rect frame;
    bool operator==(const SinglePaneTarget&) const = default;
};

/// A display that can take a dragged tab.
struct DisplayTarget {
    std::string uuid;
    Rect visibleFrame;
    bool operator==(const DisplayTarget&) const = default;
};

/// What the chrome pass draws, with the model it came from. Self-contained, so the pass can
/// present it again after the model has moved on (a Space change, the end of a swipe)
/// without reading the live model.
struct OverlayFrame {
    std::vector<TabBarSpec> bars;
    std::vector<SinglePaneTarget> singlePanes;
    std::vector<AwayPlaceholder> placeholders;
    OrvaneState state;

    /// The frame of a tab-bar render: the bars given, the single-window panes and the away
    /// placeholders of `state`.
    static OverlayFrame make(std::vector<TabBarSpec> bars, const OrvaneState& state);

    /// The frame of the state as it stands: the tab bars of its shown tiled layouts, for a
    /// first pass before any command rendered them.
    static OverlayFrame make(const OrvaneState& state);
    static std::vector<TabBarSpec> shownTabBars(const OrvaneState& state);

    /// The panes of the shown layouts that hold exactly one window and have no tab bar, with
    /// that window's resolved frame; floating-mode displays give none. Display order, then
    /// the tiled tree before the floating pane, depth first.
    static std::vector<SinglePaneTarget> singlePaneTargets(const OrvaneState& state);
};

}  // namespace orvane
