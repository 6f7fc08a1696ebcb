/*
 * Routes each command to the one function that reduces it, with the pairing settled at compile
 * time. A tuple lists the rules, templates read the command type from each rule's second
 * parameter, and the visitor picks the matching entry. Commands that pass through return the state
 * as it came, and the start of a topology change is handled in place. Static assertions stop the
 * build when a command has no rule or more than one.
 */
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

/// Every command's rule. A rule names its command by its second parameter; the dispatch
/// finds it there, so a new command needs its case, its rule and a line here.
constexpr std::tuple commandRules{
    // Workspaces, moving windows, focus, tabs, away windows and app pins.
    &StateReducer::reduceSwitchWorkspace, &StateReducer::reduceCreateWorkspace,
    &StateReducer::reduceRenameWorkspace, &StateReducer::reduceDeleteWorkspace,
    &StateReducer::reduceMoveWindow, &StateReducer::reducePinWindow,
    &StateReducer::reduceSetWindowFloating, &StateReducer::reduceFocusChanged,
    &StateReducer::reduceFocusWindow, &StateReducer::reduceSelectTab, &StateReducer::reduceCycleTab,
    &StateReducer::reduceReorderTab, &StateReducer::reduceMoveTabToPane,
    &StateReducer::reduceMoveTabToDisplay, &StateReducer::reduceCloseTab,
    &StateReducer::reduceRestoreMinimized, &StateReducer::reducePinApp,
    &StateReducer::reduceUnpinApp,
    // Voice words, the tiled layout and learned window sizes.
    &StateReducer::reduceSetVoiceWord, &StateReducer::reduceRemoveVoiceWord,
    &StateReducer::reduceRetileActiveDisplay, &StateReducer::reduceObserveWindowSize,
    // Joining, splitting, pane sizing, display modes and arrangements.
    &StateReducer::reduceTileWindow, &StateReducer::reduceTabWindow,
    &StateReducer::reduceSplitPaneWithWindow, &StateReducer::reduceResizePane,
    &StateReducer::reduceHandleNativeWindowResize, &StateReducer::reduceToggleZoomPane,
    &StateReducer::reduceToggleCenterPane, &StateReducer::reduceResizeCenteredPane,
    &StateReducer::reduceSetDisplayMode, &StateReducer::reduceTidyAllDisplays,
    &StateReducer::reduceApplyArrangement,
    // Frozen displays, floating apps and containers, expected centrings and expected tabs.
    &StateReducer::reducePinDisplay, &StateReducer::reduceSetAppFloating,
    &StateReducer::reduceSetFloatingPutAway, &StateReducer::reduceMoveFloatingContainer,
    &StateReducer::reduceExpectCentring, &StateReducer::reduceCancelExpectedCentring,
    &StateReducer::reduceExpectTab, &StateReducer::reduceCancelExpectedTab,
    // Live sync, display changes and saved layouts.
    &StateReducer::reduceSyncLiveSnapshot, &StateReducer::reduceCompleteTopologyChange,
    &StateReducer::reduceSaveWorkspace};

// Fallback for tuple entries of any other shape. Its void type equals no command, so a rule with
// an unexpected signature is not counted and the assertion for its command fails.
template <class Rule>
struct RuleCommand {
    using type = void;
};
// Matches rules that take the state by value or by const reference, and lets further parameters
// follow the command.
template <class State, class Command, class... Rest>
struct RuleCommand<ReduceResult (*)(State, const Command&, Rest...)> {
    using type = Command;
};

using CommandRules = std::remove_const_t<decltype(commandRules)>;

// Adds one for each tuple entry whose command type is the wanted one, so a duplicate shows up as 2
// and a forgotten rule as 0.
template <class Command, std::size_t... I>
constexpr std::size_t countRules(std::index_sequence<I...>) {
    return (
        std::size_t{0} + ... +
        std::is_same_v<typename RuleCommand<std::tuple_element_t<I, CommandRules>>::type, Command>);
}
template <class Command>
constexpr std::size_t ruleCount =
    countRules<Command>(std::make_index_sequence<std::tuple_size_v<CommandRules>>());

// Steps through the tuple until the types agree: for ApplyArrangement it passes entries 0 to 31
// and returns 32. It relies on a match being there, since nothing ends the recursion past the last
// entry.
template <class Command, std::size_t I = 0>
constexpr std::size_t ruleIndex() {
    if constexpr (std::is_same_v<typename RuleCommand<std::tuple_element_t<I, CommandRules>>::type,
                                 Command>) {
        return I;
    } else {
        return ruleIndex<Command, I + 1>();
    }
}

}  // namespace

// Takes the state by value, so a rule can receive it by move. Exactly one branch runs per call,
// hence the state is moved from only once.
ReduceResult StateReducer::reduceUnfiltered(OrvaneState state, const OrvaneCommand& command,
                                            const PendingClosures& pendingClosures,
                                            const ReduceContext& context) {
    // A named object on purpose: it lives until the function returns and so spans the whole visit.
    // A temporary would be gone before the rule runs.
    ScopedUUIDSource identifiers(context.uuids);
    return std::visit(
        [&]<class Command>(const Command& theCommand) -> ReduceResult {
            if constexpr (PassedThroughCommand<Command>) {
                // Catches the opposite mistake: a rule listed for a command that would never reach
                // it.
                static_assert(ruleCount<Command> == 0, "a command that passes through has no rule");
                return Reduction{std::move(state), {}};
            } else if constexpr (std::is_same_v<Command, commands::BeginTopologyChange>) {
                // The dispatch's own rule: only the flag changes, until the change completes.
                state.checkpointFrozen = true;
                return Reduction{std::move(state), {}};
            } else {
                static_assert(ruleCount<Command> == 1,
                              "every command that does not pass through has one rule");
                constexpr auto rule = std::get<ruleIndex<Command>()>(commandRules);
                using Rule = decltype(rule);
                // The rule's signature selects the call. The moved state fits both a by-value
                // parameter and a const reference, so rules with two parameters, such as those for
                // arrangements and expected tabs, all pass through here.
                if constexpr (std::is_invocable_v<Rule, OrvaneState&&, const Command&>) {
                    return rule(std::move(state), theCommand);
                } else if constexpr (std::is_invocable_v<Rule, OrvaneState&&, const Command&,
                                                         const PendingClosures&>) {
                    // Keeps the pending closures away from other rules: one that asks for them
                    // fails to compile.
                    static_assert(std::is_same_v<Command, commands::SyncLiveSnapshot>,
                                  "only the live sync sees the pending closures");
                    return rule(std::move(state), theCommand, pendingClosures);
                } else {
                    // What remains must accept the reduce context as its third argument; a rule
                    // with any other third parameter does not compile.
                    return rule(std::move(state), theCommand, context);
                }
            }
        },
        command);
}

}  // namespace orvane
