#include "AppServices.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Interface/InterfaceStartup.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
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
    if (!tabBars_) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    tabBars_->onNewTab = [weak](uint32_t windowID) {
        auto controller = weak.lock();
        if (controller && controller->palette_) controller->palette_->showNewTab(windowID);
    };
}

void OrvaneDaemonController::startSwipe() {
    if (!overlays_ || configuration_.headless) return;
    platform::Platform& platform = services_.platform;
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
        return swipeTarget(controller->publishedState(), direction);
    };
    callbacks.performSwitch = [weak](const std::string& workspaceID) {
        if (auto controller = weak.lock())
            controller->handle(IPCRequest{makeUUID(), commands::SwitchWorkspace{workspaceID}});
    };
    callbacks.isSettled = [weak, &main](std::function<void(bool)> done) {
        auto controller = weak.lock();
        if (!controller) return done(true);
        // A controller that went away meanwhile holds nothing back either.
        controller->isLayoutSettled([&main, weak, done = std::move(done)](bool settled) {
            main.async([done, settled = settled || weak.expired()] { done(settled); });
        });
    };
    callbacks.displaysShowingFullScreen = [appServices = appServices_] {
        return appServices->windowSpaces.displaysShowingFullScreen();
    };
    swipeController_ = InteractiveSwipeController::create(
        {overlays_->context(platform.displays), *captureService_, platform.screenCapture,
         InputTrace::shared(), &platform.workspace},
        std::move(callbacks));
    swipeController_->onFingersLifted = [weak] {
        if (auto controller = weak.lock(); controller && controller->services_.chrome)
            controller->services_.chrome->present(std::nullopt);
    };
    swipeController_->previewSpecs = [weak] {
        auto controller = weak.lock();
        return WorkspacePreviewPlan::specs(controller ? controller->lockedState() : OrvaneState{});
    };
    swipeController_->warmUp();
    FourFingerRouter::Services routes{
        main,
        InputTrace::shared(),
        [weak] {
            auto controller = weak.lock();
            if (!controller) return false;
            auto owns = controller->systemGestures_->ownsSwipes();
            return owns && *owns;
        },
        swipeController_,
        [weak] {
            if (auto controller = weak.lock()) controller->fourFingerTapped();
        },
        [weak] {
            auto controller = weak.lock();
            return controller && controller->overview_ && controller->overview_->isVisible();
        },
        [weak] {
            if (auto controller = weak.lock()) controller->toggleOverview();
        },
        [weak] {
            auto controller = weak.lock();
            if (controller && controller->overview_) controller->overview_->hide();
        },
        [weak](const std::string& workspaceID) {
            if (auto controller = weak.lock())
                controller->switchWorkspaceKeepingOverview(workspaceID);
        }};
    routes.beginPaging = [weak](bool towardsLeft) {
        auto controller = weak.lock();
        if (controller && controller->startup_->overviewController)
            controller->startup_->overviewController->beginPaging(towardsLeft,
                                                                  controller->publishedState());
    };
    routes.followPaging = [weak](float travel) {
        auto controller = weak.lock();
        if (controller && controller->startup_->overviewController)
            controller->startup_->overviewController->followPaging(travel);
    };
    routes.endPaging = [weak](float travel, float velocity) {
        auto controller = weak.lock();
        if (controller && controller->startup_->overviewController)
            controller->startup_->overviewController->endPaging(travel, velocity);
    };
    routes.prefetchWindows = [weak] {
        auto controller = weak.lock();
        if (controller && controller->services_.shareableWindows)
            controller->services_.shareableWindows->prefetch();
    };
    fourFingerRouter_ = std::make_shared<FourFingerRouter>(std::move(routes), systemOwnsGesture_);
    std::weak_ptr<InteractiveSwipeController> swipe = swipeController_;
    // Live syncs and reconcile passes read it on other threads. A front end connected in
    // its place before the main loop turned stays.
    DesktopHooks hooks;
    hooks.swipeCoverIsUp = [swipe] {
        auto controller = swipe.lock();
        return controller && controller->coverIsUp.load();
    };
    desktop_->offer(std::move(hooks));
}

