/*
 * Builds the tab bars, gesture and input watchers, chrome pass and Overview, and ties them to the
 * controller through callbacks. The start methods depend on the order of the startup steps: drag
 * snapping uses the transients made with the tab bars, the input guard uses the multitouch
 * monitor, and the chrome pass captures the parts that exist when it is built. Callbacks that
 * reach the controller hold it weakly and do nothing, or give a neutral answer, once it is gone.
 * Desktop changes mostly leave as commands through handle() or the request port, and state comes
 * back as a published copy or one made under the model lock.
 */
#include "AppServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Interface/InterfaceStartup.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonControllerParts.h"
#include "Daemon/OverviewSurface.h"
#include "Daemon/PaletteDaemonLink.h"
#include "Diagnostics/InputTrace.h"
#include "Diagnostics/Perf.h"
#include "Dragging/DragSnapController.h"
#include "Dragging/WindowEdgeGuards.h"
#include "Gestures/FourFingerInputGuard.h"
#include "Gestures/FourFingerRouter.h"
#include "Gestures/MultitouchGestureMonitor.h"
#include "Overlays/TransientOverlays.h"
#include "Overview/OverviewController.h"
#include "Palette/CommandPalette.h"
#include "Reconcile/FocusTransitionGuard.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "Shortcuts/BackgroundCursor.h"
#include "Shortcuts/ForeignHitTest.h"
#include "Shortcuts/GreenButtonInterceptor.h"
#include "Shortcuts/HotkeyManager.h"
#include "Stage/CenterResizeHandles.h"
#include "Stage/CenterStage.h"
#include "Stage/CentredDragLock.h"
#include "Support/UUIDSource.h"
#include "Swipe/InteractiveSwipeController.h"
#include "Swipe/WorkspacePreviewPlan.h"
#include "TabBars/AwayPlaceholderManager.h"
#include "TabBars/OverlayPresenter.h"
#include "TabBars/TabBarOverlayManager.h"
#include "Windows/BuriedWindowGuard.h"
#include "Windows/NativeTilingGuard.h"
#include "Windows/WindowSystem.h"

