#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AI/Arrangement.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Geometry/TrackedWindows.h"
#include "Model/OrvaneState.h"
#include "Model/PaneNode.h"
#include "Model/SplitEdge.h"
#include "Persistence/SavedWorkspaceSnapshot.h"
#include "Protocol/OrvaneCommand.h"
#include "Protocol/SideEffect.h"
#include "Protocol/StateError.h"
#include "Reducer/AwayPlaceholder.h"
#include "Reducer/LayoutPass.h"
#include "Reducer/PaneLocation.h"
#include "Reducer/Reduction.h"

namespace orvane {

/// The one door through which the desktop model changes: pure functions from a state and a
/// command to a new state with side effects, or one error. No instances, no stored state.
/// The functions are split by topic over the StateReducer+Topic.cpp files.
struct StateReducer {
    StateReducer() = delete;

    using Effects = std::vector<SideEffect>;
    /// Windows that a live sync must not treat as closed although the snapshot lacks them.
    using PendingClosures = std::set<uint32_t>;

    // Entry (StateReducer+Entry.cpp).

    /// Applies one command: the frozen-display bookkeeping and display membership are
    /// repaired around the command's rule, and effects aimed at away windows are dropped.
    /// A failure leaves the caller's state as it was.
    static ReduceResult reduce(const OrvaneState& state, const OrvaneCommand& command);
    /// The live-sync entry: `reduce` with `syncLiveSnapshot` of the observed displays and windows.
    static ReduceResult syncObserved(const OrvaneState& state, std::vector<DisplayInfo> displays,
                                     std::vector<WindowRecord> windows, const PendingClosures& pendingClosures);
    /// The command switch, before normalisation and filtering: one rule per command.
    static ReduceResult reduceUnfiltered(OrvaneState state, const OrvaneCommand& command,
                                         const PendingClosures& pendingClosures);
    /// The effects without frames, focus, parking and unparking of minimised or
    /// user-full-screen windows.
    static Effects sparingAway(Effects effects, const OrvaneState& in);
    /// Points every window held by a main pane tree of a connected display (current key)
    /// at that display, when the record names the tree's workspace
    /// (StateReducer+DisplayMembership.cpp).
    static void deriveDisplayMembership(OrvaneState& state);
    /// Appends `persistCheckpoint` unless the state's checkpoint is frozen: the last effect
    /// of a rule that changed persistent model data.
    static void appendCheckpoint(const OrvaneState& state, Effects& effects);
    /// The effects of a rule run inside another rule, without its `persistCheckpoint`: the
    /// outer rule decides about its own.
    static Effects withoutCheckpoints(Effects effects);

    /// The first workspace whose id equals the target, else the first whose name equals it
    /// ignoring case; nothing is trimmed.
    static std::optional<int64_t> resolveWorkspaceIndex(const OrvaneState& in, std::string_view target);

    // Frozen displays (StateReducer+FrozenDisplays.cpp).

    /// Drops frozen displays that are no longer connected (only while some display is),
    /// homes of displays that are not frozen or of workspaces that are gone, and gives
    /// every frozen display without a home the active workspace.
    static void pruneFrozenDisplays(OrvaneState& in);
    /// Windows pinned to all workspaces or on the workspace their display shows.
    static std::set<uint32_t> shownWindowIDs(const OrvaneState& in);
    /// Makes every window record's workspace and display agree with the layouts (current
    /// key) that hold the window; a window held by several workspaces keeps one of them:
    /// the container of a floating app, else the workspace its record names, else the first.
    static void alignWindowsWithTheirLayouts(OrvaneState& in);
    /// Parks the windows no longer shown, unparks (at a shown frame) those shown anew that
    /// the relayout of every shown layout does not keep hidden, then that relayout.
    static Effects revealEffects(const std::set<uint32_t>& shownBefore, OrvaneState& in);
    /// Freezes a connected display on the workspace it shows, or lets it follow the active
    /// workspace again; `displayNotFound` for a display that is not connected.
    static ReduceResult reducePinDisplay(const OrvaneState& state, std::string_view displayUUID, bool pinned);

    // Closed tab slots (StateReducer+ClosedSlots.cpp).