void OrvaneDaemonController::startMultitouch() {
    platform::Platform& platform = services_.platform;
    if (!platform.touchDevices) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = platform.runtime.mainQueue();
    startup_->multitouch = MultitouchGestureMonitor::create(
        {platform.touchDevices, platform.workspace, main, platform.runtime.clock(), platform.ui,
         InputTrace::shared()},
        [weak, &main](const FourFingerEvent& event) {
            main.async([weak, event] {
                if (auto controller = weak.lock()) controller->handleFourFingerEvent(event);
            });
        });
    startup_->multitouch->startMonitoring();
}

void OrvaneDaemonController::startInputGuard() {
    platform::Platform& platform = services_.platform;
    // Over a monitor that can never see a hand the guard would only send every press through
    // the tap's thread.
    if (!startup_->multitouch || !startup_->multitouch->hasFramework() || !platform.eventTaps)
        return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    startup_->inputGuard = std::make_unique<FourFingerInputGuard>(
        FourFingerInputGuard::Services{
            *platform.eventTaps, platform.runtime.clock(), platform.ui, InputTrace::shared(),
            [weak](std::function<void()> invalidate) -> std::uint64_t {
                auto controller = weak.lock();
                if (!controller) return 0;
                return controller->managementAccess_.registerPort(std::move(invalidate));
            }},
        startup_->multitouch);
    startup_->inputGuard->start();
}

void OrvaneDaemonController::handleFourFingerEvent(const FourFingerEvent& event) {
    if (fourFingerRouter_) fourFingerRouter_->handle(event);
}

// Settles what the previous run left of the gesture takeover, after the input guard.
void OrvaneDaemonController::startSystemGestures() {
    systemGestures_->start();
}

