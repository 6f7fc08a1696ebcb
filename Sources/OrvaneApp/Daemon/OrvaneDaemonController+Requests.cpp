/*
 * Carries a request from its arrival to its answer. Commands with a lock-free handler are answered
 * without the model lock; handleInModel puts up a cover if the route asks for one, keeps pictures
 * of the workspace being left, refreshes the desktop if needed, and only then takes the lock for
 * the handler or the reducer. Window moves run on the ax queue, so waits queued there before the
 * reduction hold them back, and blocks queued after it run behind them. A new state is installed
 * before its effects execute, and successful answers carry the installed model.
 */
#include <atomic>
#include <cmath>

#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Daemon/OverviewSurface.h"
#include "Daemon/Requests/RequestTable.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Protocol/OrvanePaths.h"
#include "Protocol/StateError.h"
#include "Reducer/StateReducer.h"
#include "Reducer/WindowSpotlight.h"
#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

namespace {

constexpr const char* pausingError = ModelStore::pausingError;
constexpr const char* undoPointError = "Could not save an undo point. Nothing was restored.";

/// An observed window size that the reducer would take and that teaches the model nothing.
bool learnsNothing(const OrvaneCommand& command, const OrvaneState& state) {
    // An invalid size is left to the reducer, so that the client gets its error rather than the
    // shortcut's success.
    const auto* observed = std::get_if<commands::ObserveWindowSize>(&command);
    return observed && StateReducer::learnsNothing(state, *observed) &&
           !StateReducer::inputError(command);
}

}  // namespace

IPCResponse OrvaneDaemonController::handle(const std::weak_ptr<OrvaneDaemonController>& weak,
                                           const IPCRequest& request) {
    return RequestPort(weak).handle(request);
}

IPCResponse OrvaneDaemonController::handle(const IPCRequest& request) {
    return requests().handle(request);
}

IPCResponse OrvaneDaemonController::answer(const IPCRequest& request, bool ok,
                                           std::optional<std::string> error) const {
    IPCResponse response;
    response.id = request.id;
    response.ok = ok;
    response.error = std::move(error);
    return response;
}

std::optional<IPCResponse> OrvaneDaemonController::handleWithoutModelLock(
    const IPCRequest& request) {
    const RequestRoute* route = parts_->routes->find(request.command);
    // Empty when the command has no route, belongs to the model lane or has no handler; the
    // request then needs another path to its answer.
    if (!route || route->lane != RouteLane::withoutModelLock || !route->handler)
        return std::nullopt;
    return route->handler(request);
}

std::optional<PreparingReason> OrvaneDaemonController::preparingReason(const OrvaneCommand& command,
                                                                       const OrvaneState& state) {
    return routeShapes().cover(command, state);
}

// Delays a workspace switch's window moves until pictures of the workspace being left are taken.
// Must be called before the switch is reduced, while activeWorkspaceID still names that workspace.
void OrvaneDaemonController::keepLeavingPictures(const OrvaneCommand& command) {
    if (parts_->configuration.headless ||
        !std::holds_alternative<commands::SwitchWorkspace>(command))
        return;
    std::string leaving;
    {
        std::lock_guard guard(parts_->model->lock());
        leaving = parts_->model->state().activeWorkspaceID;
    }
    auto& runtime = parts_->services.platform.runtime;
    // The group is entered once here and left once by release; the wait on the ax queue below ends
    // at whichever comes first, the leave or the time limit.
    auto taken = runtime.makeGroup();
    taken->enter();
    auto released = std::make_shared<std::atomic<bool>>(false);
    // However often release is called, exchange lets just the first call leave, because a second
    // leave would unbalance the group.
    auto release = [taken, released] {
        if (!released->exchange(true)) taken->leave();
    };
    auto take = [weak = weak_from_this(), leaving, release] {
        auto controller = weak.lock();
        if (!controller || !controller->parts_->swipeController ||
            (controller->parts_->overview && controller->parts_->overview->isVisible()))
            return release();
        controller->parts_->swipeController->keepLeavingPictures(leaving, release);
    };
    if (runtime.onMainThread())
        take();
    else
        runtime.mainQueue().async(take);
    parts_->axQueue->async([taken] { taken->wait(leavingPicturesWait); });
}

void OrvaneDaemonController::whenMovesLand(std::function<void()> body) {
    auto& main = parts_->services.platform.runtime.mainQueue();
    // The ax queue serves as the marker: this block runs behind the work queued before it, then
    // body moves on to the main queue, which is held by reference and must outlive the block.
    parts_->axQueue->async(
        [&main, body = std::move(body)]() mutable { main.async(std::move(body)); });
}

