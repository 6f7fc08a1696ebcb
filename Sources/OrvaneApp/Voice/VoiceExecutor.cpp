/*
 * Turns a text into a plan, carries the plan out as requests through `desk_`, and can put the
 * earlier layout back. Decisions are made on copies of the model, so it may change between one
 * step and the next. `performVoice` returns its undo point to the caller, who stores it with
 * `storeUndo`; `takeUndo` later gives it up for `undoVoice`. The stored point has its own mutex,
 * apart from the model.
 */
#include "Voice/VoiceExecutor.h"

#include <algorithm>
#include <cstdio>

#include "Codec/JSONCodec.h"
#include "Opening/ArrangeOutcome.h"
#include "Reducer/StateReducer.h"
#include "Reducer/WindowSpotlight.h"
#include "Support/UUIDSource.h"
#include "Voice/VoiceContext.h"
#include "Voice/VoiceGrammar.h"
#include "Voice/VoiceSummary.h"

namespace orvane {

namespace {

std::string removingAppWord(std::string text) {
    const std::string word = "app ";
    // The search resumes where the word was erased, so a repeated one goes too: "app app Mail"
    // becomes "Mail".
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at))
        text.erase(at, word.size());
    return text;
}

std::string rectText(const Rect& rect) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f, %.0f)", rect.x, rect.y, rect.width,
                  rect.height);
    return text;
}

}  // namespace

const std::string& VoiceExecutor::Error::description() const {
    // The explicit return type matters: without it the visit would return a copy, and the
    // reference handed out here would dangle.
    return std::visit([](const auto& error) -> const std::string& { return error.description(); },
                      reason);
}

VoiceExecutor::VoiceExecutor(VoiceDesk desk, Services services)
    : desk_(std::move(desk)), services_(std::move(services)) {}

bool VoiceExecutor::isUndoable(VoicePlan::Action action) {
    using A = VoicePlan::Action;
    return action == A::arrange || action == A::moveApp || action == A::pinApp ||
           action == A::tidy || action == A::loadLayout;
}

Result<VoiceExecutor::Interpretation, VoiceExecutor::Error> VoiceExecutor::interpretVoice(
    const std::string& text) {
    // One copy serves both the grammar and the language model, so they judge the same state.
    OrvaneState copy = desk_.state();
    if (auto plan = VoiceGrammar::plan(text, copy, services_.installedApps.names()))
        return Interpretation{std::move(*plan), VoiceSource::grammar};
    // Reached when the grammar has no plan. The version comes first, so an older system gets its
    // own message without the model being asked.
    if (!services_.systemVersion.atLeast(26))
        return Failure{Error{VoicePlan::PlanError{olderSystem}}};
    if (!services_.languageModel->availability().available)
        return Failure{Error{
            VoicePlan::PlanError{VoiceInterpreter::unavailableReason(*services_.languageModel)}}};
    auto plan = VoiceInterpreter::plan(text, VoiceContext(copy), *services_.languageModel,
                                       services_.systemVersion);
    if (!plan.ok()) return Failure{Error{plan.error()}};
    return Interpretation{std::move(plan).value(), VoiceSource::model};
}

IPCResponse VoiceExecutor::send(OrvaneCommand command) {
    return desk_.send(IPCRequest{makeUUID(), std::move(command)});
}

VoiceOutcome VoiceExecutor::performVoice(const VoicePlan& plan) {
    // Copied before the first request, because the steps, the snapshot and the pins kept for undo
    // must describe the state before the command.
    OrvaneState before = desk_.state();
    auto steps = plan.steps(before);
    if (!steps.ok()) return VoiceOutcome{false, steps.error().description(), std::nullopt};
    auto snapshot = undoSnapshot(before);

    std::vector<uint32_t> openedWindows;
    std::vector<std::string> notes;
    std::vector<std::string> failures;
    for (const auto& step : steps.value()) {
        IPCResponse response = send(step);
        // A refused step does not stop the ones after it; its text is kept for the summary.
        if (!response.ok) {
            failures.push_back(response.error.value_or("failed"));
            continue;
        }
        if (std::holds_alternative<commands::Arrange>(step) && response.message) {
            auto outcome = decodeJSON<ArrangeOutcome>(*response.message);
            // An unreadable answer loses the notes and the opened windows, but the step still
            // counts as done.
            if (!outcome.ok()) continue;
            // Windows that existed before are left out, because undo closes those listed here.
            for (const auto& placed : outcome->placed)
                if (placed.how != "existing window") openedWindows.push_back(placed.windowID);
            for (const auto& failed : outcome->failed)
                notes.push_back("couldn't open " + removingAppWord(failed.item) + ": " +
                                failed.reason);
            for (const auto& placed : outcome->placed)
                if (placed.note) notes.push_back(*placed.note);
        } else if (const auto* focus = std::get_if<commands::FocusWindow>(&step)) {
            spotlight(focus->windowID);
        }
    }
    // Fails when no step succeeded. A plan without steps lands here too, since 0 equals 0, and
    // gives "Nothing happened". With one failure in three steps the command counts as done and the
    // failure joins the summary.
    if (failures.size() == steps->size())
        return VoiceOutcome{false, failures.empty() ? "Nothing happened" : failures.front(),
                            std::nullopt};

    // The state is read again so that the summary describes the model after the steps.
    std::string summary = VoiceSummary::describe(plan, desk_.state());
    for (const auto* list : {&notes, &failures})
        for (const auto& text : *list) summary += separator + text;
    std::optional<VoiceUndo> undo;
    if (snapshot && isUndoable(plan.action))
        undo = VoiceUndo{std::move(*snapshot), std::move(openedWindows), before.appWorkspacePins()};
    return VoiceOutcome{true, std::move(summary), std::move(undo)};
}