void OrvaneDaemonController::startTabBars() {
    if (!overlays_) return;
    platform::Platform& platform = services_.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // Selecting goes through the whole handler one main-queue turn later, once the click
    // has been handled; drops go straight to the model-locked path; closing goes through
    // the whole handler.
    auto inModel = [port = requests()](OrvaneCommand command) {
        port.send(std::move(command), RequestLane::model);
    };
    Scheduler& main = platform.runtime.mainQueue();
    startup_->transients = std::make_unique<TransientOverlays>(main);
    if (platform.monitors) startup_->transients->start(*platform.monitors);
    tabBars_ = TabBarOverlayManager::create(
        *overlays_,
        [weak, &main](const std::string& paneID, int64_t index) {
            main.async([weak, paneID, index] {
                if (auto controller = weak.lock()) controller->selectTab(paneID, index);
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
        startup_->transients.get());
}

void OrvaneDaemonController::startAwayPlaceholders() {
    if (!overlays_) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    startup_->awayPlaceholders = AwayPlaceholderManager::create(*overlays_);
    startup_->awayPlaceholders->onRestore = [weak](const AwayPlaceholder& placeholder) {
        if (auto controller = weak.lock()) controller->restoreFromPlaceholder(placeholder);
    };
}

void OrvaneDaemonController::restoreFromPlaceholder(const AwayPlaceholder& placeholder) {
    if (placeholder.reason == AwayPlaceholder::Reason::fullScreen) {
        // Straight to the window: no model, no cover and no model lock.
        axQueue_->async([windowSystem = services_.windowSystem, placeholder] {
            windowSystem->focus(placeholder.windowID);
        });
        return;
    }
    handle(IPCRequest{makeUUID(), commands::RestoreMinimized{placeholder.windowID}});
}

void OrvaneDaemonController::runOverviewDrop(const std::vector<OrvaneCommand>& commands) {
    for (const auto& command : commands) {
        if (!handle(IPCRequest{makeUUID(), command}).ok) break;
    }
    // Reloaded either way, so the Overview shows what the commands that ran did.
    if (overview_) overview_->reload(lockedState(), false);
}

void OrvaneDaemonController::startBuriedWindowGuard() {
    platform::Platform& platform = services_.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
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
    // The effect execution reads the guard on other threads. A front end connected in its
    // place before the main loop turned stays.
    {
        std::lock_guard guard(buriedWindowsLock_);
        buriedWindows_ = buriedWindows;
    }
    std::weak_ptr<BuriedWindowGuard> guardRef = buriedWindows;
    DesktopHooks hooks;
    hooks.appActivated = [guardRef](platform::Pid pid) {
        if (auto buried = guardRef.lock()) buried->appActivated(pid);
    };
    hooks.recentlyRaisedPopUp = [guardRef](platform::Pid pid) {
        auto buried = guardRef.lock();
        return buried && buried->recentlyRaised(pid);
    };
    desktop_->offer(std::move(hooks));
}

void OrvaneDaemonController::startDragSnap() {
    if (!interfaceHasInput()) return;
    platform::Platform& platform = services_.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    auto appServices = appServices_;
    auto windowSystem = services_.windowSystem;
    startup_->dragSnap = std::make_unique<DragSnapController>(
        DragSnapController::Services{
            overlays_->context(platform.displays), *platform.monitors, *platform.pointer,
            *platform.cursors, *startup_->transients,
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
            if (auto controller = weak.lock()) controller->handle(IPCRequest{makeUUID(), command});
        });
    startup_->dragSnap->start();
}

void OrvaneDaemonController::startEdgeGuards() {
    if (!interfaceHasInput()) return;
    startup_->edgeGuards = std::make_unique<WindowEdgeGuards>(
        overlays_->context(services_.platform.displays), *services_.platform.cursors);
}

void OrvaneDaemonController::startCentredDragLock() {
    platform::Platform& platform = services_.platform;
    if (!interfaceHasInput() || !platform.eventTaps) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    startup_->centredDragLock = std::make_unique<CentredDragLock>(
        CentredDragLock::Services{
            platform.ax, *platform.eventTaps,
            [appServices = appServices_](std::uint32_t option, platform::WindowNumber relativeTo) {
                return appServices->windowList.windowInfo(option, relativeTo);
            },
            platform.workspace.ownPid(),
            [weak](std::function<void()> invalidate) -> std::uint64_t {
                auto controller = weak.lock();
                if (!controller) return 0;
                return controller->managementAccess_.registerPort(std::move(invalidate));
            },
            [weak](std::uint64_t id) {
                if (auto controller = weak.lock()) controller->managementAccess_.unregisterPort(id);
            }},
        [weak] {
            auto controller = weak.lock();
            return controller ? controller->publishedState() : OrvaneState{};
        });
    startup_->centredDragLock->start();
}

// The background cursor, then the own-window list that the zoom-button interceptor's hit
// test reads.
void OrvaneDaemonController::startBackgroundCursor() {
    BackgroundCursor::enable(services_.platform.windowServer);
    appServices_->ownWindows().start();
}

void OrvaneDaemonController::startZoomButtonInterceptor() {
    platform::Platform& platform = services_.platform;
    if (!platform.eventTaps) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    startup_->hitTest = std::make_unique<ForeignHitTest>(
        platform.ax, appServices_->ownWindows(),
        [appServices = appServices_](std::uint32_t option, platform::WindowNumber relativeTo)
            -> std::optional<platform::PlistArray> {
            return appServices->windowList.windowInfo(option, relativeTo);
        },
        platform.workspace.ownPid());
    startup_->greenButton = std::make_unique<GreenButtonInterceptor>(
        GreenButtonInterceptor::Services{
            platform.ax, *platform.eventTaps, *startup_->hitTest, platform.runtime.mainQueue(),
            [weak](std::function<void()> invalidate) -> std::uint64_t {
                auto controller = weak.lock();
                return controller
                           ? controller->managementAccess_.registerPort(std::move(invalidate))
                           : 0;
            }},
        // The published copy: the tap holds every left click of the session, which must not
        // wait behind model work.
        [weak] {
            auto controller = weak.lock();
            return controller ? controller->publishedState() : OrvaneState{};
        },
        [port = requests()](const std::string& displayUUID, const std::string& paneID) {
            port.send(commands::ToggleZoomPane{displayUUID, paneID}, RequestLane::model);
        });
    startup_->greenButton->start();
}

void OrvaneDaemonController::stopZoomButtonInterceptor() {
    if (startup_->greenButton) startup_->greenButton->stop();
}

void OrvaneDaemonController::startChromePass() {
    if (!overlays_) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    if (!services_.chrome) {
        auto presenter =
            std::make_shared<OverlayPresenter>(*overlays_, tabBars_, startup_->awayPlaceholders);
        presenter->fullScreenDisplays = [appServices = appServices_] {
            return appServices->windowSpaces.displaysShowingFullScreen();
        };
        if (startup_->dragSnap)
            presenter->renderDividers = [drag = startup_->dragSnap.get()](
                                            const OrvaneState& state,
                                            const std::set<std::string>& excluded) {
                drag->renderDividers(state, excluded);
            };
        if (centerStage_) {
            presenter->updateCenterStage =
                [stage = centerStage_.get(), lock = startup_->centredDragLock.get()](
                    const OrvaneState& state, TabBarOverlayManager* tabBars) {
                    stage->update(state, tabBars);
                    if (lock) lock->setStaged(!stage->staged().empty());
                };
            if (centerHandles_)
                presenter->updateCenterResizeHandles = [stage = centerStage_.get(),
                                                        handles = centerHandles_.get()] {
                    handles->update(stage->staged());
                };
            presenter->updateStageWatch = [weak] {
                if (auto controller = weak.lock()) controller->updateStageWatch();
            };
        }
        if (swipeController_) {
            std::weak_ptr<InteractiveSwipeController> swipe = swipeController_;
            presenter->swipeHoldsScreen = [swipe] {
                auto controller = swipe.lock();
                return controller && !controller->stages.empty() && !controller->finishing;
            };
            presenter->swipeHasStage = [swipe] {
                auto controller = swipe.lock();
                return controller && !controller->stages.empty();
            };
        }
        if (startup_->edgeGuards)
            presenter->renderEdgeGuards = [guards = startup_->edgeGuards.get()](
                                              const OrvaneState& state,
                                              const std::set<std::string>& excluded) {
                guards->render(state, excluded);
            };
        // The effect execution reads the pass under the model lock on any thread.
        std::lock_guard guard(model_->lock());
        services_.chrome = presenter;
    }
    services_.chrome->present(OverlayFrame::make(lockedState()));
}

void OrvaneDaemonController::engageNativeTilingGuard() {
    NativeTilingGuard::engage(services_.platform.preferences);
}

void OrvaneDaemonController::startWindowEvents() {
    platform::Platform& platform = services_.platform;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = platform.runtime.mainQueue();
    startup_->windowEvents = std::make_unique<WindowEventObserver>(
        [weak, &main](const WindowEventObserver::Event& event) {
            main.async([weak, event] {
                if (auto controller = weak.lock()) controller->handleWindowEvent(event);
            });
        },
        platform.ax, platform.workspace, main, appServices_->tabbedBrowsers);
    startup_->windowEvents->start();
}

void OrvaneDaemonController::retileAtStart() {
    // The desktop may have changed while no daemon ran: every window is put where the model
    // wants it, the active display's by the retile and every other one (a window a previous
    // process left parked or shown) by one reconcile pass, under the cover, which goes once
    // all those moves have landed.
    auto endCover = coverWhileReshuffling(PreparingReason::startingUp);
    handle(IPCRequest{makeUUID(), commands::RetileActiveDisplay{}});
    reconcileAtStart(std::move(endCover));
}

namespace {

/// The daemon's side of the Overview: the controller as the surface the daemon's commands
/// reload and toggle.
class OverviewControllerSurface final : public OverviewSurface {
  public:
    explicit OverviewControllerSurface(std::shared_ptr<OverviewController> controller)
        : controller_(std::move(controller)) {}
    bool isVisible() const override { return controller_->isVisible(); }
    void show(const OrvaneState& state) override { controller_->show(state); }
    void hide() override { controller_->hide(); }
    void reload(const OrvaneState& state, bool afterSwitch) override {
        controller_->reload(state, afterSwitch);
    }

  private:
    std::shared_ptr<OverviewController> controller_;
};

}  // namespace

// The Overview's objects, with the five callbacks that change the desktop, its freeze switch
// and the embedded palette of an empty workspace; the toggle, the status menu's and the
// gestures' reach it through `overview_`.
void OrvaneDaemonController::startOverview() {
    platform::Platform& platform = services_.platform;
    if (!overlays_ || configuration_.headless || !services_.backdropSlots ||
        !services_.shareableWindows)
        return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    OverviewController::Callbacks callbacks;
    callbacks.onFocusWindow = [weak](uint32_t window) {
        if (auto controller = weak.lock())
            controller->handle(IPCRequest{makeUUID(), commands::FocusWindow{window}});
    };
    callbacks.onSwitchWorkspace = [weak](const std::string& workspaceID) {
        if (auto controller = weak.lock()) controller->switchWorkspaceKeepingOverview(workspaceID);
    };
    callbacks.onNewWorkspace = [weak] {
        auto controller = weak.lock();
        if (!controller) return;
        controller->createAndSwitchToNewWorkspace();
        if (controller->overview_) controller->overview_->reload(controller->lockedState(), false);
    };
    callbacks.onDrop = [weak](uint32_t window, const OverviewDrop& drop) {
        auto controller = weak.lock();
        if (!controller) return;
        controller->runOverviewDrop(drop.commands(window, controller->lockedState()));
    };
    callbacks.onMoveWindowToNewWorkspace = [weak](uint32_t window) {
        if (auto controller = weak.lock()) controller->moveWindowToNewWorkspace(window);
    };
    auto& shareable = *services_.shareableWindows;
    InputTrace& trace = services_.trace ? *services_.trace : InputTrace::shared();
    const platform::Pid self = platform.workspace.ownPid();
    startup_->overviewController = OverviewController::make(
        OverviewController::Services{
            *overlays_,
            platform.displays,
            {*captureService_, platform.runtime, shareable, *services_.backdropSlots, self, trace},
            {{*captureService_, platform.runtime, shareable, self}, platform.preferences, trace},
            platform.memoryPressure},
        std::move(callbacks));
    startup_->overviewController->onToggleFreeze = [weak](const std::string& displayUUID,
                                                          bool frozen) {
        auto controller = weak.lock();
        if (!controller) return;
        controller->handle(IPCRequest{makeUUID(), commands::PinDisplay{displayUUID, frozen}});
        if (controller->overview_) controller->overview_->reload(controller->lockedState(), false);
    };
    startup_->overviewController->onShortcutKey = [weak](const ui::KeyEvent& key) {
        auto controller = weak.lock();
        return controller && controller->hotkeys_ &&
               controller->hotkeys_->handleKeyDown(key.keyCode, key.modifiers);
    };
    if (paletteLink_) {
        std::weak_ptr<PaletteDaemonLink> link = paletteLink_;
        startup_->overviewController->makeEmptyWorkspacePalette =
            [link](const std::string& name) -> std::shared_ptr<EmbeddedPalette> {
            auto daemon = link.lock();
            if (!daemon) return nullptr;
            return std::make_shared<EmbeddedPalette>(
                EmbeddedPalette::Content::openHere, *daemon, daemon->environment(),
                "Open an app on " + name + "\u2026", OmniboxStyle::palette());
        };
    }
    overview_ = std::make_shared<OverviewControllerSurface>(startup_->overviewController);

    menuServices_.toggleOverview = [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->overview_) return;
        // Copied under the model lock, which no Overview call holds.
        const OrvaneState state = controller->lockedState();
        if (controller->overview_->isVisible())
            controller->overview_->hide();
        else
            controller->overview_->show(state);
    };
    menuServices_.overviewIsVisible = [weak] {
        auto controller = weak.lock();
        return controller && controller->overview_ && controller->overview_->isVisible();
    };
    menuServices_.hideOverview = [weak] {
        auto controller = weak.lock();
        if (controller && controller->overview_) controller->overview_->hide();
    };
}

void OrvaneDaemonController::switchWorkspaceKeepingOverview(const std::string& workspaceID) {
    handle(IPCRequest{makeUUID(), commands::SwitchWorkspace{workspaceID}});
    // The next picture request lists the windows as they are after the switch.
    if (services_.shareableWindows) services_.shareableWindows->invalidate();
    if (overview_) overview_->reload(lockedState(), true);
}

}  // namespace orvane
