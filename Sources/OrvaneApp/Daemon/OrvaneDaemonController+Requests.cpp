#include <atomic>
#include <cmath>

#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/OverviewSurface.h"
#include "Daemon/ScreenshotFiles.h"
#include "Gestures/FourFingerRouter.h"
#include "Palette/CommandPalette.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Protocol/OrvanePaths.h"
#include "Protocol/StateError.h"
#include "Reducer/StateReducer.h"
#include "Reducer/WindowSpotlight.h"
#include "Support/Overloaded.h"
#include "Swipe/InteractiveSwipeController.h"
#include "Swipe/SwipeTarget.h"
#include "TabBars/TabBarOverlayManager.h"
#include "Voice/VoiceController.h"
#include "Voice/VoiceTextRequest.h"

namespace orvane {

namespace {

constexpr const char* pausingError = ModelStore::pausingError;
constexpr const char* undoPointError = "Could not save an undo point. Nothing was restored.";

bool refreshesFirst(const OrvaneCommand& command) {
    return std::holds_alternative<commands::SetDisplayMode>(command) ||
           std::holds_alternative<commands::LoadWorkspace>(command) ||
           std::holds_alternative<commands::GetState>(command) ||
           std::holds_alternative<commands::TidyAllDisplays>(command);
}

}  // namespace

IPCResponse OrvaneDaemonController::handle(const std::weak_ptr<OrvaneDaemonController>& weak,
                                           const IPCRequest& request) {
    auto controller = weak.lock();
    // Once shutdown has begun the model is what gets saved, not a desktop to act on.
    if (!controller || controller->hasShutDown()) {
        IPCResponse response;
        response.id = request.id;
        response.error = "Daemon shutting down";
        return response;
    }
    return controller->handle(request);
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
    using Maybe = std::optional<IPCResponse>;
    auto done = [&](std::optional<std::string> message = std::nullopt) -> Maybe {
        IPCResponse response = answer(request, true);
        response.message = std::move(message);
        return response;
    };
    // Operations this build has no front end or facility for yet.
    // Work of the main thread whose answer the request needs; false when the main queue no
    // longer runs.
    auto onMainNow = [this](const std::function<bool(OrvaneDaemonController&)>& work) {
        bool result = false;
        auto run = [&] { result = work(*this); };
        platform::Runtime& runtime = services_.platform.runtime;
        if (runtime.onMainThread()) {
            run();
            return result;
        }
        return runtime.mainQueue().sync(run) && result;
    };
    return std::visit(
        Overloaded{
            [&](const commands::Ping&) -> Maybe {
                IPCResponse response = answer(request, true);
                response.version = OrvanePaths::appVersion();
                return response;
            },
            [&](const commands::SwipeWorkspace& swipe) -> Maybe {
                // Forward brings the next workspace in, as fingers moving left do.
                const SwipeDirection direction =
                    swipe.forward ? SwipeDirection::left : SwipeDirection::right;
                services_.platform.runtime.mainQueue().async(
                    [weak = weak_from_this(), direction, tracked = swipe.tracked] {
                        auto controller = weak.lock();
                        if (!controller || !controller->fourFingerRouter_) return;
                        if (tracked)
                            controller->fourFingerRouter_->simulateTrackedSwipe(direction);
                        else
                            controller->fourFingerRouter_->handleSwipe(direction);
                    });
                return done();
            },
            [&](const commands::PreviewTabDrop& drop) -> Maybe {
                // The drag's ghost where a client says the pointer is (y up from the
                // bottom of the main display), or the end of the drag's visuals.
                onMain([drop](OrvaneDaemonController& controller) {
                    auto tabBars = controller.tabBars_;
                    if (!tabBars) return;
                    if (!drop.x || !drop.y) {
                        tabBars->endDragVisuals();
                        return;
                    }
                    auto& displays = controller.services_.platform.displays;
                    const double height = displays.bounds(displays.mainDisplay()).height;
                    tabBars->moveDragGhost(drop.sourcePaneID,
                                           platform::ScreenPoint{*drop.x, height - *drop.y});
                });
                return done("ok");
            },
            [&](const commands::SetFloatingPutAway& command) -> Maybe {
                if (configuration_.headless) return std::nullopt;
                onMain([command](OrvaneDaemonController& controller) {
                    controller.runAnimated(command);
                });
                return done();
            },
            [&](const commands::ShowPalette& command) -> Maybe {
                onMain([query = command.query.value_or("")](OrvaneDaemonController& controller) {
                    if (controller.palette_) controller.palette_->show(query);
                });
                return done();
            },
            [&](const commands::ToggleOverview&) -> Maybe {
                onMain([](OrvaneDaemonController& controller) { controller.toggleOverview(); });
                return done();
            },
            [&](const commands::ShowAppPins&) -> Maybe {
                onMain([](OrvaneDaemonController& controller) {
                    if (controller.menuServices_.showAppPins)
                        controller.menuServices_.showAppPins();
                });
                return done();
            },
            [&](const commands::ShowSettings&) -> Maybe {
                onMain([](OrvaneDaemonController& controller) {
                    controller.showSettings(std::nullopt);
                });
                return done();
            },
            [&](const commands::ShowVoiceWords&) -> Maybe {
                // Only a run with our windows has one to show: the answer waits for the
                // main thread to say so.
                bool shown = false;
                if (!configuration_.headless)
                    shown = onMainNow([](OrvaneDaemonController& controller) {
                        if (!controller.menuServices_.showVoiceWords) return false;
                        controller.showVoiceWords();
                        return true;
                    });
                if (!shown) return answer(request, false, "A headless Tindra cannot show windows");
                return done("Voice Words window opened");
            },
            [&](const commands::SimulateFourFingerTap&) -> Maybe {
                // One single tap's action each: two requests never make a double tap.
                onMain([](OrvaneDaemonController& controller) { controller.newTabUnderPointer(); });
                return done();
            },
            [&](const commands::VoiceRecord&) -> Maybe {
                // Prompts need the voice controller, which only a run with our windows,
                // input monitors and microphones has.
                bool started = false;
                if (!configuration_.headless)
                    started = onMainNow([](OrvaneDaemonController& controller) {
                        if (!controller.voiceController_) return false;
                        controller.voiceController_->startRecordingSession();
                        return true;
                    });
                if (!started)
                    return answer(request, false, "A headless Tindra cannot record voice samples");
                return done("Recording: follow the prompts at the top of the screen");
            },
            [&](const commands::ShowAddTab& command) -> Maybe {
                bool known;
                {
                    std::lock_guard guard(model_->lock());
                    known = model_->state().windows.contains(command.targetWindowID);
                }
                if (!known)
                    return answer(request, false,
                                  "No window " + std::to_string(command.targetWindowID));
                onMain([window = command.targetWindowID](OrvaneDaemonController& controller) {
                    if (controller.palette_) controller.palette_->showNewTab(window);
                });
                return done();
            },
            [&](const commands::DumpSwipePreviews& dump) -> Maybe {
                // The folder is held to the form every path a client names is.
                if (auto problem = ScreenshotFiles::pathProblem(dump.directory))
                    return answer(request, false, *problem);
                // The list is taken on the main thread (directly when the caller is on it,
                // which must never wait for its own queue); the files are written here.
                std::vector<PreviewExport> entries;
                auto take = [this, &entries] {
                    if (swipeController_) entries = swipeController_->previewExports();
                };
                Scheduler& main = services_.platform.runtime.mainQueue();
                if (services_.platform.runtime.onMainThread() || !main.sync(take)) take();
                auto written = PreviewExport::write(entries, dump.directory);
                if (!written.ok()) return answer(request, false, written.error());
                std::string paths;
                for (const auto& path : written.value())
                    paths += (paths.empty() ? "" : "\n") + path;
                return done(paths);
            },
            [&](const commands::RecordScreen& command) -> Maybe {
                return recordScreenResponse(request.id, command.directory, command.display,
                                            command.seconds);
            },
            [&](const commands::LaunchApp& command) -> Maybe {
                auto app = opener_->app(command.name);
                if (!app) return answer(request, false, "No app called " + command.name);
                if (!configuration_.headless)
                    services_.platform.workspace.openApplication(app->url, {}, nullptr);
                std::string name = app->url.substr(app->url.rfind('/') + 1);
                if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
                    name.erase(dot);
                return done(name);
            },
            [&](const commands::CaptureScreenshot& command) -> Maybe {
                return screenshotResponse(request.id, command.path);
            },
            [&](const commands::OpenCentred& command) -> Maybe {
                return openCentred(command.name, request.id);
            },
            [&](const commands::FloatApp& command) -> Maybe {
                return floatApp(command.name, command.floating, request.id);
            },
            [&](const commands::Arrange& command) -> Maybe {
                return arrangeResponse(request.id, command.spec);
            },
            [&](const commands::OpenItem& command) -> Maybe {
                return openItemResponse(request.id, command.item);
            },
            [&](const commands::VoiceText& command) -> Maybe {
                return VoiceTextRequest::voiceTextResponse(*voiceExecutor_,
                                                           services_.platform.runtime, request.id,
                                                           command.text, command.dryRun);
            },
            [&](const commands::VoiceBench& bench) -> Maybe {
                return voiceBenchResponse(request.id, bench.directory, bench.names);
            },
            [&](const commands::VoiceUndo&) -> Maybe {
                return VoiceTextRequest::voiceUndoResponse(*voiceExecutor_, request.id);
            },
            [&](const commands::Audit&) -> Maybe { return auditResponse(request.id); },
            [&](const auto&) -> Maybe { return std::nullopt; }},
        request.command);
}

std::optional<PreparingReason> OrvaneDaemonController::preparingReason(const OrvaneCommand& command,
                                                                       const OrvaneState& state) {
    using Reason = std::optional<PreparingReason>;
    return std::visit(
        Overloaded{
            [&](const commands::DeleteWorkspace& deletion) -> Reason {
                auto index = StateReducer::resolveWorkspaceIndex(state, deletion.target);
                if (index && state.workspaces[static_cast<std::size_t>(*index)].id ==
                                 state.activeWorkspaceID) {
                    return PreparingReason::arranging;
                }
                return std::nullopt;
            },
            [&](const commands::SetDisplayMode& change) -> Reason {
                DisplayLayouts layouts = state.activeLayouts();
                auto layout = layouts.find(change.displayUUID);
                if (layout == layouts.end() || layout->second.mode != change.mode) {
                    return PreparingReason::changingDisplayMode;
                }
                return std::nullopt;
            },
            [](const commands::LoadWorkspace&) -> Reason {
                return PreparingReason::restoringLayout;
            },
            [](const commands::RestoreLayoutHistory&) -> Reason {
                return PreparingReason::restoringLayout;
            },
            [](const commands::ApplyArrangement&) -> Reason { return PreparingReason::arranging; },
            [](const commands::TidyAllDisplays&) -> Reason { return PreparingReason::tidying; },
            [](const auto&) -> Reason { return std::nullopt; }},
        command);
}

void OrvaneDaemonController::keepLeavingPictures(const OrvaneCommand& command) {
    if (configuration_.headless || !std::holds_alternative<commands::SwitchWorkspace>(command))
        return;
    std::string leaving;
    {
        std::lock_guard guard(model_->lock());
        leaving = model_->state().activeWorkspaceID;
    }
    auto& runtime = services_.platform.runtime;
    auto taken = runtime.makeGroup();
    taken->enter();
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto release = [taken, released] {
        if (!released->exchange(true)) taken->leave();
    };
    auto take = [weak = weak_from_this(), leaving, release] {
        auto controller = weak.lock();
        if (!controller || !controller->swipeController_ ||
            (controller->overview_ && controller->overview_->isVisible()))
            return release();
        controller->swipeController_->keepLeavingPictures(leaving, release);
    };
    if (runtime.onMainThread())
        take();
    else
        runtime.mainQueue().async(take);
    axQueue_->async([taken] { taken->wait(leavingPicturesWait); });
}

void OrvaneDaemonController::whenMovesLand(std::function<void()> body) {
    auto& main = services_.platform.runtime.mainQueue();
    axQueue_->async([&main, body = std::move(body)]() mutable { main.async(std::move(body)); });
}

std::function<void()> OrvaneDaemonController::coverWhileReshuffling(PreparingReason reason) {
    if (configuration_.headless || !services_.cover) return [] {};
    // Shared by the block that puts the cover up and the closure that takes it down; both
    // run on the main queue, the second posted later, so the token is there when read.
    auto token = std::make_shared<std::optional<int64_t>>();
    auto cover = services_.cover;
    // The reshuffle's moves wait on the ax queue until the cover is on screen, but never
    // longer than `coverShowWait`: a cover that cannot show holds nothing back for long.
    auto shown = services_.platform.runtime.makeGroup();
    shown->enter();
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto release = [shown, released] {
        if (!released->exchange(true)) shown->leave();
    };
    auto put = [cover, token, reason, release] {
        *token = cover->begin(reason);
        cover->whenShown(release);
    };
    if (services_.platform.runtime.onMainThread())
        put();
    else
        services_.platform.runtime.mainQueue().async(put);
    axQueue_->async([shown] { shown->wait(coverShowWait); });
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    return [weak, cover, token] {
        auto controller = weak.lock();
        if (!controller) return;
        controller->whenMovesLand([cover, token] {
            if (*token) cover->end(**token);
        });
    };
}

std::optional<WorkspaceLanding> OrvaneDaemonController::automaticLanding(
    const std::vector<SideEffect>& effects, const OrvaneCommand& command,
    const OrvaneState& state) {
    if (configuration_.headless || !std::holds_alternative<commands::SwitchWorkspace>(command))
        return std::nullopt;
    for (const auto& effect : effects) {
        if (std::holds_alternative<effects::FocusWindow>(effect)) return std::nullopt;
    }
    // The pointer in display coordinates (y downward from the top of the main screen).
    std::optional<std::string> preferred;
    auto screens = services_.platform.displays.screens();
    if (!screens.empty()) {
        auto pointer = services_.platform.displays.mouseLocation();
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
    auto windowID = WindowSpotlight::landingWindow(state, preferred);
    if (!windowID) return std::nullopt;
    return WorkspaceLanding{*windowID, state.activeWorkspaceID, preferred};
}

IPCResponse OrvaneDaemonController::handleInModel(const IPCRequest& request) {
    std::function<void()> endCover;
    std::optional<PreparingReason> reason;
    {
        std::lock_guard guard(model_->lock());
        reason = preparingReason(request.command, model_->state());
    }
    if (reason) endCover = coverWhileReshuffling(*reason);
    keepLeavingPictures(request.command);
    if (refreshesFirst(request.command)) refreshLiveSnapshot();

    IPCResponse response = [&] {
        std::lock_guard guard(model_->lock());
        if (model_->handingOff()) return answer(request, false, pausingError);
        return std::visit(
            Overloaded{[&](const commands::SwitchWorkspace&) {
                           if (!configuration_.headless && services_.fullScreenShowing &&
                               services_.fullScreenShowing()) {
                               return answer(request, false,
                                             "Workspaces stay put while a window is in full "
                                             "screen; leave full screen "
                                             "to switch.");
                           }
                           return reduceAndExecute(request);
                       },
                       [&](const commands::LoadWorkspace& command) {
                           return loadWorkspace(request, command.name);
                       },
                       [&](const commands::RestoreLayoutHistory& command) {
                           return restoreHistory(request, command.entry);
                       },
                       [&](const commands::SnapshotLayoutHistory& command) {
                           auto entry = layoutHistory_->archive(
                               model_->state(), command.reason,
                               services_.platform.runtime.clock().wallTime());
                           if (!entry)
                               return answer(request, false, "Could not write the layout history");
                           IPCResponse ok = answer(request, true);
                           ok.savedWorkspaces = std::vector<std::string>{*entry};
                           ok.version = OrvanePaths::appVersion();
                           return ok;
                       },
                       [&](const commands::ListSavedWorkspaces&) {
                           IPCResponse ok = answer(request, true);
                           ok.savedWorkspaces = savedStore_->listNames();
                           ok.version = OrvanePaths::appVersion();
                           return ok;
                       },
                       [&](const commands::ListLayoutHistory&) {
                           IPCResponse ok = answer(request, true);
                           ok.savedWorkspaces = layoutHistory_->names();
                           ok.version = OrvanePaths::appVersion();
                           return ok;
                       },
                       [&](const auto&) { return reduceAndExecute(request); }},
            request.command);
    }();
    if (endCover) endCover();
    return response;
}

IPCResponse OrvaneDaemonController::loadWorkspace(const IPCRequest& request,
                                                  const std::string& name) {
    auto snapshot = savedStore_->load(name);
    if (!snapshot)
        return answer(request, false, errorDescription(stateErrors::SavedWorkspaceNotFound{name}));
    if (!layoutHistory_->archive(model_->state(), "before restore",
                                 services_.platform.runtime.clock().wallTime())) {
        return answer(request, false, undoPointError);
    }
    Reduction applied = StateReducer::applySavedSnapshot(*snapshot, model_->state());
    model_->install(std::move(applied.state));
    execute(applied.effects, std::nullopt);
    postMenuTitleUpdate();
    IPCResponse ok = answer(request, true);
    answerWithModel(ok);
    ok.version = OrvanePaths::appVersion();
    return ok;
}

std::optional<std::string> OrvaneDaemonController::modelCommandRefusal() const {
    return model_->refusal();
}

std::optional<std::string> OrvaneDaemonController::applyVoiceUndo(
    const SavedWorkspaceSnapshot& snapshot) {
    std::lock_guard guard(model_->lock());
    // A hand-off has sealed the checkpoint: the model stays as it was sealed.
    if (model_->handingOff()) return pausingError;
    Reduction applied = StateReducer::applySavedSnapshot(snapshot, model_->state());
    model_->install(std::move(applied.state));
    execute(applied.effects, std::nullopt);
    return std::nullopt;
}

IPCResponse OrvaneDaemonController::restoreHistory(const IPCRequest& request,
                                                   const std::string& entry) {
    auto stored = layoutHistory_->load(entry);
    if (!stored)
        return answer(request, false,
                      "No layout history entry " + entry + " (see: orvane layout history)");
    for (const auto& [id, record] : stored->windows) {
        const WindowRecord* live = model_->state().windows.record(id);
        if (live && (live->pid != record.pid || live->bundleID != record.bundleID)) {
            return answer(request, false,
                          "A window identifier was reused. Choose a more recent history entry.");
        }
    }
    if (!layoutHistory_->archive(model_->state(), "before restore",
                                 services_.platform.runtime.clock().wallTime())) {
        return answer(request, false, undoPointError);
    }
    Reduction restored = StateReducer::restoringLayouts(*stored, model_->state());
    model_->install(std::move(restored.state));
    execute(restored.effects, std::nullopt);
    scheduleReconcile(0.35);
    postMenuTitleUpdate();
    IPCResponse ok = answer(request, true);
    answerWithModel(ok);
    ok.version = OrvanePaths::appVersion();
    return ok;
}

IPCResponse OrvaneDaemonController::reduceAndExecute(const IPCRequest& request) {
    // A command that passes through changes the model only where the model is not yet in
    // the reducer's normal form; once a pass left it as it was, it would again until the
    // model changes, so the reducer is not asked again.
    const bool passesThrough =
        std::visit([]<class Command>(const Command&) { return PassedThroughCommand<Command>; },
                   request.command);
    if (passesThrough && settledPassVersion_ == model_->version()) {
        model_->autosaveInstalled();
        execute({}, std::nullopt);
        IPCResponse response = answer(request, true);
        answerWithModel(response);
        response.version = OrvanePaths::appVersion();
        return response;
    }
    auto reduced = StateReducer::reduce(model_->state(), request.command);
    if (!reduced.ok()) return answer(request, false, errorDescription(reduced.error()));
    std::string titleBefore = menuBarTitle(model_->state());
    Reduction& reduction = reduced.value();
    if (passesThrough && reduction.effects.empty() && reduction.state == model_->state()) {
        settledPassVersion_ = model_->version();
        model_->autosaveInstalled();
    } else {
        model_->install(std::move(reduction.state));
    }
    auto landing = automaticLanding(reduction.effects, request.command, model_->state());
    if (landing) reduction.effects.push_back(effects::FocusWindow{landing->windowID});
    auto failure = execute(reduction.effects, landing);
    if (!reduction.effects.empty()) scheduleReconcile(0.35);
    if (!configuration_.headless && titleBefore != menuBarTitle(model_->state()))
        postMenuTitleUpdate();
    IPCResponse response = answer(request, !failure, failure);
    // The new state is installed and the other effects ran even when one failed: the
    // client gets the state either way, so that it does not believe nothing changed.
    answerWithModel(response);
    response.version = OrvanePaths::appVersion();
    return response;
}

void OrvaneDaemonController::answerWithModel(IPCResponse& response) {
    response.state = model_->state();
    response.renderedState = model_->rendered();
}

}  // namespace orvane
