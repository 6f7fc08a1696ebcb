#include <algorithm>
#include <set>

#include "Codec/JSONFieldWalk.h"
#include "Reducer/StateReducer.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

/// Commands built inside the process (titles and app names the platform observed are
/// arbitrary bytes) are held to what reading a command's JSON enforces: text that is not
/// UTF-8 is repaired here, before it can enter the model and stop every later encoding of
/// it, and geometry that is not sane is refused, before it can make frames infinite.
struct CommandInputCheck {
    bool illFormedText = false;
    bool insaneGeometry = false;
    void text(const std::string& text) {
        illFormedText = illFormedText || !UnicodeText::isValidUTF8(text);
    }
    void geometry(double value) { insaneGeometry = insaneGeometry || !isSaneGeometry(value); }
};

struct CommandTextRepair {
    void text(std::string& text) {
        if (!UnicodeText::isValidUTF8(text)) text = UnicodeText::validUTF8(text);
    }
    void geometry(double) {}
};

}  // namespace

ReduceResult StateReducer::reduce(const OrvaneState& state, const OrvaneCommand& command,
                                  const ReduceContext& context) {
    static const PendingClosures none;
    return reduce(state, command, none, context);
}

ReduceResult StateReducer::syncObserved(const OrvaneState& state, std::vector<DisplayInfo> displays,
                                        std::vector<WindowRecord> windows,
                                        const PendingClosures& pendingClosures,
                                        const ReduceContext& context) {
    return reduce(
        state, OrvaneCommand(commands::SyncLiveSnapshot{std::move(displays), std::move(windows)}),
        pendingClosures, context);
}

ReduceResult StateReducer::reduce(const OrvaneState& state, const OrvaneCommand& received,
                                  const PendingClosures& pendingClosures,
                                  const ReduceContext& context) {
    CommandInputCheck check;
    walkJSONFields(check, received);
    if (check.insaneGeometry) {
        return Failure{StateError(stateErrors::InvalidArgument{
            "A coordinate or length of the command is not a number within ±10000000 points."})};
    }
    std::optional<OrvaneCommand> repaired;
    if (check.illFormedText) {
        CommandTextRepair repair;
        walkJSONFields(repair, repaired.emplace(received));
    }
    const OrvaneCommand& command = repaired ? *repaired : received;

    OrvaneState prepared = state;
    prepareForRule(prepared);
    const bool frozenBefore = !prepared.pinnedDisplayUUIDs.empty();

    ReduceResult result = reduceUnfiltered(std::move(prepared), command, pendingClosures, context);
    if (result.ok()) settleAfterRule(result.value(), frozenBefore);
    return result;
}

void StateReducer::prepareForRule(OrvaneState& state) {
    if (!state.pinnedDisplayUUIDs.empty()) pruneFrozenDisplays(state);
    deriveDisplayMembership(state);
}

void StateReducer::settleAfterRule(Reduction& reduction, bool frozenBefore) {
    if (frozenBefore || !reduction.state.pinnedDisplayUUIDs.empty()) {
        pruneFrozenDisplays(reduction.state);
        alignWindowsWithTheirLayouts(reduction.state);
    }
    deriveDisplayMembership(reduction.state);
    reduction.effects = sparingAway(std::move(reduction.effects), reduction.state);
}

StateReducer::Effects StateReducer::sparingAway(Effects effects, const OrvaneState& in) {
    if (effects.empty()) return effects;
    std::set<uint32_t> away;
    for (const auto& [id, window] : in.windows) {
        if (window.isAway()) away.insert(id);
    }
    if (away.empty()) return effects;
    auto isAway = [&](uint32_t windowID) { return away.count(windowID) > 0; };

    Effects kept;
    kept.reserve(effects.size());
    for (SideEffect& effect : effects) {
        if (const auto* frame = std::get_if<effects::SetWindowFrame>(&effect)) {
            if (isAway(frame->windowID)) continue;
        } else if (const auto* focus = std::get_if<effects::FocusWindow>(&effect)) {
            if (isAway(focus->windowID)) continue;
        } else if (auto* park = std::get_if<effects::ParkWindows>(&effect)) {
            std::erase_if(park->windowIDs, isAway);
            if (park->windowIDs.empty()) continue;
        } else if (auto* unpark = std::get_if<effects::UnparkWindows>(&effect)) {
            std::erase_if(unpark->windowIDs, isAway);
            if (unpark->windowIDs.empty()) continue;
        }
        kept.push_back(std::move(effect));
    }
    return kept;
}

void StateReducer::appendCheckpoint(const OrvaneState& state, Effects& effects) {
    if (!state.checkpointFrozen) effects.push_back(effects::PersistCheckpoint{});
}

StateReducer::Effects StateReducer::withoutCheckpoints(Effects effects) {
    std::erase_if(effects, [](const SideEffect& effect) {
        return std::holds_alternative<effects::PersistCheckpoint>(effect);
    });
    return effects;
}

std::optional<int64_t> StateReducer::resolveWorkspaceIndex(const OrvaneState& in,
                                                           std::string_view target) {
    const auto& workspaces = in.workspaces;
    for (std::size_t index = 0; index < workspaces.size(); ++index) {
        if (workspaces[index].id == target) return static_cast<int64_t>(index);
    }
    for (std::size_t index = 0; index < workspaces.size(); ++index) {
        if (UnicodeText::equalIgnoringCase(workspaces[index].name, target))
            return static_cast<int64_t>(index);
    }
    return std::nullopt;
}

}  // namespace orvane