    /// Remembers, for every tiled tree of every layout (every display set) that held one of
    /// the closed windows, where its tab sat; newest first, at most 40. Call while the
    /// closed windows are still in the window table and the trees.
    static void recordClosedSlots(const std::set<uint32_t>& closed, OrvaneState& in);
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
    static RestoredSlots restoreClosedSlots(OrvaneState& state);
    /// Announces a new tab of the app right after the active tab of the pane that holds the
    /// target window; `windowNotFound` when no pane of its layout holds it.
    static ReduceResult reduceExpectTab(const OrvaneState& state, std::string_view bundleID, uint32_t targetWindowID);
    static ReduceResult reduceCancelExpectedTab(const OrvaneState& state, std::string_view bundleID);

    // Floating apps and the floating container (StateReducer+FloatingApps.cpp).

    /// Puts the window into its workspace's floating container, as its last and active
    /// tab, remembering the tiled leaf it left; the container follows to the display that
    /// shows the workspace. The display whose container now holds it; nothing when the
    /// window or its workspace is unknown.
    static std::optional<std::string> enterFloating(uint32_t windowID, OrvaneState& in,
                                                    const std::optional<std::string>& displayHint);
    /// Takes the window out of every container of its workspace; a document goes back to
    /// the leaf it came from, else to the active pane of the container's display.
    static void leaveFloating(uint32_t windowID, OrvaneState& in);
    /// The windows of the floating panes of the shown layouts, or of every workspace's
    /// layouts under the current key.
    static std::set<uint32_t> floatingContainerWindowIDs(const OrvaneState& in, bool activeWorkspaceOnly);
    /// The display whose layout holds the workspace's container under the current key.
    static std::optional<std::string> floatingDisplay(int64_t workspaceIndex, const OrvaneState& in);
    /// The window's app is one of the floating apps.
    static bool isRuledFloating(const WindowRecord& window, const OrvaneState& in);
    /// Recomputes the sizes the container's tabs ask for: a document's learned maximum
    /// size, any other window's current size.
    static void refreshFloatingFits(OrvaneState& in);
    /// Registers the app as floating (again: moved to the end with the new name) or takes
    /// it off; its top-level windows that are not away enter or leave the containers.
    static ReduceResult reduceSetAppFloating(const OrvaneState& state, std::string_view bundleID,
                                             std::string_view appName, bool floating);
    /// Puts the active workspace's container away, or brings it back (which ends any
    /// centring on its display).
    static ReduceResult reduceSetFloatingPutAway(const OrvaneState& state, bool putAway);
    /// Moves the active workspace's container to a tiled display that shows that workspace.
    static ReduceResult reduceMoveFloatingContainer(const OrvaneState& state, std::string_view displayUUID);

    // Floating arrivals and expected centring (StateReducer+FloatingArrivals.cpp).

    /// Takes every window that a floating pane holds out of the tiled trees of the same
    /// workspace (current key); a tree left empty is removed.
    static void keepFloatingTabsOutOfTiles(OrvaneState& in);
    /// For each arriving document window, in ascending order, whose app announced a
    /// centred opening: the announcement is used up and the window's container centred.
    static void centreExpectedArrivals(const std::set<uint32_t>& arrivals, OrvaneState& state,
                                       Effects& effects);
    /// Announces that the app's next document window opens centred (again: moved to the end).
    static ReduceResult reduceExpectCentring(const OrvaneState& state, std::string_view bundleID);
    static ReduceResult reduceCancelExpectedCentring(const OrvaneState& state, std::string_view bundleID);
    /// Sends the examined windows of floating apps into their workspaces' containers,
    /// presenting a container that is on screen; the arrivals without the windows routed.
    static std::set<uint32_t> routeFloatingArrivals(const std::set<uint32_t>& examined, std::set<uint32_t> arrivals,
                                                    OrvaneState& state, Effects& effects);
    /// Keeps container tabs out of the tiled trees, then lets the containers adopt the
    /// floating apps' windows that no pane holds.
    static void adoptStrayFloatingWindows(OrvaneState& state, Effects& effects);

    // Tiled layout pass (StateReducer+TiledLayout.cpp).

