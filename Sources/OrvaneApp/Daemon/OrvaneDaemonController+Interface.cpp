#include "Animation/CoverAnimator.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Diagnostics/InputTrace.h"
#include "Support/UUIDSource.h"
#include "TabBars/OverlayPresenter.h"

namespace orvane {

void OrvaneDaemonController::startInterface() {
    if (configuration_.headless || !overlays_) return;
    OverlayServices& overlays = *overlays_;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // Tab actions: selecting goes through the whole handler one main-queue turn later; drops
    // go straight to the model-locked path; closing goes through the whole handler.
    auto inModel = [weak](OrvaneCommand command) {
        if (auto controller = weak.lock())
            controller->handleInModel(IPCRequest{makeUUID(), std::move(command)});
    };
    Scheduler& main = services_.platform.runtime.mainQueue();
    platform::Platform& platform = services_.platform;
    transients_ = std::make_unique<TransientOverlays>(main);
    if (platform.monitors) transients_->start(*platform.monitors);
    tabBars_ = TabBarOverlayManager::create(
        overlays,
        [weak, &main](const std::string& paneID, int64_t index) {
            main.async([weak, paneID, index] {
                if (auto controller = weak.lock())
                    controller->handle(IPCRequest{makeUUID(), commands::SelectTab{paneID, index}});
            });
        },
        [inModel](const std::string& paneID, int64_t from, int64_t to) {
            inModel(commands::ReorderTab{paneID, from, to});
        },
        [inModel](uint32_t windowID, const std::string& paneID, std::optional<int64_t> index) {
            inModel(commands::MoveTabToPane{windowID, paneID, index});
        },
        [inModel](uint32_t windowID, const std::string& uuid) {
            inModel(commands::MoveTabToDisplay{windowID, uuid});
        },
        [inModel](uint32_t windowID, const std::string& paneID, SplitEdge edge) {
            inModel(commands::SplitPaneWithWindow{windowID, paneID, edge});
        },
        [weak](uint32_t windowID) {
            if (auto controller = weak.lock())
                controller->handle(IPCRequest{makeUUID(), commands::CloseTab{windowID}});
        },
        transients_.get());

    awayPlaceholders_ = AwayPlaceholderManager::create(overlays);
    awayPlaceholders_->onRestore = [weak](const AwayPlaceholder& placeholder) {
        auto controller = weak.lock();
        if (!controller) return;
        if (placeholder.reason == AwayPlaceholder::Reason::fullScreen) {
            controller->axQueue_->async([windowSystem = controller->services_.windowSystem,
                                         id = placeholder.windowID] { windowSystem->focus(id); });
            return;
        }
        controller->handle(
            IPCRequest{makeUUID(), commands::RestoreMinimized{placeholder.windowID}});
    };

    // Drag-to-snap, its divider handles and the edge guards, where the backend has input
    // monitors and cursors of its own.
    const OverlayContext context = overlays.context(platform.displays);
    if (platform.monitors && platform.pointer && platform.cursors) {
        auto appServices = appServices_;
        auto windowSystem = services_.windowSystem;
        dragSnap_ = std::make_unique<DragSnapController>(
            DragSnapController::Services{
                context, *platform.monitors, *platform.pointer, *platform.cursors, *transients_,
                [appServices](std::uint32_t option, platform::WindowNumber relativeTo) {
                    return appServices->windowList.windowInfo(option, relativeTo);
                },
                [windowSystem](platform::WindowNumber window, platform::Pid) {
                    return windowSystem->isNativeFullScreen(window);
                },
                platform.workspace.ownPid()},
            [weak] {
                auto controller = weak.lock();
                return controller ? controller->publishedState() : OrvaneState{};
            },
            [weak](const OrvaneCommand& command) {
                if (auto controller = weak.lock())
                    controller->handle(IPCRequest{makeUUID(), command});
            });
        dragSnap_->start();
        edgeGuards_ = std::make_unique<WindowEdgeGuards>(context, *platform.cursors);
        // The centre stage and the handles that resize its container. A click on the dim
        // outside the container puts the stage back; inside it, it focuses the centred
        // window and restacks.
        centerStage_ = std::make_unique<CenterStage>(
            context, platform.windowServer, *platform.pointer, platform.workspace.ownPid());
        // The stage's changes are played with pictures where the backend can take them.
        if (platform.capture && !centerAnimator_)
            centerAnimator_ = std::make_unique<CoverAnimator>(
                context, *platform.capture,
                [](const std::string& line) { InputTrace::shared().log([&] { return line; }); });
        // Debug hooks for driving the stage by hand, only while tracing input.
        if (InputTrace::shared().isOn()) {
            centreDebugNotes_.push_back(platform.workspace.observeDistributed(
                "com.kelvora.orvane.debug.four-finger-tap", [weak](const auto&) {
                    if (auto controller = weak.lock()) controller->fourFingerTapped();
                }));
            centreDebugNotes_.push_back(platform.workspace.observeDistributed(
                "com.kelvora.orvane.debug.center-slow-motion", [](const auto&) {
                    double& factor = CenterAnimator::slowMotion();
                    factor = factor == 1 ? 10 : 1;
                }));
            centreDebugNotes_.push_back(platform.workspace.observeDistributed(
                "com.kelvora.orvane.debug.center-reset", [weak](const auto&) {
                    auto controller = weak.lock();
                    if (!controller) return;
                    for (const auto& [display, entry] :
                         CenterStage::centred(controller->publishedState()))
                        controller->uncenter(display, nullptr);
                }));
        }
        centerStage_->onDismiss = [weak](const std::string& displayUUID) {
            if (auto controller = weak.lock()) controller->uncenter(displayUUID, nullptr);
        };
        centerStage_->onContainerClick = [weak](const std::string& displayUUID) {
            auto controller = weak.lock();
            if (!controller || !controller->centerStage_) return;
            const auto& staged = controller->centerStage_->staged();
            auto entry = staged.find(displayUUID);
            if (entry == staged.end()) return;
            controller->handle(
                IPCRequest{makeUUID(), commands::FocusWindow{entry->second.windowID}});
            controller->restage();
        };
        CenterResizeHandles::Callbacks resize;
        resize.begin = [weak](const std::string& displayUUID) {
            if (auto controller = weak.lock()) controller->beginCenterResize(displayUUID);
        };
        resize.change = [weak](const std::string& displayUUID, double width, double height) {
            if (auto controller = weak.lock())
                controller->changeCenterResize(displayUUID, width, height);
        };
        resize.end = [weak](const std::string& displayUUID, double width, double height) {
            if (auto controller = weak.lock())
                controller->endCenterResize(displayUUID, width, height);
        };
        centerHandles_ = std::make_unique<CenterResizeHandles>(
            context, *platform.cursors, *platform.pointer, std::move(resize));
        if (platform.eventTaps) {
            centredDragLock_ = std::make_unique<CentredDragLock>(
                CentredDragLock::Services{
                    platform.ax, *platform.eventTaps,
                    [appServices](std::uint32_t option, platform::WindowNumber relativeTo) {
                        return appServices->windowList.windowInfo(option, relativeTo);
                    },
                    platform.workspace.ownPid(),
                    [weak](std::function<void()> invalidate) -> std::uint64_t {
                        auto controller = weak.lock();
                        if (!controller) return 0;
                        return controller->managementAccess_.registerPort(std::move(invalidate));
                    },
                    [weak](std::uint64_t id) {
                        if (auto controller = weak.lock())
                            controller->managementAccess_.unregisterPort(id);
                    }},
                [weak] {
                    auto controller = weak.lock();
                    return controller ? controller->publishedState() : OrvaneState{};
                });
            centredDragLock_->start();
        }
    }

    if (!services_.chrome) {
        auto presenter = std::make_shared<OverlayPresenter>(overlays, tabBars_, awayPlaceholders_);
        if (dragSnap_)
            presenter->renderDividers = [drag = dragSnap_.get()](
                                            const OrvaneState& state,
                                            const std::set<std::string>& excluded) {
                drag->renderDividers(state, excluded);
            };
        if (centerStage_) {
            presenter->updateCenterStage =
                [stage = centerStage_.get(), lock = centredDragLock_.get()](
                    const OrvaneState& state, TabBarOverlayManager* tabBars) {
                    stage->update(state, tabBars);
                    if (lock) lock->setStaged(!stage->staged().empty());
                };
            presenter->updateCenterResizeHandles = [stage = centerStage_.get(),
                                                    handles = centerHandles_.get()] {
                handles->update(stage->staged());
            };
            presenter->updateStageWatch = [weak] {
                if (auto controller = weak.lock()) controller->updateStageWatch();
            };
        }
        if (edgeGuards_)
            presenter->renderEdgeGuards = [guards = edgeGuards_.get()](
                                              const OrvaneState& state,
                                              const std::set<std::string>& excluded) {
                guards->render(state, excluded);
            };
        // The effect execution reads the pass under the model lock on any thread.
        std::lock_guard guard(lock_);
        services_.chrome = presenter;
    }
    services_.chrome->present(OverlayFrame::make(lockedState()));
    startWindowEvents();
}

void OrvaneDaemonController::startWindowEvents() {
    platform::Platform& platform = services_.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = platform.runtime.mainQueue();
    auto buriedWindows = std::make_shared<BuriedWindowGuard>(
        [weak] {
            auto controller = weak.lock();
            return controller ? controller->lockedState() : OrvaneState{};
        },
        [weak](platform::WindowNumber window) {
            if (auto controller = weak.lock())
                controller->handle(IPCRequest{makeUUID(), commands::FocusWindow{window}});
        },
        [weak] {
            auto controller = weak.lock();
            return controller && controller->focusGuard_->isActive();
        },
        platform.runtime,
        [appServices = appServices_] { return appServices->windowList.onScreenFrontToBack(); },
        InputTrace::shared());
    {
        // The effect execution reads the guard on other threads.
        std::lock_guard guard(hooksLock_);
        buriedWindows_ = buriedWindows;
        std::weak_ptr<BuriedWindowGuard> guardRef = buriedWindows;
        hooks_.appActivated = [guardRef](platform::Pid pid) {
            if (auto buried = guardRef.lock()) buried->appActivated(pid);
        };
        hooks_.recentlyRaisedPopUp = [guardRef](platform::Pid pid) {
            auto buried = guardRef.lock();
            return buried && buried->recentlyRaised(pid);
        };
    }
    windowEvents_ = std::make_unique<WindowEventObserver>(
        [weak, &main](const WindowEventObserver::Event& event) {
            main.async([weak, event] {
                if (auto controller = weak.lock()) controller->handleWindowEvent(event);
            });
        },
        platform.ax, platform.workspace, main, appServices_->tabbedBrowsers);
    windowEvents_->start();
}

}  // namespace orvane
