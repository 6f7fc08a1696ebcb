#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry/PaneLayoutEngine.h"
#include "Geometry/TrackedWindows.h"
#include "Model/DisplayInfo.h"
#include "Model/OrvaneState.h"
#include "Model/PaneNode.h"
#include "Model/WindowRecord.h"
#include "Protocol/OrvaneCommand.h"
#include "Reducer/AwayPlaceholder.h"
#include "Reducer/PaneLocation.h"

namespace orvane {

/// Questions the rules ask of a state; none of them changes it.
namespace StateReducer {

/// Windows held by the tiled-mode layouts' trees and floating panes (Geometry/TrackedWindows.h).
using orvane::tiledTrackedWindowIDs;

// Entry (StateReducer+Entry.cpp).

/// The first workspace whose id equals the target, else the first whose name equals it
/// ignoring case; nothing is trimmed.
std::optional<int64_t> resolveWorkspaceIndex(const OrvaneState& in, std::string_view target);

// Frozen displays (StateReducer+FrozenDisplays.cpp).

/// Windows pinned to all workspaces or on the workspace their display shows.
std::set<uint32_t> shownWindowIDs(const OrvaneState& in);

// Tiled layout pass (StateReducer+TiledLayout.cpp).

/// The frame moved and shrunk to fit inside the bounds.
Rect clampedFrame(const Rect& frame, const Rect& into);

// Window size limits (StateReducer+SizeLimits.cpp).

/// Learned minimum sizes, each capped at 0.6 of the largest visible frame.
PaneLayoutEngine::MinimumSizes minimumSizes(const OrvaneState& in);

PaneLayoutEngine::MaximumSizes maximumSizes(const OrvaneState& in);

/// Whether a window's observed size teaches the model nothing (an unknown window, one that
/// fills a screen, or size limits that stay as they are): its rule then leaves the state as
/// it is.
bool learnsNothing(const OrvaneState& state, const commands::ObserveWindowSize& observed);

// Pane tree helpers (StateReducer+Panes.cpp).

/// The first leaf, depth first, whose tabs include the window.
std::optional<std::string> findPaneID(uint32_t containing, const PaneNode& in);

/// The tab at the active index of the first leaf with that id; nothing when the index
/// is out of range (no clamping).
std::optional<uint32_t> findActiveWindow(const PaneNode& in, std::string_view paneID);

/// The pane holding the window in the shown layouts.
std::optional<std::string> paneID(uint32_t containing, const OrvaneState& in);

/// The active window of that pane in the shown layouts.
std::optional<uint32_t> activeWindowID(const OrvaneState& in, std::string_view paneID);

/// The leaf reached by following `first` from the root.
const std::string& firstLeafID(const PaneNode& in);

/// A first tree for the windows: one leaf for one window, else two side by side split
/// by the display's centre line. Nothing for no windows.
std::optional<PaneNode> buildBalancedInitialTree(const std::vector<WindowRecord>& windows,
                                                 const DisplayInfo& display);

/// The existing tree without the windows not wanted, the wanted windows it lacks added
/// to the active (else first) leaf; a balanced first tree when nothing is left.
std::optional<PaneNode> tidiedTree(const std::optional<PaneNode>& existing,
                                   const std::optional<std::string>& activePaneID,
                                   const std::vector<WindowRecord>& windows,
                                   const DisplayInfo& display);

// Pane location (StateReducer+Location.cpp).

/// Where the window sits in the shown tiled-mode layouts; the first hit wins.
std::optional<PaneLocation> locatePane(uint32_t containing, const OrvaneState& in);

/// The leaf holding the window, depth first; null when none.
const PaneNode* leafNode(uint32_t containing, const PaneNode& in);

// Containers (StateReducer+Containers.cpp).

/// The tiled tree of the layout shown on the display.
std::optional<PaneNode> activeTree(const OrvaneState& state, std::string_view displayUUID);

// Away windows (StateReducer+Minimize.cpp).

/// The slots of away windows that are the shown tabs of shown tiled panes, by pane id.
std::vector<AwayPlaceholder> awayPlaceholders(const OrvaneState& state);

// Floating apps and the floating container (StateReducer+FloatingApps.cpp).

/// The windows of the floating panes of the shown layouts, or of every workspace's
/// layouts under the current key.
std::set<uint32_t> floatingContainerWindowIDs(const OrvaneState& in, bool activeWorkspaceOnly);

/// The display whose layout holds the workspace's container under the current key.
std::optional<std::string> floatingDisplay(int64_t workspaceIndex, const OrvaneState& in);

/// The window's app is one of the floating apps.
bool isRuledFloating(const WindowRecord& window, const OrvaneState& in);

// Pane sizing (StateReducer+PaneSizing.cpp).

/// The split with that identifier, depth first; null when there is none.
const PaneNode* findSplit(std::string_view id, const PaneNode& in);

// Live snapshot sync and topology changes (StateReducer+LiveSync.cpp).

/// Same UUIDs and, within half a point, the same frames and visible frames.
bool sameGeometry(const std::vector<DisplayInfo>& a, const std::vector<DisplayInfo>& b);
/// The displays with later entries of an already listed UUID dropped, as the migration
/// installs them.
std::vector<DisplayInfo> withoutRepeatedUUIDs(const std::vector<DisplayInfo>& displays);

}  // namespace StateReducer
}  // namespace orvane
