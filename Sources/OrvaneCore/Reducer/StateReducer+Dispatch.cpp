#include <chrono>
#include <string>
#include <tuple>
#include <type_traits>

#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

template <class Command, class List>
struct IsListed;
template <class Command, class... Listed>
struct IsListed<Command, std::tuple<Listed...>>
    : std::bool_constant<(std::is_same_v<Command, Listed> || ...)> {};

/// The daemon controller answers these itself; the reducer returns the state as it is.
using PassedThrough =
    std::tuple<commands::Ping, commands::GetState, commands::LoadWorkspace,
               commands::ListSavedWorkspaces, commands::ListLayoutHistory,
               commands::RestoreLayoutHistory, commands::SnapshotLayoutHistory, commands::Audit,
               commands::SwipeWorkspace, commands::ToggleOverview, commands::CaptureScreenshot,
               commands::PreviewTabDrop, commands::OpenCentred, commands::FloatApp,
               commands::ShowAppPins, commands::ShowSettings, commands::Arrange, commands::OpenItem,
               commands::VoiceText, commands::VoiceUndo, commands::ShowVoiceWords,
               commands::LaunchApp, commands::ShowPalette, commands::ShowAddTab,
               commands::SimulateFourFingerTap, commands::DumpSwipePreviews, commands::RecordScreen,
               commands::VoiceRecord, commands::VoiceBench>;
static_assert(std::tuple_size_v<PassedThrough> == 29);

template <class Command>
concept PassedThroughCommand = IsListed<Command, PassedThrough>::value;

/// One overload per command case; a case without one does not compile.
struct CommandRules {
    OrvaneState& state;
    const StateReducer::PendingClosures& pendingClosures;

    ReduceResult unchanged() const { return Reduction{std::move(state), {}}; }

    template <PassedThroughCommand Command>
    ReduceResult operator()(const Command&) const {
        return unchanged();
    }

    /// The snapshot travels in the effect; the controller writes it. The state stays as it
    /// is, with no checkpoint.
    ReduceResult operator()(const commands::SaveWorkspace& command) const {
        auto snapshot = SavedWorkspaceSnapshot::capturing(
            state, command.name, Date::fromTimePoint(std::chrono::system_clock::now()), command.launchMissingApps);
        return Reduction{std::move(state), {effects::SaveNamedWorkspace{std::move(snapshot)}}};
    }
    ReduceResult operator()(const commands::BeginTopologyChange&) const {
        state.checkpointFrozen = true;
        return unchanged();
    }
    ReduceResult operator()(const commands::SyncLiveSnapshot& command) const {
        return StateReducer::reduceSyncLiveSnapshot(std::move(state), command.displays, command.windows,
                                                    pendingClosures);
    }
    ReduceResult operator()(const commands::CompleteTopologyChange& command) const {
        return StateReducer::reduceCompleteTopologyChange(std::move(state), command.displays);
    }
    ReduceResult operator()(const commands::RetileActiveDisplay&) const {
        return StateReducer::reduceRetileActiveDisplay(std::move(state));
    }
    ReduceResult operator()(const commands::ObserveWindowSize& command) const {
        return StateReducer::reduceObserveWindowSize(std::move(state), command.windowID,
                                                     command.requested, command.actual);
    }
    ReduceResult operator()(const commands::SetVoiceWord& command) const {
        return StateReducer::reduceSetVoiceWord(std::move(state), command.text, command.heardAs);
    }
    ReduceResult operator()(const commands::RemoveVoiceWord& command) const {
        return StateReducer::reduceRemoveVoiceWord(std::move(state), command.text);
    }

    // Joining, splitting, pane sizing and display modes.
    ReduceResult operator()(const commands::TileWindow& command) const {
        return StateReducer::reduceTileWindow(std::move(state), command.windowID,
                                              command.targetWindowID, command.axis);
    }
    ReduceResult operator()(const commands::TabWindow& command) const {
        return StateReducer::reduceTabWindow(std::move(state), command.windowID,
                                             command.targetWindowID);
    }
    ReduceResult operator()(const commands::SplitPaneWithWindow& command) const {
        return StateReducer::reduceSplitPaneWithWindow(std::move(state), command.windowID,
                                                       command.targetPaneID, command.edge);
    }
    ReduceResult operator()(const commands::ResizePane& command) const {
        return StateReducer::reduceResizePane(std::move(state), command.splitID, command.ratio);
    }
    ReduceResult operator()(const commands::HandleNativeWindowResize& command) const {
        return StateReducer::reduceHandleNativeWindowResize(std::move(state), command.windowID,
                                                            command.newFrame);
    }
    ReduceResult operator()(const commands::ToggleZoomPane& command) const {
        return StateReducer::reduceToggleZoomPane(std::move(state), command.displayUUID,
                                                  command.paneID);
    }
    ReduceResult operator()(const commands::ToggleCenterPane& command) const {
        return StateReducer::reduceToggleCenterPane(std::move(state), command.displayUUID,
                                                    command.paneID, command.size);
    }
    ReduceResult operator()(const commands::ResizeCenteredPane& command) const {
        return StateReducer::reduceResizeCenteredPane(std::move(state), command.displayUUID,
                                                      command.width, command.height);
    }
    ReduceResult operator()(const commands::SetDisplayMode& command) const {
        return StateReducer::reduceSetDisplayMode(std::move(state), command.displayUUID,
                                                  command.mode);
    }
    ReduceResult operator()(const commands::TidyAllDisplays&) const {
        return StateReducer::reduceTidyAllDisplays(std::move(state));
    }
    ReduceResult operator()(const commands::ApplyArrangement& command) const {
        return StateReducer::reduceApplyArrangement(std::move(state), command.arrangement);
    }