std::function<void()> OrvaneDaemonController::coverWhileReshuffling(PreparingReason reason) {
    if (parts_->configuration.headless || !parts_->services.cover) return [] {};
    // Shared by the block that puts the cover up and the closure that takes it down; both
    // run on the main queue, the second posted later, so the token is there when read.
    auto token = std::make_shared<std::optional<int64_t>>();
    auto cover = parts_->services.cover;
    // The reshuffle's moves wait on the ax queue until the cover is on screen, but never
    // longer than `coverShowWait`: a cover that cannot show holds nothing back for long.
    auto shown = parts_->services.platform.runtime.makeGroup();
    shown->enter();
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto release = [shown, released] {
        if (!released->exchange(true)) shown->leave();
    };
    auto put = [cover, token, reason, release] {
        *token = cover->begin(reason);
        cover->whenShown(release);
    };
    if (parts_->services.platform.runtime.onMainThread())
        put();
    else
        parts_->services.platform.runtime.mainQueue().async(put);
    parts_->axQueue->async([shown] { shown->wait(coverShowWait); });
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // Calling the closure does not take the cover down at once: the end is queued behind the moves
    // already on the ax queue, so it has to be called after the reduction has queued them.
    return [weak, cover, token] {
        auto controller = weak.lock();
        if (!controller) return;
        controller->whenMovesLand([cover, token] {
            if (*token) cover->end(**token);
        });
    };
}

// Finds the window to focus after a switch whose effects focus none. Headless runs and other
// commands get nothing.
std::optional<WorkspaceLanding> OrvaneDaemonController::automaticLanding(
    const std::vector<SideEffect>& effects, const OrvaneCommand& command,
    const OrvaneState& state) {
    if (parts_->configuration.headless ||
        !std::holds_alternative<commands::SwitchWorkspace>(command))
        return std::nullopt;
    for (const auto& effect : effects) {
        // The reducer's own choice of focus wins.
        if (std::holds_alternative<effects::FocusWindow>(effect)) return std::nullopt;
    }
    // The pointer in display coordinates (y downward from the top of the main screen).
    std::optional<std::string> preferred;
    auto screens = parts_->services.platform.displays.screens();
    if (!screens.empty()) {
        auto pointer = parts_->services.platform.displays.mouseLocation();
        // Turns the y-up pointer into y-down coordinates: with a first screen at y 0 and height
        // 900, a pointer at y 100 gives 800.
        double top = screens.front().frame.y + screens.front().frame.height;
        double x = pointer.x, y = top - pointer.y;
        for (const auto& display : state.displays) {
            const Rect& f = display.frame;
            if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) {
                preferred = display.uuid;
                break;
            }
        }
    }
    // The preferred display stays empty when the pointer is on none of them; the landing window is
    // then chosen without it.
    auto windowID = WindowSpotlight::landingWindow(state, preferred);
    if (!windowID) return std::nullopt;
    return WorkspaceLanding{*windowID, state.activeWorkspaceID, preferred};
}

// Runs a request under the model lock, after the steps that must come before it. The cover and
// picture waits are queued first, so the moves of the reduction fall in behind them.
IPCResponse OrvaneDaemonController::handleInModel(const IPCRequest& request) {
    const RequestRoute* route = parts_->routes->find(request.command);
    std::function<void()> endCover;
    std::optional<PreparingReason> reason;
    if (route && route->cover) {
        // The lock covers just this look at the state and is released before the cover goes up;
        // the request takes it again below.
        std::lock_guard guard(parts_->model->lock());
        reason = route->cover(request.command, parts_->model->state());
    }
    if (reason) endCover = coverWhileReshuffling(*reason);
    keepLeavingPictures(request.command);
    if (route && route->refreshesFirst) desktop().refreshLiveSnapshot();

    IPCResponse response = [&] {
        std::lock_guard guard(parts_->model->lock());
        if (parts_->model->handingOff()) return answer(request, false, pausingError);
        if (route && route->lane == RouteLane::inModel && route->handler) {
            // An empty answer means the handler let the command pass, as SwitchWorkspace does
            // outside full screen; the reducer then handles it.
            if (auto answered = route->handler(request)) return std::move(*answered);
        }
        return reduceAndExecute(request);
    }();
    // Runs after refusals and errors as well, so that a failed request does not leave the cover
    // up.
    if (endCover) endCover();
    return response;
}

// Its route calls it with the model lock held. The undo point has to be archived before the
// install, or the layout being replaced could not be brought back.
IPCResponse OrvaneDaemonController::loadWorkspace(const IPCRequest& request,
                                                  const std::string& name) {
    auto snapshot = parts_->savedStore->load(name);
    if (!snapshot)
        return answer(request, false, errorDescription(stateErrors::SavedWorkspaceNotFound{name}));
    if (!parts_->layoutHistory->archive(parts_->model->state(), "before restore",
                                        parts_->services.platform.runtime.clock().wallTime())) {
        return answer(request, false, undoPointError);
    }
    Reduction applied = StateReducer::applySavedSnapshot(*snapshot, parts_->model->state());
    parts_->model->install(std::move(applied.state));
    execute(applied.effects, std::nullopt);
    postMenuTitleUpdate();
    IPCResponse ok = answer(request, true);
    answerWithModel(ok);
    ok.version = OrvanePaths::appVersion();
    return ok;
}

