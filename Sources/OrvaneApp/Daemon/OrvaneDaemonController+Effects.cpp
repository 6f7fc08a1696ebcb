#include <set>

#include "Chrome/ChromePass.h"
#include "Chrome/OverlayFrame.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/WindowMoveQueue.h"
#include "Persistence/CheckpointWriter.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Reducer/WindowSpotlight.h"
#include "Support/Overloaded.h"
#include "Support/UUIDSource.h"
#include "Swipe/InteractiveSwipeController.h"
#include "Windows/BuriedWindowGuard.h"
#include "Windows/WindowMove.h"
#include "Windows/WindowParkingStrategy.h"
#include "Windows/WindowSystem.h"

namespace orvane {

std::optional<std::string> OrvaneDaemonController::execute(
    const std::vector<SideEffect>& effects, const std::optional<WorkspaceLanding>& landing) {
    std::lock_guard guard(model_->lock());
    if (model_->handingOff()) return std::string(ModelStore::pausingError);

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
            expectedFocus = focus->windowID;
        }
    }
    // The focus reports these effects cause are echoes of our own work, not the user's.
    if (movesFocusOrWindows) {
        std::optional<int32_t> frontmost;
        if (auto application = services_.platform.workspace.frontmostApplication())
            frontmost = application->pid;
        beginFocusTransition(expectedFocus, frontmost, 0.7);
    }

    std::vector<WindowMove> moves;
    std::vector<uint32_t> focusRequests;
    std::optional<std::string> result;
    const bool headless = configuration_.headless;

    // Focus requests run behind the moves of the same flush. With a landing, each first
    // checks that the desktop is still where the command left it.
    auto flushMoves = [&] {
        if (!moves.empty()) {
            services_.mover->enqueue(std::move(moves), model_->state().windows, *axQueue_);
            moves.clear();
            model_->advanceMoveEpoch();
        }
        for (uint32_t windowID : focusRequests) {
            axQueue_->async([weak = weak_from_this(), windowSystem = services_.windowSystem,
                             landing, windowID] {
                if (landing) {
                    auto controller = weak.lock();
                    if (!controller) return;
                    OrvaneState published = controller->publishedState();
                    if (published.activeWorkspaceID != landing->workspaceID) return;
                    if (WindowSpotlight::landingWindow(published, landing->preferredDisplay) !=
                        landing->windowID)
                        return;
                }
                windowSystem->focus(windowID);
            });
        }
        focusRequests.clear();
    };

    for (const auto& effect : effects) {
        std::visit(
            Overloaded{
                [&](const effects::ParkWindows& park) {
                    for (uint32_t id : park.windowIDs) moves.push_back(WindowMove::park(id));
                },
                [&](const effects::UnparkWindows& unpark) {
                    if (services_.parking) {
                        axQueue_->async([parking = services_.parking, ids = unpark.windowIDs] {
                            parking->unpark(ids);
                        });
                    }
                    for (uint32_t id : unpark.windowIDs) {
                        const WindowRecord* record = model_->state().windows.record(id);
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
                    const WindowRecord* record = model_->state().windows.record(focus.windowID);
                    if (!record || record->kind != WindowKind::transient) return;
                    std::shared_ptr<BuriedWindowGuard> buried;
                    {
                        std::lock_guard guard(hooksLock_);
                        buried = buriedWindows_;
                    }
                    if (!buried) return;
                    buried->noteRaise(record->pid);
                    buried->verifyShown(focus.windowID, 0.8);
                },
                [&](const effects::CloseWindow& close) {
                    flushMoves();
                    axQueue_->async([windowSystem = services_.windowSystem, id = close.windowID] {
                        windowSystem->close(id);
                    });
                    scheduleLiveSync(0.4);
                },
                [&](const effects::RenderTabBars& render) {
                    if (headless || !services_.chrome) return;
                    onMain([frame = OverlayFrame::make(render.tabBars, model_->state())](
                               OrvaneDaemonController& controller) mutable {
                        if (controller.services_.chrome)
                            controller.services_.chrome->present(std::move(frame));
                    });
                },
                [&](const effects::LaunchApps& launch) {
                    if (headless) return;
                    auto& workspace = services_.platform.workspace;
                    for (const auto& bundleID : launch.bundleIDs) {
                        if (auto path = workspace.applicationPath(bundleID)) {
                            workspace.openApplication(*path, {}, {});
                        }
                    }
                },
                [&](const effects::SaveNamedWorkspace& save) {
                    auto saved = savedStore_->save(save.snapshot);
                    // Of several failed saves, the last one's text is answered.
                    if (!saved.ok())
                        result = "Could not save the layout. " + saved.error().description();
                },
                [&](const effects::ArchiveLayouts& archive) {
                    auto& clock = services_.platform.runtime.clock();
                    services_.platform.runtime.globalQueue(QualityOfService::utility)
                        .async([history = layoutHistory_.get(), weak = weak_from_this(),
                                state = archive.state, reason = archive.reason,
                                at = clock.wallTime()] {
                            // The history belongs to the controller: nothing is archived once it is
                            // gone.
                            if (auto controller = weak.lock()) history->archive(state, reason, at);
                        });
                },
                [&](const effects::RoutedToPinnedWorkspace& routed) {
                    // A window that opened onto its application's pinned workspace is
                    // followed there when its application is still in front a moment later.
                    const WindowRecord* record = model_->state().windows.record(routed.windowID);
                    if (headless || !record) return;
                    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
                    services_.platform.runtime.mainQueue().asyncAfter(
                        delayFromSeconds(0.15), [weak, id = routed.windowID, pid = record->pid] {
                            auto controller = weak.lock();
                            if (!controller) return;
                            auto front =
                                controller->services_.platform.workspace.frontmostApplication();
                            if (front && front->pid == pid)
                                controller->handle(
                                    IPCRequest{makeUUID(), commands::FocusWindow{id}});
                        });
                },
                [&](const effects::SurfaceIfBuried& effect) {
                    std::shared_ptr<BuriedWindowGuard> buried;
                    {
                        std::lock_guard guard(hooksLock_);
                        buried = buriedWindows_;
                    }
                    if (buried)
                        buried->check(std::vector<platform::WindowNumber>(effect.windowIDs.begin(),
                                                                          effect.windowIDs.end()));
                },
                [&](const effects::PresentFloating& present) {
                    if (headless) return;
                    onMain([uuid = present.displayUUID](OrvaneDaemonController& controller) {
                        controller.presentFloating(uuid);
                    });
                },
                [&](const effects::CentreContainer& centre) {
                    if (headless) return;
                    services_.platform.runtime.mainQueue().asyncAfter(
                        delayFromSeconds(0.35), [weak = weak_from_this(), id = centre.windowID] {
                            if (auto controller = weak.lock()) controller->centre(id);
                        });
                },
                [&](const effects::PersistCheckpoint&) { model_->scheduleCheckpoint(); },
            },
            effect);
    }
    flushMoves();
    if (!headless) {
        // The swipe's pictures of workspaces that went away are dropped.
        std::set<std::string> workspaceIDs;
        for (const auto& workspace : model_->state().workspaces) workspaceIDs.insert(workspace.id);
        onMain([workspaceIDs = std::move(workspaceIDs)](OrvaneDaemonController& controller) {
            if (!controller.swipeController_) return;
            controller.swipeController_->cache.keepWorkspaces(workspaceIDs);
            controller.swipeController_->modelChanged();
        });
    }
    return result;
}

}  // namespace orvane