    // Frozen displays, floating apps and containers, expected centrings and expected tabs.
    ReduceResult operator()(const commands::PinDisplay& command) const {
        return StateReducer::reducePinDisplay(state, command.displayUUID, command.pinned);
    }
    ReduceResult operator()(const commands::SetAppFloating& command) const {
        return StateReducer::reduceSetAppFloating(state, command.bundleID, command.appName,
                                                  command.floating);
    }
    ReduceResult operator()(const commands::SetFloatingPutAway& command) const {
        return StateReducer::reduceSetFloatingPutAway(state, command.putAway);
    }
    ReduceResult operator()(const commands::MoveFloatingContainer& command) const {
        return StateReducer::reduceMoveFloatingContainer(state, command.displayUUID);
    }
    ReduceResult operator()(const commands::ExpectCentring& command) const {
        return StateReducer::reduceExpectCentring(state, command.bundleID);
    }
    ReduceResult operator()(const commands::CancelExpectedCentring& command) const {
        return StateReducer::reduceCancelExpectedCentring(state, command.bundleID);
    }
    ReduceResult operator()(const commands::ExpectTab& command) const {
        return StateReducer::reduceExpectTab(state, command.bundleID, command.targetWindowID);
    }
    ReduceResult operator()(const commands::CancelExpectedTab& command) const {
        return StateReducer::reduceCancelExpectedTab(state, command.bundleID);
    }

    // Workspaces, moving windows, focus, tabs, away windows and app pins.
    ReduceResult operator()(const commands::SwitchWorkspace& command) const {
        return StateReducer::reduceSwitchWorkspace(state, command.target);
    }
    ReduceResult operator()(const commands::CreateWorkspace& command) const {
        return StateReducer::reduceCreateWorkspace(state, command.name);
    }
    ReduceResult operator()(const commands::RenameWorkspace& command) const {
        return StateReducer::reduceRenameWorkspace(state, command.target, command.newName);
    }
    ReduceResult operator()(const commands::DeleteWorkspace& command) const {
        return StateReducer::reduceDeleteWorkspace(state, command.target);
    }
    ReduceResult operator()(const commands::MoveWindow& command) const {
        return StateReducer::reduceMoveWindow(state, command.windowID, command.workspaceTarget);
    }
    ReduceResult operator()(const commands::PinWindow& command) const {
        return StateReducer::reducePinWindow(state, command.windowID, command.pinned);
    }
    ReduceResult operator()(const commands::SetWindowFloating& command) const {
        return StateReducer::reduceSetWindowFloating(state, command.windowID, command.floating,
                                                     command.displayUUID);
    }
    ReduceResult operator()(const commands::FocusChanged& command) const {
        return StateReducer::reduceFocusChanged(state, command.windowID);
    }
    ReduceResult operator()(const commands::FocusWindow& command) const {
        return StateReducer::reduceFocusWindow(state, command.windowID);
    }
    ReduceResult operator()(const commands::SelectTab& command) const {
        return StateReducer::reduceSelectTab(state, command.paneID, command.index);
    }
    ReduceResult operator()(const commands::CycleTab& command) const {
        return StateReducer::reduceCycleTab(state, command.paneID, command.delta);
    }
    ReduceResult operator()(const commands::ReorderTab& command) const {
        return StateReducer::reduceReorderTab(state, command.paneID, command.fromIndex,
                                              command.toIndex);
    }
    ReduceResult operator()(const commands::MoveTabToPane& command) const {
        return StateReducer::reduceMoveTabToPane(state, command.windowID, command.targetPaneID,
                                                 command.insertIndex);
    }
    ReduceResult operator()(const commands::MoveTabToDisplay& command) const {
        return StateReducer::reduceMoveTabToDisplay(state, command.windowID, command.displayUUID);
    }
    ReduceResult operator()(const commands::CloseTab& command) const {
        return StateReducer::reduceCloseTab(state, command.windowID);
    }
    ReduceResult operator()(const commands::RestoreMinimized& command) const {
        return StateReducer::reduceRestoreMinimized(state, command.windowID);
    }
    ReduceResult operator()(const commands::PinApp& command) const {
        return StateReducer::reducePinApp(state, command.bundleID, command.appName,
                                          command.workspaceTarget, command.moveOpenWindows);
    }
    ReduceResult operator()(const commands::UnpinApp& command) const {
        return StateReducer::reduceUnpinApp(state, command.bundleID);
    }
};

}  // namespace

ReduceResult StateReducer::reduceUnfiltered(OrvaneState state, const OrvaneCommand& command,
                                            const PendingClosures& pendingClosures) {
    return std::visit(CommandRules{state, pendingClosures}, command);
}

}  // namespace orvane