    /// Lays out every shown tiled display and turns the result into effects: `unparkWindows`
    /// at the front of the list, then frames, `focusWindow`, `parkWindows` and
    /// `renderTabBars` appended. Changed frames and split ratios are written to the state.
    static void applyTiledLayoutEffects(OrvaneState& state, Effects& effects, const LayoutPass& pass = LayoutPass());
    /// Bends the split ratios of the shown tiled layouts to the windows' learned size limits.
    static void enforceSizeLimits(OrvaneState& in, int64_t workspaceIndex, const std::string& topoKey);
    /// The frame moved and shrunk to fit inside the bounds.
    static Rect clampedFrame(const Rect& frame, const Rect& into);
    /// The rule of `retileActiveDisplay`: a pass with every window repositioned.
    static ReduceResult reduceRetileActiveDisplay(OrvaneState state);

    // Window size limits (StateReducer+SizeLimits.cpp).

    /// Learned minimum sizes, each capped at 0.6 of the largest visible frame.
    static PaneLayoutEngine::MinimumSizes minimumSizes(const OrvaneState& in);
    static PaneLayoutEngine::MaximumSizes maximumSizes(const OrvaneState& in);
    /// Learns a window's limits from a size it was asked for and the size it took.
    static ReduceResult reduceObserveWindowSize(OrvaneState state, uint32_t windowID, const Rect& requested,
                                                const Rect& actual);

    // Voice words (StateReducer+VoiceWords.cpp).

    static ReduceResult reduceSetVoiceWord(OrvaneState state, const std::string& text,
                                           const std::vector<std::string>& heardAs);
    static ReduceResult reduceRemoveVoiceWord(OrvaneState state, const std::string& text);

    // Pane tree helpers (StateReducer+Panes.cpp).

    /// The first leaf, depth first, whose tabs include the window.
    static std::optional<std::string> findPaneID(uint32_t containing, const PaneNode& in);
    /// The tab at the active index of the first leaf with that id; nothing when the index
    /// is out of range (no clamping).
    static std::optional<uint32_t> findActiveWindow(const PaneNode& in, std::string_view paneID);
    /// The pane holding the window in the shown layouts.
    static std::optional<std::string> paneID(uint32_t containing, const OrvaneState& in);
    /// The active window of that pane in the shown layouts.
    static std::optional<uint32_t> activeWindowID(const OrvaneState& in, std::string_view paneID);
    /// The leaf reached by following `first` from the root.
    static const std::string& firstLeafID(const PaneNode& in);
    /// A first tree for the windows: one leaf for one window, else two side by side split
    /// by the display's centre line. Nothing for no windows.
    static std::optional<PaneNode> buildBalancedInitialTree(const std::vector<WindowRecord>& windows,
                                                            const DisplayInfo& display);
    /// Applies `transform` to every tree (tiled and floating) of the shown layouts and
    /// writes them back, also when nothing changed.
    static void mutateActivePaneTrees(OrvaneState& state,
                                      const std::function<PaneNode(const PaneNode&)>& transform);
    /// Makes the pane the active pane of the shown layout whose tiled tree holds it.
    static void recordActivePaneID(const std::string& paneID, OrvaneState& in);
    /// The existing tree without the windows not wanted, the wanted windows it lacks added
    /// to the active (else first) leaf; a balanced first tree when nothing is left.
    static std::optional<PaneNode> tidiedTree(const std::optional<PaneNode>& existing,
                                              const std::optional<std::string>& activePaneID,
                                              const std::vector<WindowRecord>& windows, const DisplayInfo& display);
    /// Takes the window out of the trees of every layout of the table but the spared one.
    static void removeWindow(uint32_t windowID, DisplayLayouts& from, const std::optional<std::string>& sparing);

    // Pane location (StateReducer+Location.cpp).

