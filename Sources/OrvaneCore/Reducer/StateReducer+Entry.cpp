/*
 * Takes a command through the whole reduction: check the input, repair or cut its text, prepare
 * the state, run the rule, settle the result. The check and both corrections are visitors that
 * walkJSONFields leads over the command's fields. Preparing and settling both derive display
 * membership, so a rule starts and ends with records that agree with the trees. Settling also
 * filters the effects against the final state, so windows that are away get no frame, focus or
 * parking effects. The workspace lookup and checkpoint helpers serve the rules themselves.
 */
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "Codec/JSONFieldWalk.h"
#include "Reducer/StateReducer.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

/// Unicode scalar values of UTF-8 text: the bytes that do not continue a sequence.
std::size_t scalarCount(std::string_view text) {
    // Continuation bytes have the form 10xxxxxx and are skipped. For example, é is 0xC3 0xA9: 0xA9
    // masked with 0xC0 gives 0x80, so only 0xC3 counts and the result is 1.
    std::size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

bool exceedsBound(std::string_view text, bool isPath) {
    if (isPath) return text.size() > maxPathTextBytes;
    // A text never has more scalars than bytes, so the cheap size test spares short texts the
    // count.
    return text.size() > maxTextCharacters && scalarCount(text) > maxTextCharacters;
}

/// Commands built inside the process (titles and app names the platform observed are
/// arbitrary bytes) are held to what reading a command's JSON enforces: text that is not
/// UTF-8 is repaired here, before it can enter the model and stop every later encoding of
/// it, and geometry that is not sane is refused, before it can make frames infinite. Texts
/// beyond their bound are noted with the field that holds the first of them.
struct CommandInputCheck {
    bool illFormedText = false;
    bool insaneGeometry = false;
    std::optional<std::pair<std::string_view, bool>> overlongField;  ///< name, whether a path
    // Set by field() ahead of the values it covers. It is a view, and refusal() reads the name
    // after the walk, so the name's storage must outlive the check.
    std::string_view currentField;
    bool currentIsPath = false;

    void field(std::string_view name, bool isPath) {
        currentField = name;
        currentIsPath = isPath;
    }
    void text(const std::string& text) {
        illFormedText = illFormedText || !UnicodeText::isValidUTF8(text);
        // Only the first text beyond its bound is kept, as the error message names a single field.
        if (!overlongField && exceedsBound(text, currentIsPath))
            overlongField.emplace(currentField, currentIsPath);
    }
    void geometry(double value) { insaneGeometry = insaneGeometry || !isSaneGeometry(value); }
};

// Works on a mutable copy of the command and touches only ill-formed texts. It needs no field
// names, since the repair is the same for paths and other texts.
struct CommandTextRepair {
    void text(std::string& text) {
        if (!UnicodeText::isValidUTF8(text)) text = UnicodeText::validUTF8(text);
    }
    void geometry(double) {}
};

/// Cuts every text of a well-formed command to its bound, on a character's boundary.
struct CommandTextCut {
    bool currentIsPath = false;
    void field(std::string_view, bool isPath) { currentIsPath = isPath; }
    void text(std::string& text) {
        if (!exceedsBound(text, currentIsPath)) return;
        std::size_t end = 0;
        if (currentIsPath) {
            // Reading the byte at end is valid because the text is longer than the bound. If a
            // two-byte character straddles the bound, that byte is a continuation, so end steps
            // back onto its lead byte and the whole character is dropped.
            end = maxPathTextBytes;
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        } else {
            // Stops at the lead byte of the first scalar too many. With a bound of 3, "abcd"
            // counts a, b and c, then breaks at d with end at 3.
            for (std::size_t kept = 0; end < text.size(); ++end) {
                if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
                if (kept++ == maxTextCharacters) break;
            }
        }
        text.resize(end);
    }
    void geometry(double) {}
};

/// What the process observed of the desktop: an over-long title or name there is the
/// platform's, cut rather than refused, so that the model keeps following the desktop.
bool isObservation(const OrvaneCommand& command) {
    return std::holds_alternative<commands::SyncLiveSnapshot>(command) ||
           std::holds_alternative<commands::CompleteTopologyChange>(command);
}

// Ill-formed text is not a reason to refuse, because it gets repaired. Insane geometry is refused
// even in an observation, whereas an over-long text is refused only outside one.
std::optional<StateError> refusal(const CommandInputCheck& check, const OrvaneCommand& command) {
    if (check.insaneGeometry) {
        return StateError(stateErrors::InvalidArgument{
            "A coordinate or length of the command is not a number within ±10000000 points."});
    }
    if (check.overlongField && !isObservation(command)) {
        const auto& [name, isPath] = *check.overlongField;
        return StateError(stateErrors::InvalidArgument{
            "Field \"" + std::string(name) + "\" is longer than " +
            (isPath ? std::to_string(maxPathTextBytes) + " bytes."
                    : std::to_string(maxTextCharacters) + " characters.")});
    }
    return std::nullopt;
}

}  // namespace

