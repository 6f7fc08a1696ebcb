/*
 * Builds the table that ties request commands to a lane, a handler and sometimes a reason for a
 * cover. Lock-free handlers run without the model lock, and those that touch the interface hand
 * the work to the main thread; in-model handlers run with the lock held, and an empty answer
 * passes the command on to the reducer. The same builder also runs once with a null controller, to
 * make a shared table that is asked for cover reasons. Registration must therefore not dereference
 * the controller; only the handlers may.
 */
#include <functional>

#include "Daemon/Arrange/ArrangeRequests.h"
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Daemon/Requests/RequestTable.h"
#include "Daemon/ScreenshotFiles.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Daemon/StageControl/StageControl.h"
#include "Daemon/TabActions/TabActions.h"
#include "Gestures/FourFingerRouter.h"
#include "Palette/CommandPalette.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Protocol/OrvanePaths.h"
#include "Reducer/StateReducer.h"
#include "Swipe/InteractiveSwipeController.h"
#include "Swipe/SwipeTarget.h"
#include "TabBars/TabBarOverlayManager.h"
#include "Voice/VoiceController.h"
#include "Voice/VoiceTextRequest.h"

namespace orvane {

namespace {

using Maybe = std::optional<IPCResponse>;
constexpr RouteLane lockFree = RouteLane::withoutModelLock;
constexpr RouteLane inModel = RouteLane::inModel;

// Asks for a cover when the deletion hits the active workspace; deleting another one, or a target
// that does not resolve, gets none.
std::optional<PreparingReason> deletingTheActiveWorkspace(const OrvaneCommand& command,
                                                          const OrvaneState& state) {
    const auto& deletion = std::get<commands::DeleteWorkspace>(command);
    auto index = StateReducer::resolveWorkspaceIndex(state, deletion.target);
    if (index && state.workspaces[static_cast<std::size_t>(*index)].id == state.activeWorkspaceID)
        return PreparingReason::arranging;
    return std::nullopt;
}

// A display with no layout yet counts as a change, so setting its mode is covered; a display
// already in the requested mode is not.
std::optional<PreparingReason> changingTheDisplayMode(const OrvaneCommand& command,
                                                      const OrvaneState& state) {
    const auto& change = std::get<commands::SetDisplayMode>(command);
    DisplayLayouts layouts = state.activeLayouts();
    auto layout = layouts.find(change.displayUUID);
    if (layout == layouts.end() || layout->second.mode != change.mode)
        return PreparingReason::changingDisplayMode;
    return std::nullopt;
}

// Covers unconditionally: the state is not asked whether the restore will move anything.
std::optional<PreparingReason> restoring(const OrvaneCommand&, const OrvaneState&) {
    return PreparingReason::restoringLayout;
}
std::optional<PreparingReason> arranging(const OrvaneCommand&, const OrvaneState&) {
    return PreparingReason::arranging;
}
std::optional<PreparingReason> tidying(const OrvaneCommand&, const OrvaneState&) {
    return PreparingReason::tidying;
}

}  // namespace

// The shapes are made once, on the first call, and shared from then on. Their handlers hold a null
// controller and must not be called.
const RequestTable& OrvaneDaemonController::routeShapes() {
    static const RequestTable shapes = [] {
        RequestTable table;
        routeRequests(table, nullptr);
        return table;
    }();
    return shapes;
}

// Fills the table for serving, whose raw pointer the handlers keep: they must not be called after
// the controller is gone. The pointer may be null as long as no handler is called.
void OrvaneDaemonController::routeRequests(RequestTable& table, OrvaneDaemonController* serving) {
    auto done = [serving](const IPCRequest& request,
                          std::optional<std::string> message = std::nullopt) -> Maybe {
        IPCResponse response = serving->answer(request, true);
        response.message = std::move(message);
        return response;
    };
    auto refuse = [serving](const IPCRequest& request, std::string error) -> Maybe {
        return serving->answer(request, false, std::move(error));
    };
    // Posted work reports nothing back; a handler that needs a result uses onMainNow.
    auto post = [serving](std::function<void(OrvaneDaemonController&)> work) {
        serving->onMain(std::move(work));
    };
    // Work of the main thread whose answer the request needs; false when the main queue no
    // longer runs.
    auto onMainNow = [serving](const std::function<bool(OrvaneDaemonController&)>& work) {
        bool result = false;
        auto run = [&] { result = work(*serving); };
        platform::Runtime& runtime = serving->parts_->services.platform.runtime;
        // On the main thread the work runs directly, since a wait for its own queue would never
        // end.
        if (runtime.onMainThread()) {
            run();
            return result;
        }
        // The order counts: result is read only after sync has returned, and a sync that could not
        // run gives false whatever result holds.
        return runtime.mainQueue().sync(run) && result;
    };

    table.serve<commands::Ping>(lockFree,
                                [serving](const IPCRequest& request, const auto&) -> Maybe {
                                    IPCResponse response = serving->answer(request, true);
                                    response.version = OrvanePaths::appVersion();
                                    return response;
                                });
    // Goes through the reducer without a cover, after a fresh look at the desktop.
    table.reduce<commands::GetState>(nullptr, true);

    // The interface's front ends: each answers at once, its work posted to the main queue.
    table.serve<commands::SwipeWorkspace>(
        lockFree,
        [serving, done](const IPCRequest& request, const commands::SwipeWorkspace& swipe) {
            // Forward brings the next workspace in, as fingers moving left do.
            const SwipeDirection direction =
                swipe.forward ? SwipeDirection::left : SwipeDirection::right;
            serving->parts_->services.platform.runtime.mainQueue().async(
                [weak = serving->weak_from_this(), direction, tracked = swipe.tracked] {
                    // The block holds a weak reference rather than serving, because the controller
                    // may be gone when the main queue gets to it.
                    auto controller = weak.lock();
                    if (!controller || !controller->parts_->fourFingerRouter) return;
                    if (tracked)
                        controller->parts_->fourFingerRouter->simulateTrackedSwipe(direction);
                    else
                        controller->parts_->fourFingerRouter->handleSwipe(direction);
                });
            // The answer confirms the posting, not the swipe itself.
            return done(request);
        });
    table.serve<commands::PreviewTabDrop>(
        lockFree, [post, done](const IPCRequest& request, const commands::PreviewTabDrop& drop) {
            // The drag's ghost where a client says the pointer is (y up from the bottom of
            // the main display), or the end of the drag's visuals.
            post([drop](OrvaneDaemonController& controller) {
                auto tabBars = controller.parts_->tabBars;
                if (!tabBars) return;
                // A request with either coordinate missing ends the visuals.
                if (!drop.x || !drop.y) {
                    tabBars->endDragVisuals();
                    return;
                }
                auto& displays = controller.parts_->services.platform.displays;
                const double height = displays.bounds(displays.mainDisplay()).height;
                // The y axis is flipped: on a main display 900 high, a client's y of 100 becomes
                // 800 from the top.
                tabBars->moveDragGhost(drop.sourcePaneID,
                                       platform::ScreenPoint{*drop.x, height - *drop.y});
            });
            return done(request, "ok");
        });
    table.serve<commands::ShowPalette>(
        lockFree, [post, done](const IPCRequest& request, const commands::ShowPalette& command) {
            // A missing query opens the palette with an empty one.
            post([query = command.query.value_or("")](OrvaneDaemonController& controller) {
                if (controller.parts_->palette) controller.parts_->palette->show(query);
            });
            return done(request);
        });
    table.serve<commands::ToggleOverview>(
        lockFree, [post, done](const IPCRequest& request, const auto&) {
            post([](OrvaneDaemonController& controller) { controller.toggleOverview(); });
            return done(request);
        });
    table.serve<commands::ShowVoiceWords>(
        lockFree, [serving, done, refuse, onMainNow](const IPCRequest& request, const auto&) {
            // Only a run with our windows has one to show: the answer waits for the main
            // thread to say so.
            bool shown = false;
            if (!serving->parts_->configuration.headless)
                shown = onMainNow([](OrvaneDaemonController& controller) {
                    // The window is shown through a menu service; without one the request is
                    // refused, as in a headless run.
                    if (!controller.parts_->menuServices.showVoiceWords) return false;
                    controller.showVoiceWords();
                    return true;
                });
            if (!shown) return refuse(request, "A headless Tindra cannot show windows");
            return done(request, "Voice Words window opened");
        });
    table.serve<commands::SimulateFourFingerTap>(
        lockFree, [post, done](const IPCRequest& request, const auto&) {
            // One single tap's action each: two requests never make a double tap.
            post([](OrvaneDaemonController& controller) { controller.newTabUnderPointer(); });
            return done(request);
        });
    table.serve<commands::ShowAddTab>(
        lockFree, [serving, post, done, refuse](const IPCRequest& request,
                                                const commands::ShowAddTab& command) {
            bool known;
            {
                // The lock is held just for the lookup and released before the palette work is
                // posted. The window can still close before the palette opens, so the check serves
                // the answer alone.
                std::lock_guard guard(serving->parts_->model->lock());
                known = serving->parts_->model->state().windows.contains(command.targetWindowID);
            }
            if (!known)
                return refuse(request, "No window " + std::to_string(command.targetWindowID));
            post([window = command.targetWindowID](OrvaneDaemonController& controller) {
                if (controller.parts_->palette) controller.parts_->palette->showNewTab(window);
            });
            return done(request);
        });
    table.serve<commands::DumpSwipePreviews>(
        lockFree, [serving, done, refuse](const IPCRequest& request,
                                          const commands::DumpSwipePreviews& dump) {
            // The folder is held to the form every path a client names is.
            if (auto problem = ScreenshotFiles::pathProblem(dump.directory))
                return refuse(request, *problem);
            // The list is taken on the main thread (directly when the caller is on it, which
            // must never wait for its own queue); the files are written here.
            std::vector<PreviewExport> entries;
            // Without a swipe controller the list stays empty, and the write below is called with
            // no entries.
            auto take = [serving, &entries] {
                if (serving->parts_->swipeController)
                    entries = serving->parts_->swipeController->previewExports();
            };
            platform::Runtime& runtime = serving->parts_->services.platform.runtime;
            // The list is also taken here when sync returns false, because the main queue then no
            // longer runs and nothing else would fill it.
            if (runtime.onMainThread() || !runtime.mainQueue().sync(take)) take();
            auto written = PreviewExport::write(entries, dump.directory);
            if (!written.ok()) return refuse(request, written.error());
            std::string paths;
            // Joins the paths with line breaks and puts none before the first; with no files the
            // message is empty.
            for (const auto& path : written.value()) paths += (paths.empty() ? "" : "\n") + path;
            return done(request, paths);
        });

    // Reducer commands whose moves run under a cover or that read the desktop first, and
    // the switch's refusal during full screen.
    table.reduce<commands::ApplyArrangement>(arranging);
    // Needs the desktop as it is now, so the second argument asks for a refresh before the
    // reduction.
    table.reduce<commands::TidyAllDisplays>(tidying, true);
    // The cover depends on the state here, while tidying and arranging are covered whatever the
    // state is.
    table.reduce<commands::DeleteWorkspace>(deletingTheActiveWorkspace);
    table.reduce<commands::SetDisplayMode>(changingTheDisplayMode, true);
    // A headless run, or one without the fullScreenShowing hook, skips the check and goes straight
    // on to the reducer.
    table.serve<commands::SwitchWorkspace>(
        inModel, [serving, refuse](const IPCRequest& request, const auto&) -> Maybe {
            if (!serving->parts_->configuration.headless &&
                serving->parts_->services.fullScreenShowing &&
                serving->parts_->services.fullScreenShowing()) {
                return refuse(request,
                              "Workspaces stay put while a window is in full screen; leave full "
                              "screen to switch.");
            }
            // An empty answer hands the switch to reduceAndExecute, under the lock already held.
            return std::nullopt;
        });

    // Voice.
    table.serve<commands::VoiceRecord>(
        lockFree, [serving, done, refuse, onMainNow](const IPCRequest& request, const auto&) {
            // Prompts need the voice controller, which only a run with our windows, input
            // monitors and microphones has.
            bool started = false;
            // The flag stays false for a headless run, for one without a voice controller, and
            // when the main queue no longer runs; all of these end in the refusal below.
            if (!serving->parts_->configuration.headless)
                started = onMainNow([](OrvaneDaemonController& controller) {
                    if (!controller.parts_->voiceController) return false;
                    controller.parts_->voiceController->startRecordingSession();
                    return true;
                });
            if (!started) return refuse(request, "A headless Tindra cannot record voice samples");
            return done(request, "Recording: follow the prompts at the top of the screen");
        });
    table.serve<commands::VoiceText>(
        lockFree, [serving](const IPCRequest& request, const commands::VoiceText& command) {
            // Gets the request's id rather than the request, so the response is built there and
            // not by answer().
            return Maybe(VoiceTextRequest::voiceTextResponse(
                *serving->parts_->voiceExecutor, serving->parts_->services.platform.runtime,
                request.id, command.text, command.dryRun));
        });
    table.serve<commands::VoiceUndo>(lockFree, [serving](const IPCRequest& request, const auto&) {
        return Maybe(
            VoiceTextRequest::voiceUndoResponse(*serving->parts_->voiceExecutor, request.id));
    });

    // Saved layouts and the layout history, under the model lock.
    table.serve<commands::LoadWorkspace>(
        inModel,
        [serving](const IPCRequest& request, const commands::LoadWorkspace& command) {
            // Runs with the lock held, after the cover and the desktop refresh that the last two
            // arguments ask for.
            return Maybe(serving->loadWorkspace(request, command.name));
        },
        restoring, true);
    // Covered like a saved layout, but without the refresh first.
    table.serve<commands::RestoreLayoutHistory>(
        inModel,
        [serving](const IPCRequest& request, const commands::RestoreLayoutHistory& command) {
            return Maybe(serving->restoreHistory(request, command.entry));
        },
        restoring);
    // The names a layout command answers with, and the program's version.
    auto naming = [serving](const IPCRequest& request, std::vector<std::string> names) -> Maybe {
        IPCResponse ok = serving->answer(request, true);
        // History entries come back in savedWorkspaces as well, so a client reads that one field
        // for both kinds of names.
        ok.savedWorkspaces = std::move(names);
        ok.version = OrvanePaths::appVersion();
        return ok;
    };
    table.serve<commands::SnapshotLayoutHistory>(
        inModel, [serving, refuse, naming](const IPCRequest& request,
                                           const commands::SnapshotLayoutHistory& command) {
            // Reads the live state, which the model lane's lock keeps still while the copy is
            // made; an archive that gives no entry name becomes a refusal.
            auto entry = serving->parts_->layoutHistory->archive(
                serving->parts_->model->state(), command.reason,
                serving->parts_->services.platform.runtime.clock().wallTime());
            if (!entry) return refuse(request, "Could not write the layout history");
            return naming(request, {*entry});
        });
    table.serve<commands::ListSavedWorkspaces>(
        inModel, [serving, naming](const IPCRequest& request, const auto&) {
            return naming(request, serving->parts_->savedStore->listNames());
        });
    table.serve<commands::ListLayoutHistory>(
        inModel, [serving, naming](const IPCRequest& request, const auto&) {
            return naming(request, serving->parts_->layoutHistory->names());
        });

    // The parts' own routes.
    StageControl::registerRoutes(table, serving ? serving->parts_->stage.get() : nullptr);
    // Null goes on to the part when there is no controller. The part's pointer is read now and not
    // when a request comes, so the parts have to be created before the table is filled for a
    // controller.
    ArrangeRequests::registerRoutes(table, serving ? serving->parts_->arrange.get() : nullptr);
    DiagnosticsRequests::registerRoutes(table,
                                        serving ? serving->parts_->diagnostics.get() : nullptr);
    SettingsBridge::registerRoutes(table, serving ? serving->parts_->settings.get() : nullptr);
    TabActions::registerRoutes(table, serving ? serving->parts_->tabActions.get() : nullptr);
}

}  // namespace orvane