namespace orvane {

// The tab context menu's actions, the closing of a group and the App Pins window are in
// +TabActions.cpp.
void OrvaneDaemonController::connectNewTab() {
    if (!parts_->tabBars) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->tabBars->onNewTab = [weak](uint32_t windowID) {
        auto controller = weak.lock();
        // The palette is looked up at each request and not captured, so a request that finds none
        // is dropped.
        if (controller && controller->parts_->palette)
            controller->parts_->palette->showNewTab(windowID);
    };
}

void OrvaneDaemonController::startSwipe() {
    // After an early return both swipeController and fourFingerRouter stay null. The code that
    // uses them copes with that: handleFourFingerEvent drops its events, and the chrome pass
    // leaves out its two swipe callbacks.
    if (!parts_->overlays || parts_->configuration.headless) return;
    platform::Platform& platform = parts_->services.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = platform.runtime.mainQueue();
    InteractiveSwipeController::Callbacks callbacks;
    callbacks.pinnedDisplays = [weak] {
        auto controller = weak.lock();
        return controller ? controller->publishedState().pinnedDisplayUUIDs
                          : std::set<std::string>{};
    };
    callbacks.resolveTarget = [weak](SwipeDirection direction) -> std::optional<SwipeTarget> {
        auto controller = weak.lock();
        if (!controller) return std::nullopt;
        // The target is worked out from the published state at the moment of the call, so it
        // follows workspace changes made since the swipe controller was built. No value means
        // there is nowhere to go.
        return swipeTarget(controller->publishedState(), direction);
    };
    callbacks.performSwitch = [weak](const std::string& workspaceID) {
        if (auto controller = weak.lock())
            controller->handle(IPCRequest{makeUUID(), commands::SwitchWorkspace{workspaceID}});
    };
    callbacks.isSettled = [weak, &main](std::function<void(bool)> done) {
        auto controller = weak.lock();
        // The callback has to be answered on every path, or a caller waiting for it would wait for
        // good. With no controller left there is no layout to wait for, so the answer is yes,
        // given at once on the caller's own stack.
        if (!controller) return done(true);
        // A controller that went away meanwhile holds nothing back either.
        controller->desktop().isLayoutSettled([&main, weak, done = std::move(done)](bool settled) {
            // The answer is handed over on the main queue, whichever thread the layout check
            // reports on. Whether the controller is gone is decided here, when the report arrives,
            // and not later when the main queue gets to it.
            main.async([done, settled = settled || weak.expired()] { done(settled); });
        });
    };
    callbacks.displaysShowingFullScreen = [appServices = parts_->appServices] {
        return appServices->windowSpaces.displaysShowingFullScreen();
    };
    parts_->swipeController = InteractiveSwipeController::create(
        {parts_->overlays->context(platform.displays), *parts_->captureService,
         platform.screenCapture, InputTrace::shared(), &platform.workspace},
        std::move(callbacks));
    parts_->swipeController->onFingersLifted = [weak] {
        // The chrome pass is made by a later startup step, so it has to be looked up when the
        // fingers lift; captured here it could still be null.
        if (auto controller = weak.lock(); controller && controller->parts_->services.chrome)
            controller->parts_->services.chrome->present(std::nullopt);
    };
    parts_->swipeController->previewSpecs = [weak] {
        auto controller = weak.lock();
        // The previews are planned from a copy made under the model lock, unlike the swipe target
        // above, which reads the published one. A missing controller gives the plan for an empty
        // state.
        return WorkspacePreviewPlan::specs(controller ? controller->lockedState() : OrvaneState{});
    };
    parts_->swipeController->warmUp();
    FourFingerRouter::Services routes{
        main,
        InputTrace::shared(),
        [weak] {
            auto controller = weak.lock();
            if (!controller) return false;
            auto owns = controller->parts_->systemGestures->ownsSwipes();
            // ownsSwipes() may have no answer; that and a plain no both come out as false here.
            return owns && *owns;
        },
        parts_->swipeController,
        [weak] {
            if (auto controller = weak.lock()) controller->stageControl().fourFingerTapped();
        },
        [weak] {
            auto controller = weak.lock();
            // parts_->overview is filled by a later startup step, and not at all when
            // startOverview returns early. Until then the Overview counts as hidden, and the
            // toggle and hide routes rely on the same null check.
            return controller && controller->parts_->overview &&
                   controller->parts_->overview->isVisible();
        },
        [weak] {
            if (auto controller = weak.lock()) controller->toggleOverview();
        },
        [weak] {
            auto controller = weak.lock();
            if (controller && controller->parts_->overview) controller->parts_->overview->hide();
        },
        [weak](const std::string& workspaceID) {
            if (auto controller = weak.lock())
                controller->switchWorkspaceKeepingOverview(workspaceID);
        }};
    // The three paging routes go to the OverviewController itself, because the surface behind
    // parts_->overview passes on only show, hide, reload and the visibility question. The
    // controller is looked up on each call, since it is created after this step.
    routes.beginPaging = [weak](bool towardsLeft) {
        auto controller = weak.lock();
        if (controller && controller->parts_->startup->overviewController)
            controller->parts_->startup->overviewController->beginPaging(
                towardsLeft, controller->publishedState());
    };
    routes.followPaging = [weak](float travel) {
        auto controller = weak.lock();
        if (controller && controller->parts_->startup->overviewController)
            controller->parts_->startup->overviewController->followPaging(travel);
    };
    routes.endPaging = [weak](float travel, float velocity) {
        auto controller = weak.lock();
        if (controller && controller->parts_->startup->overviewController)
            controller->parts_->startup->overviewController->endPaging(travel, velocity);
    };
    routes.prefetchWindows = [weak] {
        auto controller = weak.lock();
        if (controller && controller->parts_->services.shareableWindows)
            controller->parts_->services.shareableWindows->prefetch();
    };
    parts_->fourFingerRouter =
        std::make_shared<FourFingerRouter>(std::move(routes), parts_->systemOwnsGesture);
    // The hook refers to the swipe controller directly and not through the daemon controller. The
    // reference is weak, so the hooks kept by the desktop do not keep the swipe controller alive.
    std::weak_ptr<InteractiveSwipeController> swipe = parts_->swipeController;
    // Live syncs and reconcile passes read it on other threads. A front end connected in
    // its place before the main loop turned stays.
    DesktopHooks hooks;
    hooks.swipeCoverIsUp = [swipe] {
        auto controller = swipe.lock();
        // This is what runLiveSyncWorkItem asks before it refreshes. True makes the sync wait
        // another 0.15 s, and a swipe controller that is gone reads as no cover, so syncs cannot
        // be held back by it.
        return controller && controller->coverIsUp.load();
    };
    parts_->desktop->offer(std::move(hooks));
}

void OrvaneDaemonController::startMultitouch() {
    platform::Platform& platform = parts_->services.platform;
    // Without touch devices the monitor stays null, which in turn makes startInputGuard return
    // early.
    if (!platform.touchDevices) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = platform.runtime.mainQueue();
    parts_->startup->multitouch = MultitouchGestureMonitor::create(
        {platform.touchDevices, platform.workspace, main, platform.runtime.clock(), platform.ui,
         InputTrace::shared()},
        [weak, &main](const FourFingerEvent& event) {
            // The closure takes its own copy of the event, because the reference is promised only
            // for the length of the callback. The router is thus reached on the main queue, one
            // turn after the monitor reported the touch.
            main.async([weak, event] {
                if (auto controller = weak.lock()) controller->handleFourFingerEvent(event);
            });
        });
    parts_->startup->multitouch->startMonitoring();
}

void OrvaneDaemonController::startInputGuard() {
    platform::Platform& platform = parts_->services.platform;
    // Over a monitor that can never see a hand the guard would only send every press through
    // the tap's thread.
    if (!parts_->startup->multitouch || !parts_->startup->multitouch->hasFramework() ||
        !platform.eventTaps)
        return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->startup->inputGuard = std::make_unique<FourFingerInputGuard>(
        FourFingerInputGuard::Services{
            *platform.eventTaps, platform.runtime.clock(), platform.ui, InputTrace::shared(),
            [weak](std::function<void()> invalidate) -> std::uint64_t {
                auto controller = weak.lock();
                // With the controller gone nothing is registered: the invalidate function is
                // dropped without being called and 0 is returned in place of a port id.
                if (!controller) return 0;
                return controller->parts_->managementAccess.registerPort(std::move(invalidate));
            }},
        parts_->startup->multitouch);
    parts_->startup->inputGuard->start();
}

void OrvaneDaemonController::handleFourFingerEvent(const FourFingerEvent& event) {
    // The router is missing when startSwipe returned early, for a headless run or for want of
    // overlays. The monitor may still be running then, and its events end here.
    if (parts_->fourFingerRouter) parts_->fourFingerRouter->handle(event);
}

// Settles what the previous run left of the gesture takeover, after the input guard.
void OrvaneDaemonController::startSystemGestures() {
    // The counterpart is restoreGesturePreferences, which shuts the same object down. The swipe
    // router asks this object on each call whether it owns the swipes, so it does not matter that
    // the router was built first.
    parts_->systemGestures->start();
}

void OrvaneDaemonController::startTabBars() {
    // Without overlays neither the transients nor the tab bars exist. Later steps that use them
    // check for overlays too, so this condition and theirs have to stay in step.
    if (!parts_->overlays) return;
    platform::Platform& platform = parts_->services.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // Selecting goes through the whole handler one main-queue turn later, once the click
    // has been handled; drops go straight to the model-locked path; closing goes through
    // the whole handler.
    auto inModel = [port = requests()](OrvaneCommand command) {
        // The closure carries the request port and no controller. The four drop callbacks below
        // each hold a copy of it, so they need no weak reference of their own.
        port.send(std::move(command), RequestLane::model);
    };
    Scheduler& main = platform.runtime.mainQueue();
    // Made before the tab bars, which receive it as a plain pointer at the end of the create call.
    // The startup object owns it, so it must live for as long as the tab bars may use it.
    parts_->startup->transients = std::make_unique<TransientOverlays>(main);
    // Without event monitors the transients are left unstarted but still exist, so the pointer
    // given to the tab bars and the reference given to drag snapping stay valid.
    if (platform.monitors) parts_->startup->transients->start(*platform.monitors);
    parts_->tabBars = TabBarOverlayManager::create(
        *parts_->overlays,
        [weak, &main](const std::string& paneID, int64_t index) {
            // The pane ID is copied, since the string belongs to the caller and the selection runs
            // a turn later. By then the controller may be gone, hence the second look at the weak
            // reference.
            main.async([weak, paneID, index] {
                if (auto controller = weak.lock())
                    controller->stageControl().selectTab(paneID, index);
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
            // Unlike the drops above, closing is carried out by handle() within this callback,
            // with a fresh request ID.
            if (auto controller = weak.lock())
                controller->handle(IPCRequest{makeUUID(), commands::CloseTab{windowID}});
        },
        parts_->startup->transients.get());
}

void OrvaneDaemonController::startAwayPlaceholders() {
    if (!parts_->overlays) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->startup->awayPlaceholders = AwayPlaceholderManager::create(*parts_->overlays);
    parts_->startup->awayPlaceholders->onRestore = [weak](const AwayPlaceholder& placeholder) {
        if (auto controller = weak.lock()) controller->restoreFromPlaceholder(placeholder);
    };
}

void OrvaneDaemonController::restoreFromPlaceholder(const AwayPlaceholder& placeholder) {
    if (placeholder.reason == AwayPlaceholder::Reason::fullScreen) {
        // Straight to the window: no model, no cover and no model lock.
        parts_->axQueue->async([windowSystem = parts_->services.windowSystem, placeholder] {
            // The closure holds what it needs and no controller, so a click that has been accepted
            // is carried out on the accessibility queue even if the controller goes away first.
            windowSystem->focus(placeholder.windowID);
        });
        return;
    }
    // Any reason other than full screen is treated as a minimized window and restored through the
    // model.
    handle(IPCRequest{makeUUID(), commands::RestoreMinimized{placeholder.windowID}});
}

void OrvaneDaemonController::runOverviewDrop(const std::vector<OrvaneCommand>& commands) {
    for (const auto& command : commands) {
        // The first command that fails ends the drop, and the ones before it are not undone. With
        // three commands of which the second fails, the first stays in effect and the third is
        // never sent. Later commands can therefore count on the earlier ones having worked.
        if (!handle(IPCRequest{makeUUID(), command}).ok) break;
    }
    // Reloaded either way, so the Overview shows what the commands that ran did.
    if (parts_->overview) parts_->overview->reload(lockedState(), false);
}

void OrvaneDaemonController::startBuriedWindowGuard() {
    platform::Platform& platform = parts_->services.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    auto buriedWindows = std::make_shared<BuriedWindowGuard>(
        [weak] {
            auto controller = weak.lock();
            // A copy made under the model lock. With the controller gone the guard sees an empty
            // state, so it finds no windows to act on.
            return controller ? controller->lockedState() : OrvaneState{};
        },
        [weak](platform::WindowNumber window) {
            if (auto controller = weak.lock())
                controller->handle(IPCRequest{makeUUID(), commands::FocusWindow{window}});
        },
        [weak] {
            auto controller = weak.lock();
            // Tells the buried-window guard whether a focus transition is under way. A missing
            // controller counts as none.
            return controller && controller->parts_->focusGuard->isActive();
        },
        platform.runtime,
        [appServices = parts_->appServices] {
            return appServices->windowList.onScreenFrontToBack();
        },
        InputTrace::shared());
    // The effect execution reads the guard on other threads. A front end connected in its
    // place before the main loop turned stays.
    {
        // The lock covers just the storing of the pointer. The guard is fully built in a local
        // first, so a reader on another thread sees either nothing or a finished object.
        std::lock_guard guard(parts_->buriedWindowsLock);
        parts_->buriedWindows = buriedWindows;
    }
    // The hooks hold the guard weakly, leaving parts_->buriedWindows as the owner; replacing or
    // clearing that field turns both hooks into no-ops.
    std::weak_ptr<BuriedWindowGuard> guardRef = buriedWindows;
    DesktopHooks hooks;
    // An application's activation arrives here from handleWindowEvent, which calls this hook for
    // each AppActivated event while the model is being kept.
    hooks.appActivated = [guardRef](platform::Pid pid) {
        if (auto buried = guardRef.lock()) buried->appActivated(pid);
    };
    hooks.recentlyRaisedPopUp = [guardRef](platform::Pid pid) {
        auto buried = guardRef.lock();
        return buried && buried->recentlyRaised(pid);
    };
    parts_->desktop->offer(std::move(hooks));
}

void OrvaneDaemonController::startDragSnap() {
    // This check covers the four pointers dereferenced below: overlays, monitors, pointer and
    // cursors. It covers the transients as well, because startTabBars makes them whenever there
    // are overlays. That holds only while the tab bar step comes first.
    if (!interfaceHasInput()) return;
    platform::Platform& platform = parts_->services.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    auto appServices = parts_->appServices;
    auto windowSystem = parts_->services.windowSystem;
    parts_->startup->dragSnap = std::make_unique<DragSnapController>(
        DragSnapController::Services{
            parts_->overlays->context(platform.displays), *platform.monitors, *platform.pointer,
            *platform.cursors, *parts_->startup->transients,
            [appServices](std::uint32_t option, platform::WindowNumber relativeTo) {
                return appServices->windowList.windowInfo(option, relativeTo);
            },
            [windowSystem](platform::WindowNumber window, platform::Pid) {
                // Only the window number matters to this question; the process ID is part of the
                // callback's signature and is left unnamed.
                return windowSystem->isNativeFullScreen(window);
            },
            platform.workspace.ownPid()},
        [weak] {
            auto controller = weak.lock();
            return controller ? controller->publishedState() : OrvaneState{};
        },
        [weak](const OrvaneCommand& command) {
            if (auto controller = weak.lock()) controller->handle(IPCRequest{makeUUID(), command});
        });
    parts_->startup->dragSnap->start();
}

void OrvaneDaemonController::startEdgeGuards() {
    if (!interfaceHasInput()) return;
    // There is nothing to start: the guards are drawn by the chrome pass, which picks this object
    // up in startChromePass. That step must therefore come later, or the pass would be built
    // without them.
    parts_->startup->edgeGuards = std::make_unique<WindowEdgeGuards>(
        parts_->overlays->context(parts_->services.platform.displays),
        *parts_->services.platform.cursors);
}

void OrvaneDaemonController::startCentredDragLock() {
    platform::Platform& platform = parts_->services.platform;
    // Event taps are checked apart because interfaceHasInput() does not ask for them. When the
    // lock is not made, the chrome pass updates the centre stage without telling anyone about it.
    if (!interfaceHasInput() || !platform.eventTaps) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // The lock learns whether anything is staged from the chrome pass, which calls setStaged after
    // each update of the centre stage.
    parts_->startup->centredDragLock = std::make_unique<CentredDragLock>(
        CentredDragLock::Services{platform.ax, *platform.eventTaps,
                                  [appServices = parts_->appServices](
                                      std::uint32_t option, platform::WindowNumber relativeTo) {
                                      return appServices->windowList.windowInfo(option, relativeTo);
                                  },
                                  platform.workspace.ownPid(),
                                  [weak](std::function<void()> invalidate) -> std::uint64_t {
                                      auto controller = weak.lock();
                                      if (!controller) return 0;
                                      return controller->parts_->managementAccess.registerPort(
                                          std::move(invalidate));
                                  },
                                  [weak](std::uint64_t id) {
                                      // The other half of the registration above, by the ID that
                                      // registerPort gave. Once the controller is gone there is no
                                      // register left to take the port out of.
                                      if (auto controller = weak.lock())
                                          controller->parts_->managementAccess.unregisterPort(id);
                                  }},
        [weak] {
            auto controller = weak.lock();
            return controller ? controller->publishedState() : OrvaneState{};
        });
    parts_->startup->centredDragLock->start();
}

// The background cursor, then the own-window list that the zoom-button interceptor's hit
// test reads.
void OrvaneDaemonController::startBackgroundCursor() {
    BackgroundCursor::enable(parts_->services.platform.windowServer);
    parts_->appServices->ownWindows().start();
}

void OrvaneDaemonController::startZoomButtonInterceptor() {
    platform::Platform& platform = parts_->services.platform;
    if (!platform.eventTaps) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // The hit test has to exist first, because the interceptor's services dereference it. The
    // startup object keeps both, and the hit test must not be replaced while the interceptor is
    // running.
    parts_->startup->hitTest = std::make_unique<ForeignHitTest>(
        platform.ax, parts_->appServices->ownWindows(),
        [appServices = parts_->appServices](std::uint32_t option, platform::WindowNumber relativeTo)
            -> std::optional<platform::PlistArray> {
            return appServices->windowList.windowInfo(option, relativeTo);
        },
        platform.workspace.ownPid());
    parts_->startup->greenButton = std::make_unique<GreenButtonInterceptor>(
        GreenButtonInterceptor::Services{
            platform.ax, *platform.eventTaps, *parts_->startup->hitTest,
            platform.runtime.mainQueue(),
            [weak](std::function<void()> invalidate) -> std::uint64_t {
                auto controller = weak.lock();
                // As with the other taps, 0 is returned when there is no controller to register
                // the port with.
                return controller ? controller->parts_->managementAccess.registerPort(
                                        std::move(invalidate))
                                  : 0;
            }},
        // The published copy: the tap holds every left click of the session, which must not
        // wait behind model work.
        [weak] {
            auto controller = weak.lock();
            return controller ? controller->publishedState() : OrvaneState{};
        },
        [port = requests()](const std::string& displayUUID, const std::string& paneID) {
            // The toggle is sent off on the model lane and its result is not looked at, which fits
            // a callback that is made while a click is being held.
            port.send(commands::ToggleZoomPane{displayUUID, paneID}, RequestLane::model);
        });
    parts_->startup->greenButton->start();
}

void OrvaneDaemonController::stopZoomButtonInterceptor() {
    // The interceptor is missing when the platform has no event taps or shutdown comes before the
    // overlay steps have run.
    if (parts_->startup->greenButton) parts_->startup->greenButton->stop();
}

void OrvaneDaemonController::startChromePass() {
    if (!parts_->overlays) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // A pass that is already set, such as one from a connected front end, is kept. It gets none of
    // the wiring below and is only asked to present the first frame.
    if (!parts_->services.chrome) {
        auto presenter = std::make_shared<OverlayPresenter>(*parts_->overlays, parts_->tabBars,
                                                            parts_->startup->awayPlaceholders);
        presenter->fullScreenDisplays = [appServices = parts_->appServices] {
            return appServices->windowSpaces.displaysShowingFullScreen();
        };
        // The optional parts are wired only if their own step made them, and each callback left
        // unset stands for a part that is absent. The drag, stage, handle and edge guard objects
        // are captured as plain pointers, so they must outlive every call the presenter can make.
        if (parts_->startup->dragSnap)
            presenter->renderDividers = [drag = parts_->startup->dragSnap.get()](
                                            const OrvaneState& state,
                                            const std::set<std::string>& excluded) {
                drag->renderDividers(state, excluded);
            };
        if (parts_->centerStage) {
            presenter->updateCenterStage =
                [stage = parts_->centerStage.get(), lock = parts_->startup->centredDragLock.get()](
                    const OrvaneState& state, TabBarOverlayManager* tabBars) {
                    // The stage is updated before it is asked what is staged, so the lock is told
                    // about the new frame and not the previous one.
                    stage->update(state, tabBars);
                    if (lock) lock->setStaged(!stage->staged().empty());
                };
            // Nested in the centre stage check because the handles are placed around the staged
            // windows and cannot be updated without a stage.
            if (parts_->centerHandles)
                presenter->updateCenterResizeHandles = [stage = parts_->centerStage.get(),
                                                        handles = parts_->centerHandles.get()] {
                    handles->update(stage->staged());
                };
            presenter->updateStageWatch = [weak] {
                if (auto controller = weak.lock()) controller->stageControl().updateStageWatch();
            };
        }
        if (parts_->swipeController) {
            std::weak_ptr<InteractiveSwipeController> swipe = parts_->swipeController;
            presenter->swipeHoldsScreen = [swipe] {
                auto controller = swipe.lock();
                // The two swipe questions differ at the end of a swipe. While stages remain and
                // finishing is set, this one already answers no and swipeHasStage still answers
                // yes. Before finishing both say yes, and with no stages both say no.
                return controller && !controller->stages.empty() && !controller->finishing;
            };
            presenter->swipeHasStage = [swipe] {
                auto controller = swipe.lock();
                return controller && !controller->stages.empty();
            };
        }
        if (parts_->startup->edgeGuards)
            presenter->renderEdgeGuards = [guards = parts_->startup->edgeGuards.get()](
                                              const OrvaneState& state,
                                              const std::set<std::string>& excluded) {
                guards->render(state, excluded);
            };
        // The effect execution reads the pass under the model lock on any thread.
        std::lock_guard guard(parts_->model->lock());
        // The presenter is stored only when all its callbacks are set, so a reader never meets a
        // half-wired one. The guard ends with this block, before lockedState() below takes the
        // same lock.
        parts_->services.chrome = presenter;
    }
    // The first frame is drawn here, without waiting for a state change to cause one. It is
    // reached with a new pass and with one that was already there.
    parts_->services.chrome->present(OverlayFrame::make(lockedState()));
}

void OrvaneDaemonController::engageNativeTilingGuard() {
    // The step list puts this before the first retile, so that retile already runs with the guard
    // engaged.
    NativeTilingGuard::engage(parts_->services.platform.preferences);
}

void OrvaneDaemonController::startWindowEvents() {
    platform::Platform& platform = parts_->services.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = platform.runtime.mainQueue();
    parts_->startup->windowEvents = std::make_unique<WindowEventObserver>(
        [weak, &main](const WindowEventObserver::Event& event) {
            // Events are copied and passed on one main-queue turn later. From there
            // handleWindowEvent only schedules, posts or calls a hook, so a burst of events does
            // not run a refresh for each of them.
            main.async([weak, event] {
                if (auto controller = weak.lock()) controller->desktop().handleWindowEvent(event);
            });
        },
        platform.ax, platform.workspace, main, parts_->appServices->tabbedBrowsers);
    parts_->startup->windowEvents->start();
}

void OrvaneDaemonController::retileAtStart() {
    // The desktop may have changed while no daemon ran: every window is put where the model
    // wants it, the active display's by the retile and every other one (a window a previous
    // process left parked or shown) by one reconcile pass, under the cover, which goes once
    // all those moves have landed.
    auto endCover = coverWhileReshuffling(PreparingReason::startingUp);
    // The command runs with the cover already up. Its result is not checked, because the reconcile
    // pass has to follow even when the retile fails.
    handle(IPCRequest{makeUUID(), commands::RetileActiveDisplay{}});
    // The function that takes the cover away is moved into the reconcile and not called here:
    // handle() returning does not mean that the windows have landed.
    desktop().reconcileAtStart(std::move(endCover));
}

namespace {

/// The daemon's side of the Overview: the controller as the surface the daemon's commands
/// reload and toggle.
class OverviewControllerSurface final : public OverviewSurface {
  public:
    // Expects a controller that is not null, since none of the calls below checks for one.
    // startOverview passes the one it has just made.
    explicit OverviewControllerSurface(std::shared_ptr<OverviewController> controller)
        : controller_(std::move(controller)) {}
    bool isVisible() const override { return controller_->isVisible(); }
    void show(const OrvaneState& state) override { controller_->show(state); }
    void hide() override { controller_->hide(); }
    void reload(const OrvaneState& state, bool afterSwitch) override {
        controller_->reload(state, afterSwitch);
    }

  private:
    // Ownership is shared with the startup object, so the surface stays usable for whoever holds
    // it even if that object lets go of the controller.
    std::shared_ptr<OverviewController> controller_;
};

}  // namespace

// The Overview's objects, with the five callbacks that change the desktop, its freeze switch
// and the embedded palette of an empty workspace; the toggle, the status menu's and the
// gestures' reach it through `parts_->overview`.
void OrvaneDaemonController::startOverview() {
    platform::Platform& platform = parts_->services.platform;
    // The backdrop slots and shareable windows are dereferenced below, so both are required. After
    // an early return parts_->overview stays null and the Overview entries of menuServices are not
    // set here.
    if (!parts_->overlays || parts_->configuration.headless || !parts_->services.backdropSlots ||
        !parts_->services.shareableWindows)
        return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    OverviewController::Callbacks callbacks;
    callbacks.onFocusWindow = [weak](uint32_t window) {
        if (auto controller = weak.lock())
            controller->handle(IPCRequest{makeUUID(), commands::FocusWindow{window}});
    };
    // The same route as the four-finger router's workspace switch, so both ways of switching
    // refresh the window list and reload the Overview.
    callbacks.onSwitchWorkspace = [weak](const std::string& workspaceID) {
        if (auto controller = weak.lock()) controller->switchWorkspaceKeepingOverview(workspaceID);
    };
    callbacks.onNewWorkspace = [weak] {
        auto controller = weak.lock();
        if (!controller) return;
        // The new workspace is made before the state is copied for the reload; the other way round
        // the Overview would be redrawn without it.
        controller->createAndSwitchToNewWorkspace();
        if (controller->parts_->overview)
            controller->parts_->overview->reload(controller->lockedState(), false);
    };
    callbacks.onDrop = [weak](uint32_t window, const OverviewDrop& drop) {
        auto controller = weak.lock();
        if (!controller) return;
        // All commands of a drop are worked out from one copy of the state before the first of
        // them runs. They do not see each other's effects while being planned.
        controller->runOverviewDrop(drop.commands(window, controller->lockedState()));
    };
    callbacks.onMoveWindowToNewWorkspace = [weak](uint32_t window) {
        if (auto controller = weak.lock()) controller->moveWindowToNewWorkspace(window);
    };
    auto& shareable = *parts_->services.shareableWindows;
    // A trace supplied with the services is preferred, and the shared one is used otherwise.
    InputTrace& trace = parts_->services.trace ? *parts_->services.trace : InputTrace::shared();
    const platform::Pid self = platform.workspace.ownPid();
    parts_->startup->overviewController = OverviewController::make(
        OverviewController::Services{*parts_->overlays,
                                     platform.displays,
                                     {*parts_->captureService, platform.runtime, shareable,
                                      *parts_->services.backdropSlots, self, trace},
                                     {{*parts_->captureService, platform.runtime, shareable, self},
                                      platform.preferences,
                                      trace},
                                     platform.memoryPressure},
        std::move(callbacks));
    parts_->startup->overviewController->onToggleFreeze = [weak](const std::string& displayUUID,
                                                                 bool frozen) {
        auto controller = weak.lock();
        if (!controller) return;
        // The outcome is not checked. The reload reads the state afterwards, so it shows the
        // display as the model has it, also when the request was refused.
        controller->handle(IPCRequest{makeUUID(), commands::PinDisplay{displayUUID, frozen}});
        if (controller->parts_->overview)
            controller->parts_->overview->reload(controller->lockedState(), false);
    };
    // Key presses in the Overview go to the hot-key manager, whose answer is returned. Without a
    // manager the answer is false.
    parts_->startup->overviewController->onShortcutKey = [weak](const ui::KeyEvent& key) {
        auto controller = weak.lock();
        return controller && controller->parts_->hotkeys &&
               controller->parts_->hotkeys->handleKeyDown(key.keyCode, key.modifiers);
    };
    // Without a palette link the factory stays unset. The factory holds the link weakly, so the
    // Overview does not keep the palette's side alive.
    if (parts_->paletteLink) {
        std::weak_ptr<PaletteDaemonLink> link = parts_->paletteLink;
        parts_->startup->overviewController->makeEmptyWorkspacePalette =
            [link](const std::string& name) -> std::shared_ptr<EmbeddedPalette> {
            auto daemon = link.lock();
            // Whoever calls the factory must expect null, which is what it gives once the link has
            // gone.
            if (!daemon) return nullptr;
            return std::make_shared<EmbeddedPalette>(
                EmbeddedPalette::Content::openHere, *daemon, daemon->environment(),
                "Open an app on " + name + "\u2026", OmniboxStyle::palette());
        };
    }
    // Set once the callbacks above are in place. Closures made earlier, such as the router's, look
    // this field up on each call and so start to work from here on.
    parts_->overview =
        std::make_shared<OverviewControllerSurface>(parts_->startup->overviewController);

    // The menu bar step comes later in the list, so these three entries are filled in by the time
    // it runs.
    parts_->menuServices.toggleOverview = [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->parts_->overview) return;
        // Copied under the model lock, which no Overview call holds.
        const OrvaneState state = controller->lockedState();
        // Visibility is asked at the moment of the toggle and no flag is kept, so menu and
        // gestures cannot disagree about it. The state copied above goes unused when this hides
        // the Overview.
        if (controller->parts_->overview->isVisible())
            controller->parts_->overview->hide();
        else
            controller->parts_->overview->show(state);
    };
    parts_->menuServices.overviewIsVisible = [weak] {
        auto controller = weak.lock();
        return controller && controller->parts_->overview &&
               controller->parts_->overview->isVisible();
    };
    parts_->menuServices.hideOverview = [weak] {
        auto controller = weak.lock();
        if (controller && controller->parts_->overview) controller->parts_->overview->hide();
    };
}

// Used by the Overview's own callback and by the four-finger router. The Overview stays as it was,
// open or hidden, and is only reloaded.
void OrvaneDaemonController::switchWorkspaceKeepingOverview(const std::string& workspaceID) {
    // The order matters: switch, then invalidate, then reload. If the list were dropped before the
    // switch, a picture request in between could fill it again with the windows of the old
    // workspace.
    handle(IPCRequest{makeUUID(), commands::SwitchWorkspace{workspaceID}});
    // The next picture request lists the windows as they are after the switch.
    if (parts_->services.shareableWindows) parts_->services.shareableWindows->invalidate();
    // True marks this as a reload after a switch, where the other reloads pass false. The state is
    // copied afresh, so it includes what the command did; if the switch failed, the reload shows
    // the unchanged state.
    if (parts_->overview) parts_->overview->reload(lockedState(), true);
}

}  // namespace orvane
