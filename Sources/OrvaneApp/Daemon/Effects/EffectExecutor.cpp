/*
 * Turns the effects planned by a reducer step into work on the desktop, in two passes under the
 * model lock. The first pass only reads the list, to learn which windows get explicit frames and
 * whether focus will change. The second visits the effects in order: moves and focus requests are
 * gathered and flushed in batches, while the others run on the spot or are posted to a queue.
 * Posted closures carry copies of what they need from the state. Only a refused run or a failed
 * save gives a text; posted work reports nothing back.
 */
#include "Daemon/Effects/EffectExecutor.h"

#include <memory>
#include <mutex>
#include <set>

#include "Chrome/ChromePass.h"
#include "Chrome/OverlayFrame.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/WindowMoveQueue.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Reducer/WindowSpotlight.h"
#include "Support/Overloaded.h"
#include "Windows/BuriedWindowGuard.h"
#include "Windows/WindowMove.h"
#include "Windows/WindowParkingStrategy.h"
#include "Windows/WindowSystem.h"

namespace orvane {

std::optional<std::string> EffectExecutor::execute(const std::vector<SideEffect>& effects,
                                                   const std::optional<WorkspaceLanding>& landing) {
    ModelStore& model = sinks_.model;
    std::lock_guard guard(model.lock());
    // Checked under the lock and before any effect, so a refused step leaves nothing half done.
    if (model.handingOff()) return std::string(ModelStore::pausingError);
    // Held for the whole run: the effects read the state they were planned against.
    const std::shared_ptr<const OrvaneState> installed = model.shared();
    // The reference is good only while `installed` lives, that is until this call returns.
    // Closures posted below must therefore copy ids, pids and frames out of it and never capture
    // `state` itself.
    const OrvaneState& state = *installed;
    platform::Platform& platform = sinks_.platform;
    Scheduler& axQueue = sinks_.axQueue;
    Scheduler& main = platform.runtime.mainQueue();

    // Windows that a SetWindowFrame in this step places. They are gathered up front because that
    // effect may stand after the UnparkWindows that names the same window.
    std::set<uint32_t> framed;
    bool movesFocusOrWindows = false;
    std::optional<uint32_t> expectedFocus;
    for (const auto& effect : effects) {
        if (auto* frame = std::get_if<effects::SetWindowFrame>(&effect))
            framed.insert(frame->windowID);
        if (std::holds_alternative<effects::ParkWindows>(effect) ||
            std::holds_alternative<effects::UnparkWindows>(effect))
            movesFocusOrWindows = true;
        if (auto* focus = std::get_if<effects::FocusWindow>(&effect)) {
            movesFocusOrWindows = true;
            // With several focus effects the last one wins, matching the order in which the
            // requests run.
            expectedFocus = focus->windowID;
        }
    }
    // The focus reports these effects cause are echoes of our own work, not the user's.
    if (movesFocusOrWindows && sinks_.beginFocusTransition) {
        // Read before any move or focus of this step is queued, so it names the application that
        // was in front beforehand; it stays empty when there is none.
        std::optional<int32_t> frontmost;
        if (auto application = platform.workspace.frontmostApplication())
            frontmost = application->pid;
        // Opened before the second pass queues anything, so that no report caused by this step can
        // arrive ahead of the span. A step that only sets frames or closes windows does not open
        // it.
        sinks_.beginFocusTransition(expectedFocus, frontmost, 0.7);
    }

    std::vector<WindowMove> moves;
    std::vector<uint32_t> focusRequests;
    std::optional<std::string> result;
    const bool headless = sinks_.headless;

    // Focus requests run behind the moves of the same flush. With a landing, each first
    // checks that the desktop is still where the command left it.
    auto flushMoves = [&] {
        // An empty batch is skipped, so the epoch counts only batches that really held moves.
        if (!moves.empty()) {
            sinks_.mover->enqueue(std::move(moves), state.windows, axQueue);
            // A moved-from vector has no guaranteed content; clearing it makes it fit for the next
            // batch after a close.
            moves.clear();
            model.advanceMoveEpoch();
        }
        for (uint32_t windowID : focusRequests) {
            // The model is held as a plain pointer and touched only after the owner has been
            // locked. Without a landing the closure needs just the window system, which it shares
            // ownership of.
            axQueue.async([owner = sinks_.owner, model = &model, windowSystem = sinks_.windowSystem,
                           landing, windowID] {
                if (landing) {
                    auto alive = owner.lock();
                    if (!alive) return;
                    // Reads the state published when the request runs, not the one the step was
                    // planned against: a later command may have switched workspaces in between,
                    // and focusing then would pull the user back.
                    const auto published = model->publishedShared();
                    if (published->activeWorkspaceID != landing->workspaceID) return;
                    if (WindowSpotlight::landingWindow(*published, landing->preferredDisplay) !=
                        landing->windowID)
                        return;
                }
                windowSystem->focus(windowID);
            });
        }
        focusRequests.clear();
    };
    // Folds two cases into one null: no callback was given, or the callback has no guard to offer
    // at the moment.
    auto buriedWindows = [&]() -> std::shared_ptr<BuriedWindowGuard> {
        return sinks_.buriedWindows ? sinks_.buriedWindows() : nullptr;
    };

    // Order matters around closes. For park 1, focus 2, close 3, frame 4, the close first flushes
    // the park and the focus, then posts itself; the placing of 4 waits for the flush at the end.
    // That makes two batches, so the epoch rises by 2.
    for (const auto& effect : effects) {
        std::visit(
            Overloaded{
                [&](const effects::ParkWindows& park) {
                    for (uint32_t id : park.windowIDs) moves.push_back(WindowMove::park(id));
                },
                [&](const effects::UnparkWindows& unpark) {
                    // Posted straight away, ahead of the place moves below, which wait for the
                    // next flush. Without a parking strategy the windows still get their place
                    // moves.
                    if (sinks_.parking) {
                        axQueue.async([parking = sinks_.parking, ids = unpark.windowIDs] {
                            parking->unpark(ids);
                        });
                    }
                    for (uint32_t id : unpark.windowIDs) {
                        const WindowRecord* record = state.windows.record(id);
                        // Skips windows the state does not know and those with a frame of their
                        // own in this step, so each is not first sent to its old place. Unparking
                        // 7 and 8 with a new frame for 8 gives the recorded frame to 7 here, and 8
                        // moves only by its SetWindowFrame.
                        if (record && !framed.count(id))
                            moves.push_back(WindowMove::place(id, record->frame));
                    }
                },
                [&](const effects::SetWindowFrame& frame) {
                    moves.push_back(WindowMove::place(frame.windowID, frame.frame));
                },
                [&](const effects::FocusWindow& focus) {
                    focusRequests.push_back(focus.windowID);
                    // Focusing a pop-up is a raise the buried-window guard must know of, so
                    // that the focus report it causes switches no workspace; it then checks
                    // that the pop-up really came forward.
                    const WindowRecord* record = state.windows.record(focus.windowID);
                    // Leaving here drops only the guard's part; the focus request is already in
                    // the list.
                    if (!record || record->kind != WindowKind::transient) return;
                    auto buried = buriedWindows();
                    if (!buried) return;
                    // Noted now, while the focus itself waits for the flush, so the guard knows of
                    // the raise before it can happen.
                    buried->noteRaise(record->pid);
                    buried->verifyShown(focus.windowID, 0.8);
                },
                [&](const effects::CloseWindow& close) {
                    // Sends the moves and focus requests gathered so far ahead of the close,
                    // keeping the order of the effects on the ax queue.
                    flushMoves();
                    axQueue.async([windowSystem = sinks_.windowSystem, id = close.windowID] {
                        windowSystem->close(id);
                    });
                    if (sinks_.scheduleLiveSync) sinks_.scheduleLiveSync(0.4);
                },
                [&](const effects::RenderTabBars& render) {
                    // Asks for the pass once here, to avoid building a frame nobody would show,
                    // and again on the main thread, where it may have changed by then.
                    if (headless || !sinks_.chrome || !sinks_.chrome()) return;
                    // The frame is built now, under the lock, so drawing does not read the model.
                    // The lambda is mutable because it moves the frame out.
                    main.async([chrome = sinks_.chrome,
                                frame = OverlayFrame::make(render.tabBars, state)]() mutable {
                        if (auto pass = chrome()) pass->present(std::move(frame));
                    });
                },
                [&](const effects::LaunchApps& launch) {
                    if (headless) return;
                    auto& workspace = platform.workspace;
                    for (const auto& bundleID : launch.bundleIDs) {
                        // A bundle ID with no installed application is passed over, and the rest
                        // are still launched.
                        if (auto path = workspace.applicationPath(bundleID)) {
                            workspace.openApplication(*path, {}, {});
                        }
                    }
                },
                [&](const effects::SaveNamedWorkspace& save) {
                    // Runs in place rather than on a queue, which is what lets its failure be
                    // answered to the caller.
                    auto saved = sinks_.savedWorkspaces.save(save.snapshot);
                    // Of several failed saves, the last one's text is answered.
                    if (!saved.ok())
                        result = "Could not save the layout. " + saved.error().description();
                },
                [&](const effects::ArchiveLayouts& archive) {
                    // The time is taken here, so the entry carries the moment of the step and not
                    // that of the utility queue getting round to it.
                    auto& clock = platform.runtime.clock();
                    platform.runtime.globalQueue(QualityOfService::utility)
                        .async([history = &sinks_.layoutHistory, owner = sinks_.owner,
                                state = archive.state, reason = archive.reason,
                                at = clock.wallTime()] {
                            // The history belongs to the owner: nothing is archived once it is
                            // gone.
                            if (auto alive = owner.lock()) history->archive(state, reason, at);
                        });
                },
                [&](const effects::RoutedToPinnedWorkspace& routed) {
                    // A window that opened onto its application's pinned workspace is
                    // followed there when its application is still in front a moment later.
                    const WindowRecord* record = state.windows.record(routed.windowID);
                    // Without a record there is no pid to compare later, so the window is not
                    // followed.
                    if (headless || !record || !sinks_.send) return;
                    main.asyncAfter(delayFromSeconds(0.15),
                                    [owner = sinks_.owner, &workspace = platform.workspace,
                                     send = sinks_.send, id = routed.windowID, pid = record->pid] {
                                        auto alive = owner.lock();
                                        if (!alive) return;
                                        auto front = workspace.frontmostApplication();
                                        // If the user has switched to another application within
                                        // the 0.15 s, nothing is sent and they stay where they
                                        // are.
                                        if (front && front->pid == pid)
                                            send(commands::FocusWindow{id});
                                    });
                },
                [&](const effects::SurfaceIfBuried& effect) {
                    if (auto buried = buriedWindows())
                        buried->check(std::vector<platform::WindowNumber>(effect.windowIDs.begin(),
                                                                          effect.windowIDs.end()));
                },
                [&](const effects::PresentFloating& present) {
                    if (headless || !sinks_.presentFloating) return;
                    main.async([presentFloating = sinks_.presentFloating,
                                uuid = present.displayUUID] { presentFloating(uuid); });
                },
                [&](const effects::CentreContainer& centring) {
                    if (headless || !sinks_.centre) return;
                    main.asyncAfter(
                        delayFromSeconds(0.35),
                        [centre = sinks_.centre, id = centring.windowID] { centre(id); });
                },
                [&](const effects::PersistCheckpoint&) { model.scheduleCheckpoint(); },
            },
            effect);
    }
    // Sends what was gathered since the last close; without it those moves and focus requests
    // would be lost.
    flushMoves();
    // Runs after every step, even one with no effects, and hands over the full set of workspace
    // ids still in the state, not just the changes.
    if (!headless && sinks_.keepWorkspaces) {
        std::set<std::string> workspaceIDs;
        for (const auto& workspace : state.workspaces) workspaceIDs.insert(workspace.id);
        main.async(
            [keep = sinks_.keepWorkspaces, workspaceIDs = std::move(workspaceIDs)]() mutable {
                keep(std::move(workspaceIDs));
            });
    }
    return result;
}

}  // namespace orvane
