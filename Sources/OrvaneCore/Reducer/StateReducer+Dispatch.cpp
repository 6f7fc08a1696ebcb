#include <string>
#include <tuple>
#include <type_traits>

#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

template <class Command, class List>
struct IsListed;
template <class Command, class... Listed>
struct IsListed<Command, std::tuple<Listed...>> : std::bool_constant<(std::is_same_v<Command, Listed> || ...)> {};

/// The daemon controller answers these itself; the reducer returns the state as it is.
using PassedThrough =
    std::tuple<commands::Ping, commands::GetState, commands::LoadWorkspace, commands::ListSavedWorkspaces,
               commands::ListLayoutHistory, commands::RestoreLayoutHistory, commands::SnapshotLayoutHistory,
               commands::Audit, commands::SwipeWorkspace, commands::ToggleOverview, commands::CaptureScreenshot,
               commands::PreviewTabDrop, commands::OpenCentred, commands::FloatApp, commands::ShowAppPins,
               commands::ShowSettings, commands::Arrange, commands::OpenItem, commands::VoiceText,
               commands::VoiceUndo, commands::ShowVoiceWords, commands::LaunchApp, commands::ShowPalette,
               commands::ShowAddTab, commands::SimulateFourFingerTap, commands::DumpSwipePreviews,
               commands::RecordScreen, commands::VoiceRecord, commands::VoiceBench>;
static_assert(std::tuple_size_v<PassedThrough> == 29);

/// Commands whose rules are not part of the reducer yet. Each answers an error naming the
/// command, so that nothing reports a success it did not achieve. A rule taking over a
/// command removes it from this list and adds its own overload below.
using NotYetAvailable =
    std::tuple<commands::SwitchWorkspace, commands::CreateWorkspace, commands::RenameWorkspace,
               commands::DeleteWorkspace, commands::MoveWindow, commands::PinWindow, commands::SetDisplayMode,
               commands::TileWindow, commands::TabWindow, commands::SelectTab,
               commands::CycleTab, commands::ReorderTab, commands::MoveTabToPane, commands::MoveTabToDisplay,
               commands::SplitPaneWithWindow, commands::CloseTab, commands::ResizePane, commands::ToggleZoomPane,
               commands::ToggleCenterPane, commands::ResizeCenteredPane, commands::HandleNativeWindowResize,
               commands::TidyAllDisplays, commands::SaveWorkspace, commands::SyncLiveSnapshot,
               commands::CompleteTopologyChange, commands::RestoreMinimized, commands::FocusChanged,
               commands::FocusWindow, commands::PinApp, commands::UnpinApp, commands::SetWindowFloating,
               commands::ApplyArrangement>;

template <class Command>
concept PassedThroughCommand = IsListed<Command, PassedThrough>::value;
template <class Command>
concept NotYetAvailableCommand = IsListed<Command, NotYetAvailable>::value;

/// One overload per command case; a case without one does not compile.
struct CommandRules {
    OrvaneState& state;
    const StateReducer::PendingClosures& pendingClosures;

    ReduceResult unchanged() const { return Reduction{std::move(state), {}}; }

    template <PassedThroughCommand Command>
    ReduceResult operator()(const Command&) const {
        return unchanged();
    }

    template <NotYetAvailableCommand Command>
    ReduceResult operator()(const Command&) const {
        return Failure{StateError(stateErrors::InvalidArgument{"The command " + std::string(Command::caseName) +
                                                               " is not available yet"})};
    }

    ReduceResult operator()(const commands::BeginTopologyChange&) const {
        state.checkpointFrozen = true;
        return unchanged();
    }
    ReduceResult operator()(const commands::RetileActiveDisplay&) const {
        return StateReducer::reduceRetileActiveDisplay(std::move(state));
    }
    ReduceResult operator()(const commands::ObserveWindowSize& command) const {
        return StateReducer::reduceObserveWindowSize(std::move(state), command.windowID, command.requested,
                                                     command.actual);
    }
    ReduceResult operator()(const commands::SetVoiceWord& command) const {
        return StateReducer::reduceSetVoiceWord(std::move(state), command.text, command.heardAs);
    }
    ReduceResult operator()(const commands::RemoveVoiceWord& command) const {
        return StateReducer::reduceRemoveVoiceWord(std::move(state), command.text);
    }

    // Frozen displays, floating apps and containers, expected centrings and expected tabs.
    ReduceResult operator()(const commands::PinDisplay& command) const {
        return StateReducer::reducePinDisplay(state, command.displayUUID, command.pinned);
    }
    ReduceResult operator()(const commands::SetAppFloating& command) const {
        return StateReducer::reduceSetAppFloating(state, command.bundleID, command.appName, command.floating);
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
};

}  // namespace

ReduceResult StateReducer::reduceUnfiltered(OrvaneState state, const OrvaneCommand& command,
                                            const PendingClosures& pendingClosures) {
    return std::visit(CommandRules{state, pendingClosures}, command);
}

}  // namespace orvane