// Gives the same answer reduce would give about the input, without running a rule or needing a
// state.
std::optional<StateError> StateReducer::inputError(const OrvaneCommand& command) {
    CommandInputCheck check;
    walkJSONFields(check, command);
    return refusal(check, command);
}

ReduceResult StateReducer::reduce(const OrvaneState& state, const OrvaneCommand& command,
                                  const ReduceContext& context) {
    static const PendingClosures none;
    return reduce(state, command, none, context);
}

ReduceResult StateReducer::syncObserved(const OrvaneState& state, std::vector<DisplayInfo> displays,
                                        std::vector<WindowRecord> windows,
                                        const PendingClosures& pendingClosures,
                                        const ReduceContext& context) {
    // Wrapped as an ordinary command, so that observed titles and frames pass the same checks as
    // any other input.
    return reduce(
        state, OrvaneCommand(commands::SyncLiveSnapshot{std::move(displays), std::move(windows)}),
        pendingClosures, context);
}

ReduceResult StateReducer::reduce(const OrvaneState& state, const OrvaneCommand& received,
                                  const PendingClosures& pendingClosures,
                                  const ReduceContext& context) {
    CommandInputCheck check;
    walkJSONFields(check, received);
    if (auto error = refusal(check, received)) return Failure{std::move(*error)};
    // The command is copied only if something must change; otherwise the rule reads the received
    // one directly.
    std::optional<OrvaneCommand> repaired;
    if (check.illFormedText) {
        CommandTextRepair repair;
        walkJSONFields(repair, repaired.emplace(received));
    }
    // Only observations get here with an over-long text. Repair comes first, because the cut finds
    // character boundaries and so relies on well-formed UTF-8.
    if (check.overlongField) {
        if (!repaired) repaired.emplace(received);
        CommandTextCut cut;
        walkJSONFields(cut, *repaired);
    }
    const OrvaneCommand& command = repaired ? *repaired : received;

    OrvaneState prepared = state;
    prepareForRule(prepared);
    // Read after preparation, which may prune the frozen displays, and before the rule, which may
    // end the freeze.
    const bool frozenBefore = !prepared.pinnedDisplayUUIDs.empty();

    ReduceResult result = reduceUnfiltered(std::move(prepared), command, pendingClosures, context);
    // A failure carries no state or effects to settle.
    if (result.ok()) settleAfterRule(result.value(), frozenBefore);
    return result;
}

void StateReducer::prepareForRule(OrvaneState& state) {
    // Pruning goes first, so that membership is derived from the state the rule will actually see.
    if (!state.pinnedDisplayUUIDs.empty()) pruneFrozenDisplays(state);
    deriveDisplayMembership(state);
}

void StateReducer::settleAfterRule(Reduction& reduction, bool frozenBefore) {
    // The earlier flag matters when the rule itself lifted the freeze: the frozen list is then
    // empty, but the windows still have to be aligned with their layouts.
    if (frozenBefore || !reduction.state.pinnedDisplayUUIDs.empty()) {
        pruneFrozenDisplays(reduction.state);
        alignWindowsWithTheirLayouts(reduction.state);
    }
    deriveDisplayMembership(reduction.state);
    // Comes last, since which windows are away is judged by the finished state.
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

    // The remaining effects keep their order. Frame and focus effects concern one window and are
    // dropped whole, while park and unpark lists are thinned: with window 5 away, parking {3, 5}
    // becomes {3}, and parking {5} alone disappears.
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

// An exact ID anywhere in the list beats a name, so a workspace named like another one's ID cannot
// hide it. Names are compared ignoring case, and among equal names the first in the list wins.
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