    /// Where the window sits in the shown tiled-mode layouts; the first hit wins.
    static std::optional<PaneLocation> locatePane(uint32_t containing, const OrvaneState& in);
    /// The leaf holding the window, depth first; null when none.
    static const PaneNode* leafNode(uint32_t containing, const PaneNode& in);
    /// Pinned to all workspaces, or on the workspace its display shows.
    static bool isOnActiveWorkspace(const WindowRecord& window, const OrvaneState& in);
    static void setZoomedPane(const std::optional<std::string>& paneID, std::string_view displayUUID,
                              OrvaneState& in);
    static void setCenteredPane(const std::optional<std::string>& paneID, std::string_view displayUUID,
                                OrvaneState& in);
    /// Puts the display's floating container away, or brings it back; nothing without one.
    static void setFloatingPutAway(bool putAway, std::string_view displayUUID, OrvaneState& in);
    /// Windows held by the tiled-mode layouts' trees and floating panes (current key): of
    /// the shown layouts, or of every workspace.
    static std::set<uint32_t> tiledTrackedWindowIDs(const OrvaneState& in, bool activeWorkspaceOnly) {
        return orvane::tiledTrackedWindowIDs(in, activeWorkspaceOnly);
    }
    static Effects withoutFocusEffects(Effects effects);

    // Containers (StateReducer+Containers.cpp).

    /// Takes the window out of every container of the workspace (every topology key, or the
    /// current one only); the display whose layout held it under the current key.
    static std::optional<std::string> removeFromContainers(uint32_t windowID, std::string_view workspaceID,
                                                           bool currentTopologyOnly, OrvaneState& in);
    /// Puts the window into the workspace's tiled tree on the display, as the last tab of
    /// the active (else first) pane; nothing for a floating-mode layout.
    static void joinContainer(uint32_t windowID, int64_t workspaceIndex, std::string_view displayUUID,
                              OrvaneState& in);

    /// The tiled tree of the layout shown on the display.
    static std::optional<PaneNode> activeTree(const OrvaneState& state, std::string_view displayUUID);

    // ---- Workspaces, moving windows, focus, tabs, away windows and app pins ----

    // Workspace commands (StateReducer+Workspaces.cpp).

    /// Shows the workspace: hides the windows of the one left, reveals its own and lays
    /// every shown display out afresh. Nothing when it is the active one already.
    static ReduceResult reduceSwitchWorkspace(const OrvaneState& state, const std::string& target);
    /// Appends a workspace numbered with the smallest positive integer no workspace id
    /// names; never fails.
    static ReduceResult reduceCreateWorkspace(const OrvaneState& state, const std::string& name);
    static ReduceResult reduceRenameWorkspace(const OrvaneState& state, const std::string& target,
                                               const std::string& newName);
    /// Removes the workspace with its pins; its windows go to the first workspace left,
    /// which takes the screen when the deleted one had it.
    static ReduceResult reduceDeleteWorkspace(const OrvaneState& state, const std::string& target);

    // Moving, pinning and floating windows (StateReducer+Windows.cpp).

    /// Moves the window to another workspace's containers: into its floating container
    /// when the window floats, else (documents only) into its tiled tree on the same display.
    static ReduceResult reduceMoveWindow(const OrvaneState& state, uint32_t windowID,
                                          const std::string& workspaceTarget);
    static ReduceResult reducePinWindow(const OrvaneState& state, uint32_t windowID, bool pinned);
    /// Moves a top-level window into its workspace's floating container or back out.
    static ReduceResult reduceSetWindowFloating(const OrvaneState& state, uint32_t windowID, bool floating,
                                                 const std::optional<std::string>& displayUUID);

    // Focus (StateReducer+Focus.cpp).

    /// The model follows a focus that already happened: the window's workspace is shown,
    /// its tab selected, a zoom or centring hiding it ended, the floating container put
    /// away or brought back. Never asks for focus; never fails.
    static ReduceResult reduceFocusChanged(const OrvaneState& state, uint32_t windowID);
    /// As a reported focus, and brings a parked window outside every pane back, then
    /// focuses the window.
    static ReduceResult reduceFocusWindow(const OrvaneState& state, uint32_t windowID);

    // Tab commands (StateReducer+Tabs.cpp). They edit the shown layouts only.