std::optional<std::string> OrvaneDaemonController::modelCommandRefusal() const {
    return parts_->model->refusal();
}

// Unlike loadWorkspace, takes the lock itself and archives nothing. An empty result means success.
std::optional<std::string> OrvaneDaemonController::applyVoiceUndo(
    const SavedWorkspaceSnapshot& snapshot) {
    std::lock_guard guard(parts_->model->lock());
    // A hand-off has sealed the checkpoint: the model stays as it was sealed.
    if (parts_->model->handingOff()) return pausingError;
    Reduction applied = StateReducer::applySavedSnapshot(snapshot, parts_->model->state());
    parts_->model->install(std::move(applied.state));
    execute(applied.effects, std::nullopt);
    return std::nullopt;
}

IPCResponse OrvaneDaemonController::restoreHistory(const IPCRequest& request,
                                                   const std::string& entry) {
    auto stored = parts_->layoutHistory->load(entry);
    if (!stored)
        return answer(request, false,
                      "No layout history entry " + entry + " (see: orvane layout history)");
    // Refuses a window id that now belongs to something else: if window 42 was stored with pid 100
    // and is live with pid 200, restoring would lay out the wrong window. Stored windows that are
    // no longer live are skipped.
    for (const auto& [id, record] : stored->windows) {
        const WindowRecord* live = parts_->model->state().windows.record(id);
        if (live && (live->pid != record.pid || live->bundleID != record.bundleID)) {
            return answer(request, false,
                          "A window identifier was reused. Choose a more recent history entry.");
        }
    }
    if (!parts_->layoutHistory->archive(parts_->model->state(), "before restore",
                                        parts_->services.platform.runtime.clock().wallTime())) {
        return answer(request, false, undoPointError);
    }
    Reduction restored = StateReducer::restoringLayouts(*stored, parts_->model->state());
    parts_->model->install(std::move(restored.state));
    execute(restored.effects, std::nullopt);
    desktop().scheduleReconcile(0.35);
    postMenuTitleUpdate();
    IPCResponse ok = answer(request, true);
    answerWithModel(ok);
    ok.version = OrvanePaths::appVersion();
    return ok;
}

IPCResponse OrvaneDaemonController::reduceAndExecute(const IPCRequest& request) {
    // A command that passes through changes the model only where the model is not yet in
    // the reducer's normal form; once a pass left it as it was, it would again until the
    // model changes, so the reducer is not asked again. So does an observed window size
    // that teaches nothing, of which every placement brings one.
    const bool passesThrough =
        std::visit([]<class Command>(const Command&) { return PassedThroughCommand<Command>; },
                   request.command) ||
        learnsNothing(request.command, parts_->model->state());
    // The shortcut still autosaves, executes an empty effect list and answers with the model, as a
    // full pass that changed nothing would.
    if (passesThrough && parts_->model->settled()) {
        parts_->model->autosaveInstalled();
        execute({}, std::nullopt);
        IPCResponse response = answer(request, true);
        answerWithModel(response);
        response.version = OrvanePaths::appVersion();
        return response;
    }
    auto reduced = StateReducer::reduce(parts_->model->state(), request.command);
    if (!reduced.ok()) return answer(request, false, errorDescription(reduced.error()));
    std::string titleBefore = menuBarTitle(parts_->model->state());
    Reduction& reduction = reduced.value();
    // Only an unchanged state with no effects counts as settled; a pass-through command that did
    // normalize something is installed like any other change.
    if (passesThrough && reduction.effects.empty() && reduction.state == parts_->model->state()) {
        parts_->model->noteSettled();
        parts_->model->autosaveInstalled();
    } else {
        parts_->model->install(std::move(reduction.state));
    }
    // Reads the installed state, because reduction.state may have been moved from by now.
    auto landing = automaticLanding(reduction.effects, request.command, parts_->model->state());
    if (landing) reduction.effects.push_back(effects::FocusWindow{landing->windowID});
    auto failure = execute(reduction.effects, landing);
    // A landing added above counts too, so a switch whose sole effect is that focus also schedules
    // a reconcile.
    if (!reduction.effects.empty()) desktop().scheduleReconcile(0.35);
    if (!parts_->configuration.headless && titleBefore != menuBarTitle(parts_->model->state()))
        postMenuTitleUpdate();
    IPCResponse response = answer(request, !failure, failure);
    // The new state is installed and the other effects ran even when one failed: the
    // client gets the state either way, so that it does not believe nothing changed.
    answerWithModel(response);
    response.version = OrvanePaths::appVersion();
    return response;
}

// Has to run after the install and under the same lock, so that both fields describe the same new
// state.
void OrvaneDaemonController::answerWithModel(IPCResponse& response) {
    response.state = parts_->model->shared();
    response.renderedState = parts_->model->rendered();
}

}  // namespace orvane
