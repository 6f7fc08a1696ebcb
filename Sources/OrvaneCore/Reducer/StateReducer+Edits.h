#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Model/DisplayInfo.h"
#include "Model/OrvaneState.h"
#include "Model/PaneNode.h"
#include "Model/WindowRecord.h"
#include "Persistence/SavedWorkspaceSnapshot.h"
#include "Reducer/LayoutPass.h"
#include "Reducer/Reduction.h"

namespace orvane {

/// The steps the rules are built from: edits of a state in place, derived states, and edits
/// of effect lists. None is a command's rule; none runs the entry's normalisation.
namespace StateReducer {

// Entry (StateReducer+Entry.cpp).

/// Appends `persistCheckpoint` unless the state's checkpoint is frozen: the last effect
/// of a rule that changed persistent model data.
void appendCheckpoint(const OrvaneState& state, Effects& effects);

/// The effects of a rule run inside another rule, without its `persistCheckpoint`: the
/// outer rule decides about its own.
Effects withoutCheckpoints(Effects effects);

// Frozen displays (StateReducer+FrozenDisplays.cpp).

/// Parks the windows no longer shown, unparks (at a shown frame) those shown anew that
/// the relayout of every shown layout does not keep hidden, then that relayout.
Effects revealEffects(const std::set<uint32_t>& shownBefore, OrvaneState& in);

// Tiled layout pass (StateReducer+TiledLayout.cpp).

/// Lays out every shown tiled display and turns the result into effects: `unparkWindows`
/// at the front of the list, then frames, `focusWindow`, `parkWindows` and
/// `renderTabBars` appended. Changed frames and split ratios are written to the state.
void applyTiledLayoutEffects(OrvaneState& state, Effects& effects,
                             const LayoutPass& pass = LayoutPass());

/// Bends the split ratios of the shown tiled layouts to the windows' learned size limits.
void enforceSizeLimits(OrvaneState& in);

// Pane tree helpers (StateReducer+Panes.cpp).

/// Applies `transform` to every tree (tiled and floating) of the shown layouts and
/// writes them back, also when nothing changed.
void mutateActivePaneTrees(OrvaneState& state,
                           const std::function<PaneNode(const PaneNode&)>& transform);

/// Makes the pane the active pane of the shown layout whose tiled tree holds it.
void recordActivePaneID(const std::string& paneID, OrvaneState& in);

/// Takes the window out of the trees of every layout of the table but the spared one.
void removeWindow(uint32_t windowID, DisplayLayouts& from,
                  const std::optional<std::string>& sparing);

// Pane location (StateReducer+Location.cpp).

void setZoomedPane(const std::optional<std::string>& paneID, std::string_view displayUUID,
                   OrvaneState& in);

void setCenteredPane(const std::optional<std::string>& paneID, std::string_view displayUUID,
                     OrvaneState& in);

/// Puts the display's floating container away, or brings it back; nothing without one.
void setFloatingPutAway(bool putAway, std::string_view displayUUID, OrvaneState& in);

Effects withoutFocusEffects(Effects effects);

// Containers (StateReducer+Containers.cpp).

/// Takes the window out of every container of the workspace (every topology key, or the
/// current one only); the display whose layout held it under the current key.
std::optional<std::string> removeFromContainers(uint32_t windowID, std::string_view workspaceID,
                                                bool currentTopologyOnly, OrvaneState& in);

/// Puts the window into the workspace's tiled tree on the display, as the last tab of
/// the active (else first) pane; nothing for a floating-mode layout.
void joinContainer(uint32_t windowID, int64_t workspaceIndex, std::string_view displayUUID,
                   OrvaneState& in);

// Away windows (StateReducer+Minimize.cpp).

/// Makes the window the shown tab of its pane and brings it forward; nothing for a
/// window no shown pane holds.
void showTab(uint32_t windowID, OrvaneState& state, std::vector<SideEffect>& effects);

// App workspace pins (StateReducer+AppPins.cpp).

/// Moves arriving documents of pinned apps to their workspace, ascending; no checkpoint.
void routePinnedArrivals(const std::set<uint32_t>& arrivals, OrvaneState& state,
                         std::vector<SideEffect>& effects);

// Closed tab slots (StateReducer+ClosedSlots.cpp).

/// Remembers, for every tiled tree of every layout (every display set) that held one of
/// the closed windows, where its tab sat; newest first, at most 40. Call while the
/// closed windows are still in the window table and the trees.
void recordClosedSlots(const std::set<uint32_t>& closed, OrvaneState& in);

/// The windows placed back into their remembered slots and the windows they displaced
/// as active tabs (placed ones left out).
struct RestoredSlots {
    std::set<uint32_t> placed;
    std::set<uint32_t> displaced;
    bool operator==(const RestoredSlots&) const = default;
};

/// Puts untracked document windows of the workspace their display shows into the slot
/// their app left (an expected slot first, then one with the same title, else the
/// newest), as long as the slot's display set is connected and its display is tiled.
RestoredSlots restoreClosedSlots(OrvaneState& state);

// Floating apps and the floating container (StateReducer+FloatingApps.cpp).

/// Puts the window into its workspace's floating container, as its last and active
/// tab, remembering the tiled leaf it left; the container follows to the display that
/// shows the workspace. The display whose container now holds it; nothing when the
/// window or its workspace is unknown.
std::optional<std::string> enterFloating(uint32_t windowID, OrvaneState& in,
                                         const std::optional<std::string>& displayHint);

/// Takes the window out of every container of its workspace; a document goes back to
/// the leaf it came from, else to the active pane of the container's display.
void leaveFloating(uint32_t windowID, OrvaneState& in);

/// Recomputes the sizes the container's tabs ask for: a document's learned maximum
/// size, any other window's current size.
void refreshFloatingFits(OrvaneState& in);

// Floating arrivals and expected centring (StateReducer+FloatingArrivals.cpp).

/// Takes every window that a floating pane holds out of the tiled trees of the same
/// workspace (current key); a tree left empty is removed.
void keepFloatingTabsOutOfTiles(OrvaneState& in);

/// For each arriving document window, in ascending order, whose app announced a
/// centred opening: the announcement is used up and the window's container centred.
void centreExpectedArrivals(const std::set<uint32_t>& arrivals, OrvaneState& state,
                            Effects& effects);

/// Sends the examined windows of floating apps into their workspaces' containers,
/// presenting a container that is on screen; the arrivals without the windows routed.
std::set<uint32_t> routeFloatingArrivals(const std::set<uint32_t>& examined,
                                         std::set<uint32_t> arrivals, OrvaneState& state,
                                         Effects& effects);

/// Keeps container tabs out of the tiled trees, then lets the containers adopt the
/// floating apps' windows that no pane holds.
void adoptStrayFloatingWindows(OrvaneState& state, Effects& effects);

// Native tab hand-over (StateReducer+NativeTabs.cpp).

/// Live windows that replaced a vanished native-tab predecessor inherit its record
/// fields and, in every main tree, its tab; the predecessor's record goes. The windows
/// that took over a tiled slot.
std::set<uint32_t> handOverNativeTabs(OrvaneState& state,
                                      const std::vector<WindowRecord>& liveWindows);

// Pane sizing (StateReducer+PaneSizing.cpp).

/// Clears, in every window under the split of the shown tiled trees, the learned maximum
/// along the split's axis.
void forgetMaximums(std::string_view under, OrvaneState& in);

// Capturing frames (StateReducer+FrameCapture.cpp).

/// Remembers the model frames of windows no main tree holds in the current display
/// set's layouts; forgets remembered frames of windows that are gone, in every set.
void captureCurrentFramesIntoTopology(OrvaneState& state);

// Absorbing untracked windows (StateReducer+Absorb.cpp).

/// Makes the documents that sit untracked on a shown tiled display tabs of its active
/// pane, ascending, and lays out once.
void absorbUntrackedWindowsOnTiledDisplays(OrvaneState& state, Effects& effects);

// Topology migration (StateReducer+Migration.cpp).

/// Switches to the display list, carrying every workspace's layouts over (stored ones
/// reused while they still fit, else the previous ones folded), and shows the result.
/// No archive, no checkpoint, the freeze untouched.
Effects migrateTopology(OrvaneState& state, const std::vector<DisplayInfo>& displays);

// Restoring from the layout history (StateReducer+History.cpp).

/// The archived state's layouts put back onto the present desktop: workspace names and
/// layouts of the workspaces that still exist, the workspace and floating flag of the
/// windows that still exist, then the migration from the archived displays to the
/// connected ones. Everything else stays as it is now. Never fails.
Reduction restoringLayouts(const OrvaneState& from, const OrvaneState& onto);

// Saved layouts (StateReducer+SavedLayouts.cpp).

/// Loads a saved layout onto the live desktop: its slots are matched to the live
/// windows, the saved window numbers in its trees and floating frames become the live
/// ones, the matched windows take their saved workspace, display, frame and pin, and
/// what must not show is parked. Launches the apps of unmatched slots when the layout
/// asks for it. Never fails.
Reduction applySavedSnapshot(const SavedWorkspaceSnapshot& snapshot, const OrvaneState& onto);

// Joining windows (StateReducer+Join.cpp).

/// The step `reduceTileWindow` and `reduceTabWindow` share: puts the window on the target's
/// workspace and display and edits that display's tiled tree with `insert`; onto a window of
/// a floating container it joins the container.
ReduceResult reduceJoinTarget(OrvaneState state, uint32_t windowID, uint32_t targetWindowID,
                              const std::function<PaneNode(const PaneNode&)>& insert);

}  // namespace StateReducer
}  // namespace orvane
