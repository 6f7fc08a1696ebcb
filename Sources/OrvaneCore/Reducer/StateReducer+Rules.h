#pragma once

#include <optional>
#include <string_view>

#include "Model/OrvaneState.h"
#include "Protocol/OrvaneCommand.h"
#include "Reducer/ReduceContext.h"
#include "Reducer/Reduction.h"

namespace orvane {

/// The command rules: one per command the reducer carries out, taking the state and that
/// command's case and nothing else (the live sync also takes the pending closures, saving a
/// workspace the reduction's context). `reduceUnfiltered` dispatches every command to its
/// rule; a command without one is answered by the daemon and passes through unchanged.
/// Called alone, a rule skips the entry's normalisation (StateReducer+Normalisation.h).
namespace StateReducer {

// Frozen displays (StateReducer+FrozenDisplays.cpp).

/// Freezes a connected display on the workspace it shows, or lets it follow the active
/// workspace again; `displayNotFound` for a display that is not connected.
ReduceResult reducePinDisplay(const OrvaneState& state, const commands::PinDisplay& command);

// Workspace commands (StateReducer+Workspaces.cpp).

/// Shows the workspace: hides the windows of the one left, reveals its own and lays
/// every shown display out afresh. Nothing when it is the active one already.
ReduceResult reduceSwitchWorkspace(const OrvaneState& state,
                                   const commands::SwitchWorkspace& command);

/// Appends a workspace numbered with the smallest positive integer no workspace id
/// names; never fails.
ReduceResult reduceCreateWorkspace(const OrvaneState& state,
                                   const commands::CreateWorkspace& command);

ReduceResult reduceRenameWorkspace(const OrvaneState& state,
                                   const commands::RenameWorkspace& command);

/// Removes the workspace with its pins; its windows go to the first workspace left,
/// which takes the screen when the deleted one had it.
ReduceResult reduceDeleteWorkspace(const OrvaneState& state,
                                   const commands::DeleteWorkspace& command);

// Moving, pinning and floating windows (StateReducer+Windows.cpp).

/// Moves the window to another workspace's containers: into its floating container
/// when the window floats, else (documents only) into its tiled tree on the same display.
ReduceResult reduceMoveWindow(const OrvaneState& state, const commands::MoveWindow& command);

ReduceResult reducePinWindow(const OrvaneState& state, const commands::PinWindow& command);

/// Moves a top-level window into its workspace's floating container or back out.
ReduceResult reduceSetWindowFloating(const OrvaneState& state,
                                     const commands::SetWindowFloating& command);

// Focus (StateReducer+Focus.cpp).

/// The model follows a focus that already happened: the window's workspace is shown,
/// its tab selected, a zoom or centring hiding it ended, the floating container put
/// away or brought back. Never asks for focus; never fails.
ReduceResult reduceFocusChanged(const OrvaneState& state, const commands::FocusChanged& command);

/// As a reported focus, and brings a parked window outside every pane back, then
/// focuses the window.
ReduceResult reduceFocusWindow(const OrvaneState& state, const commands::FocusWindow& command);

// Voice words (StateReducer+VoiceWords.cpp).

ReduceResult reduceSetVoiceWord(OrvaneState state, const commands::SetVoiceWord& command);

ReduceResult reduceRemoveVoiceWord(OrvaneState state, const commands::RemoveVoiceWord& command);

// Tiled layout pass (StateReducer+TiledLayout.cpp).

/// The rule of `retileActiveDisplay`: a pass with every window repositioned.
ReduceResult reduceRetileActiveDisplay(OrvaneState state,
                                       const commands::RetileActiveDisplay& command);

// Window size limits (StateReducer+SizeLimits.cpp).

/// Learns a window's limits from a size it was asked for and the size it took.
ReduceResult reduceObserveWindowSize(OrvaneState state, const commands::ObserveWindowSize& command);

// Away windows (StateReducer+Minimize.cpp).

ReduceResult reduceRestoreMinimized(const OrvaneState& state,
                                    const commands::RestoreMinimized& command);

// App workspace pins (StateReducer+AppPins.cpp).

/// Pins the app to the workspace (one pin per app, the newest last); with
/// `moveOpenWindows` its open documents move there.
ReduceResult reducePinApp(const OrvaneState& state, const commands::PinApp& command);

ReduceResult reduceUnpinApp(const OrvaneState& state, const commands::UnpinApp& command);

// Closed tab slots (StateReducer+ClosedSlots.cpp).

/// Announces a new tab of the app right after the active tab of the pane that holds the
/// target window; `windowNotFound` when no pane of its layout holds it.
ReduceResult reduceExpectTab(const OrvaneState& state, const commands::ExpectTab& command);

ReduceResult reduceCancelExpectedTab(const OrvaneState& state,
                                     const commands::CancelExpectedTab& command);

// Floating apps and the floating container (StateReducer+FloatingApps.cpp).

/// Registers the app as floating (again: moved to the end with the new name) or takes
/// it off; its top-level windows that are not away enter or leave the containers.
ReduceResult reduceSetAppFloating(const OrvaneState& state,
                                  const commands::SetAppFloating& command);

/// Puts the active workspace's container away, or brings it back (which ends any
/// centring on its display).
ReduceResult reduceSetFloatingPutAway(const OrvaneState& state,
                                      const commands::SetFloatingPutAway& command);

/// Moves the active workspace's container to a tiled display that shows that workspace.
ReduceResult reduceMoveFloatingContainer(const OrvaneState& state,
                                         const commands::MoveFloatingContainer& command);

// Floating arrivals and expected centring (StateReducer+FloatingArrivals.cpp).

/// Announces that the app's next document window opens centred (again: moved to the end).
ReduceResult reduceExpectCentring(const OrvaneState& state,
                                  const commands::ExpectCentring& command);

ReduceResult reduceCancelExpectedCentring(const OrvaneState& state,
                                          const commands::CancelExpectedCentring& command);

// Splitting a pane (StateReducer+Split.cpp).

/// Puts the window into a new pane on that edge of a shown tiled pane.
ReduceResult reduceSplitPaneWithWindow(OrvaneState state,
                                       const commands::SplitPaneWithWindow& command);

// Tab commands, which edit the shown layouts only (StateReducer+Tabs.cpp).

/// Shows the tab at the index, clamped into the pane's tabs.
ReduceResult reduceSelectTab(const OrvaneState& state, const commands::SelectTab& command);

/// Steps through the pane's tabs, wrapping around.
ReduceResult reduceCycleTab(const OrvaneState& state, const commands::CycleTab& command);

ReduceResult reduceReorderTab(const OrvaneState& state, const commands::ReorderTab& command);

/// Makes the window a tab of the pane at the index (at the end without one).
ReduceResult reduceMoveTabToPane(const OrvaneState& state, const commands::MoveTabToPane& command);

/// Takes the window to the display: a tab of its tiled tree, or a free window centred
/// on a floating display.
ReduceResult reduceMoveTabToDisplay(const OrvaneState& state,
                                    const commands::MoveTabToDisplay& command);

/// Asks for the window to close; it leaves its pane when live sync no longer sees it.
ReduceResult reduceCloseTab(const OrvaneState& state, const commands::CloseTab& command);

// Joining windows (StateReducer+Join.cpp).

/// Gives the window a pane of its own beside the target window's pane.
ReduceResult reduceTileWindow(OrvaneState state, const commands::TileWindow& command);

/// Makes the window the last (and shown) tab of the target window's pane.
ReduceResult reduceTabWindow(OrvaneState state, const commands::TabWindow& command);

// Pane sizing (StateReducer+PaneSizing.cpp).

/// Moves a divider of the shown trees; forgets the learned maximums it contradicts.
ReduceResult reduceResizePane(OrvaneState state, const commands::ResizePane& command);

/// Absorbs a resize of a tiled window made by hand: a zoom, an un-zoom, a divider move,
/// or else the window snaps back to its slot.
ReduceResult reduceHandleNativeWindowResize(OrvaneState state,
                                            const commands::HandleNativeWindowResize& command);

ReduceResult reduceToggleZoomPane(OrvaneState state, const commands::ToggleZoomPane& command);

ReduceResult reduceToggleCenterPane(OrvaneState state, const commands::ToggleCenterPane& command);

ReduceResult reduceResizeCenteredPane(OrvaneState state,
                                      const commands::ResizeCenteredPane& command);

// Display modes and tidying (StateReducer+DisplayMode.cpp).

/// Switches a display of the shown workspace between a tiled tree and free windows.
ReduceResult reduceSetDisplayMode(OrvaneState state, const commands::SetDisplayMode& command);

/// Puts every display back in order; the state before is archived as "before tidy".
ReduceResult reduceTidyAllDisplays(OrvaneState state, const commands::TidyAllDisplays& command);

// Arrangements (StateReducer+Arrange.cpp).

/// Lays out a resolved arrangement on one display of one workspace.
ReduceResult reduceApplyArrangement(OrvaneState state, const commands::ApplyArrangement& command);

// Live snapshot sync and topology changes (StateReducer+LiveSync.cpp).

/// Folds one observation of the desktop into the model.
ReduceResult reduceSyncLiveSnapshot(OrvaneState state, const commands::SyncLiveSnapshot& command,
                                    const PendingClosures& pendingClosures);

/// Ends a display change: archives, unfreezes, migrates and asks for a checkpoint.
/// Nothing for an empty list.
ReduceResult reduceCompleteTopologyChange(OrvaneState state,
                                          const commands::CompleteTopologyChange& command);

// Saved layouts (StateReducer+SavedLayouts.cpp).

/// Captures the shown workspace as a saved layout stamped with the context's wall time. The
/// snapshot travels in the effect; the controller writes it. The state stays as it is, with
/// no checkpoint.
ReduceResult reduceSaveWorkspace(OrvaneState state, const commands::SaveWorkspace& command,
                                 const ReduceContext& context);

}  // namespace StateReducer
}  // namespace orvane