    /// Shows the tab at the index, clamped into the pane's tabs.
    static ReduceResult reduceSelectTab(const OrvaneState& state, const std::string& paneID, int64_t index);
    /// Steps through the pane's tabs, wrapping around.
    static ReduceResult reduceCycleTab(const OrvaneState& state, const std::string& paneID, int64_t delta);
    static ReduceResult reduceReorderTab(const OrvaneState& state, const std::string& paneID, int64_t fromIndex,
                                          int64_t toIndex);
    /// Makes the window a tab of the pane at the index (at the end without one).
    static ReduceResult reduceMoveTabToPane(const OrvaneState& state, uint32_t windowID,
                                             const std::string& targetPaneID, std::optional<int64_t> insertIndex);
    /// Takes the window to the display: a tab of its tiled tree, or a free window centred
    /// on a floating display.
    static ReduceResult reduceMoveTabToDisplay(const OrvaneState& state, uint32_t windowID,
                                                const std::string& displayUUID);
    /// Asks for the window to close; it leaves its pane when live sync no longer sees it.
    static ReduceResult reduceCloseTab(const OrvaneState& state, uint32_t windowID);

    // Away windows (StateReducer+Minimize.cpp).

    /// The slots of away windows that are the shown tabs of shown tiled panes, by pane id.
    static std::vector<AwayPlaceholder> awayPlaceholders(const OrvaneState& state);
    /// Makes the window the shown tab of its pane and brings it forward; nothing for a
    /// window no shown pane holds.
    static void showTab(uint32_t windowID, OrvaneState& state, std::vector<SideEffect>& effects);
    static ReduceResult reduceRestoreMinimized(const OrvaneState& state, uint32_t windowID);

    // App workspace pins (StateReducer+AppPins.cpp).

    /// Pins the app to the workspace (one pin per app, the newest last); with
    /// `moveOpenWindows` its open documents move there.
    static ReduceResult reducePinApp(const OrvaneState& state, const std::string& bundleID,
                                      const std::string& appName, const std::string& workspaceTarget,
                                      bool moveOpenWindows);
    static ReduceResult reduceUnpinApp(const OrvaneState& state, const std::string& bundleID);
    /// Moves arriving documents of pinned apps to their workspace, ascending; no checkpoint.
    static void routePinnedArrivals(const std::set<uint32_t>& arrivals, OrvaneState& state,
                                    std::vector<SideEffect>& effects);

    // ------------------------------------------------------------------------------------
    // Joining, splitting, pane sizing, display modes and arrangements
    // (StateReducer+Join.cpp, +Split.cpp, +PaneSizing.cpp, +DisplayMode.cpp, +Arrange.cpp).

    /// Gives the window a pane of its own beside the target window's pane.
    static ReduceResult reduceTileWindow(OrvaneState state, uint32_t windowID, uint32_t targetWindowID,
                                          SplitAxis axis);
    /// Makes the window the last (and shown) tab of the target window's pane.
    static ReduceResult reduceTabWindow(OrvaneState state, uint32_t windowID, uint32_t targetWindowID);
    /// Puts the window on the target's workspace and display and edits that display's tiled
    /// tree with `insert`; onto a window of a floating container it joins the container.
    static ReduceResult reduceJoinTarget(OrvaneState state, uint32_t windowID, uint32_t targetWindowID,
                                          const std::function<PaneNode(const PaneNode&)>& insert);
    /// Puts the window into a new pane on that edge of a shown tiled pane.
    static ReduceResult reduceSplitPaneWithWindow(OrvaneState state, uint32_t windowID,
                                                   std::string_view targetPaneID, SplitEdge edge);

    /// Moves a divider of the shown trees; forgets the learned maximums it contradicts.
    static ReduceResult reduceResizePane(OrvaneState state, std::string_view splitID, double ratio);
    /// Clears, in every window under the split of the shown tiled trees, the learned maximum
    /// along the split's axis.
    static void forgetMaximums(std::string_view under, OrvaneState& in);
    /// The split with that identifier, depth first; null when there is none.
    static const PaneNode* findSplit(std::string_view id, const PaneNode& in);
    /// Absorbs a resize of a tiled window made by hand: a zoom, an un-zoom, a divider move,
    /// or else the window snaps back to its slot.
    static ReduceResult reduceHandleNativeWindowResize(OrvaneState state, uint32_t windowID,
                                                        const Rect& newFrame);
    static ReduceResult reduceToggleZoomPane(OrvaneState state, std::string_view displayUUID,
                                              const std::optional<std::string>& paneID);
    static ReduceResult reduceToggleCenterPane(OrvaneState state, std::string_view displayUUID,
                                                const std::optional<std::string>& paneID, std::optional<double> size);
    static ReduceResult reduceResizeCenteredPane(OrvaneState state, std::string_view displayUUID,
                                                  double width, double height);