std::optional<SavedWorkspaceSnapshot> VoiceExecutor::undoSnapshot(const OrvaneState& state) const {
    // Reduces a save command on the given state and picks the snapshot out of the resulting
    // effects. They are not executed here, so this stores no named workspace.
    auto reduced = StateReducer::reduce(state, commands::SaveWorkspace{undoPointName, false});
    if (!reduced.ok()) return std::nullopt;
    for (const auto& effect : reduced->effects)
        if (const auto* save = std::get_if<effects::SaveNamedWorkspace>(&effect))
            return save->snapshot;
    return std::nullopt;
}

std::optional<std::string> VoiceExecutor::undoVoice(const VoiceUndo& undo) {
    // Asked before any window is closed, so that a refusal at this point leaves the layout
    // untouched.
    if (auto refused = desk_.refusal()) return refused;
    for (uint32_t windowID : undo.openedWindows) send(commands::CloseTab{windowID});
    // Closing takes time; without the wait the refresh could still find the windows that are about
    // to go.
    if (!undo.openedWindows.empty()) services_.runtime.sleepFor(closeWait);
    desk_.refreshLiveSnapshot();
    // A refusal may begin during the wait, so the restore's own answer is checked before the pins
    // are touched.
    if (auto refused = desk_.restore(undo.snapshot)) return refused;
    restorePins(undo.appPins);
    desk_.scheduleReconcile(reconcileAfterUndo);
    if (!services_.headless) {
        std::weak_ptr<VoiceExecutor> weak = weak_from_this();
        services_.runtime.mainQueue().async([weak] {
            if (auto executor = weak.lock()) executor->desk_.updateMenuBarTitle();
        });
    }
    return std::nullopt;
}

// Sends requests just for the differences. A pin moved from workspace 1 to 2 is met in both loops:
// its present form is unpinned, then the old one pinned. Unpinning comes first because it names
// the app alone and would otherwise remove the pin just restored.
void VoiceExecutor::restorePins(const std::vector<AppWorkspacePin>& pins) {
    const std::vector<AppWorkspacePin> now = desk_.state().appWorkspacePins();
    auto among = [](const std::vector<AppWorkspacePin>& list, const AppWorkspacePin& pin) {
        return std::find(list.begin(), list.end(), pin) != list.end();
    };
    for (const AppWorkspacePin& pin : now)
        if (!among(pins, pin)) send(commands::UnpinApp{pin.bundleID});
    // The windows were put back by the snapshot already.
    for (const AppWorkspacePin& pin : pins)
        if (!among(now, pin))
            send(commands::PinApp{pin.bundleID, pin.appName, pin.workspaceID, false});
}

void VoiceExecutor::spotlight(uint32_t windowID) {
    if (services_.headless) return;
    std::weak_ptr<VoiceExecutor> weak = weak_from_this();
    services_.runtime.mainQueue().asyncAfter(delayFromSeconds(spotlightDelay), [weak, windowID] {
        auto executor = weak.lock();
        if (!executor || !executor->highlight_) return;
        // Worked out after the delay, not when the flash was asked for, since the window may have
        // moved or gone by then.
        auto rect = WindowSpotlight::visibleRect(windowID, executor->desk_.state());
        if (!rect) return;
        executor->services_.trace.log(
            [&] { return "highlight " + std::to_string(windowID) + " at " + rectText(*rect); });
        executor->highlight_->flash(*rect);
    });
}

void VoiceExecutor::storeUndo(VoiceUndo undo) {
    std::lock_guard guard(voiceUndoLock_);
    lastVoiceUndo_ = std::move(undo);
}

std::optional<VoiceUndo> VoiceExecutor::takeUndo() {
    std::lock_guard guard(voiceUndoLock_);
    // Reading and clearing share one lock, so two callers cannot undo the same command.
    return std::exchange(lastVoiceUndo_, std::nullopt);
}

bool VoiceExecutor::hasUndo() {
    std::lock_guard guard(voiceUndoLock_);
    return lastVoiceUndo_.has_value();
}

void VoiceExecutor::useHighlight(std::shared_ptr<WindowHighlight> highlight) {
    highlight_ = std::move(highlight);
}

}  // namespace orvane