    /// Switches a display of the shown workspace between a tiled tree and free windows.
    static ReduceResult reduceSetDisplayMode(OrvaneState state, std::string_view displayUUID,
                                              DisplayMode mode);
    /// Puts every display back in order; the state before is archived as "before tidy".
    static ReduceResult reduceTidyAllDisplays(OrvaneState state);

    /// Lays out a resolved arrangement on one display of one workspace.
    static ReduceResult reduceApplyArrangement(OrvaneState state, const Arrangement& arrangement);

    // ---- Display topology and live sync ----

    // Native tab hand-over (StateReducer+NativeTabs.cpp).

    /// Live windows that replaced a vanished native-tab predecessor inherit its record
    /// fields and, in every main tree, its tab; the predecessor's record goes. The windows
    /// that took over a tiled slot.
    static std::set<uint32_t> handOverNativeTabs(OrvaneState& state, const std::vector<WindowRecord>& liveWindows);

    // Capturing frames (StateReducer+FrameCapture.cpp).

    /// Remembers the model frames of windows no main tree holds in the current display
    /// set's layouts; forgets remembered frames of windows that are gone, in every set.
    static void captureCurrentFramesIntoTopology(OrvaneState& state);

    // Absorbing untracked windows (StateReducer+Absorb.cpp).

    /// Makes the documents that sit untracked on a shown tiled display tabs of its active
    /// pane, ascending, and lays out once.
    static void absorbUntrackedWindowsOnTiledDisplays(OrvaneState& state, Effects& effects);

    // Topology migration (StateReducer+Migration.cpp).

    /// Switches to the display list, carrying every workspace's layouts over (stored ones
    /// reused while they still fit, else the previous ones folded), and shows the result.
    /// No archive, no checkpoint, the freeze untouched.
    static Effects migrateTopology(OrvaneState& state, const std::vector<DisplayInfo>& displays);

    // Restoring from the layout history (StateReducer+History.cpp).

    /// The archived state's layouts put back onto the present desktop: workspace names and
    /// layouts of the workspaces that still exist, the workspace and floating flag of the
    /// windows that still exist, then the migration from the archived displays to the
    /// connected ones. Everything else stays as it is now. Never fails.
    static Reduction restoringLayouts(const OrvaneState& from, const OrvaneState& onto);

    // Live snapshot sync (StateReducer+LiveSync.cpp).

    /// Folds one observation of the desktop into the model.
    static ReduceResult reduceSyncLiveSnapshot(OrvaneState state, const std::vector<DisplayInfo>& displays,
                                               const std::vector<WindowRecord>& liveWindows,
                                               const PendingClosures& pendingClosures);
    /// Ends a display change: archives, unfreezes, migrates and asks for a checkpoint.
    /// Nothing for an empty list.
    static ReduceResult reduceCompleteTopologyChange(OrvaneState state, const std::vector<DisplayInfo>& newDisplays);
    /// Same UUIDs and, within half a point, the same frames and visible frames.
    static bool sameGeometry(const std::vector<DisplayInfo>& a, const std::vector<DisplayInfo>& b);

    // Saved layouts (StateReducer+SavedLayouts.cpp).

    /// Loads a saved layout onto the live desktop: its slots are matched to the live
    /// windows, the saved window numbers in its trees and floating frames become the live
    /// ones, the matched windows take their saved workspace, display, frame and pin, and
    /// what must not show is parked. Launches the apps of unmatched slots when the layout
    /// asks for it. Never fails.
    static Reduction applySavedSnapshot(const SavedWorkspaceSnapshot& snapshot, const OrvaneState& onto);

private:
    static ReduceResult reduce(const OrvaneState& state, const OrvaneCommand& command,
                               const PendingClosures& pendingClosures);
};

}  // namespace orvane
