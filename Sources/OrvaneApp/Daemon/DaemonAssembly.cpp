#include "Daemon/DaemonAssembly.h"

#include <chrono>
#include <cmath>

#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/LaneWindowMoveQueue.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Diagnostics/InputTrace.h"
#include "Dragging/DragSnapController.h"
#include "Overlays/PreparingCover.h"
#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"
#include "WindowList.h"
#include "Windows/ParkedWindowRecovery.h"
#include "Windows/WindowMover.h"

namespace orvane {

namespace {

DaemonServices noServices(platform::Platform& platform) {
    return DaemonServices{platform, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr,  {},      {},      {},      nullptr};
}

}  // namespace

DaemonAssembly::DaemonAssembly(platform::Platform& platform, Options options)
    : platform(platform), services(noServices(platform)) {
    appServices = std::make_shared<AppServices>(platform);
    backdropSlots = std::make_shared<BackdropSlots>();
    if (platform.capture)
        shareableWindows = std::make_shared<ShareableWindows>(*platform.capture, platform.runtime);
    windowSystem = std::make_shared<AXWindowSystem>(platform, *appServices);
    displayProvider =
        std::make_shared<PlatformDisplayProvider>(platform.displays, platform.preferences);
    windowListRows_ = [appServices = appServices] {
        return appServices->windowList.windowInfo(
            platform::WindowList::optionExcludeDesktopElements, 0);
    };
    corner = std::make_shared<CornerParkingStrategy>(*windowSystem, *displayProvider,
                                                     windowListRows_, platform.runtime);
    parking = std::make_shared<StoppableCornerParking>(corner);
    mover = std::make_shared<LaneWindowMoveQueue>(
        std::make_unique<WindowMover>(
            *windowSystem, *parking,
            [windowSystem = windowSystem](int32_t pid, const std::function<void()>& body) {
                windowSystem->inLane(pid, body);
            },
            platform.runtime, windowListRows_, platform.workspace, InputTrace::shared()),
        std::vector<std::shared_ptr<const void>>{appServices, windowSystem, displayProvider,
                                                 parking});

    services.windowSystem = windowSystem;
    services.displayProvider = displayProvider;
    services.parking = parking;
    services.mover = mover;
    services.writeOutput = std::move(options.writeOutput);
    services.writeError = std::move(options.writeError);
    services.appServices = appServices;
    services.backdropSlots = backdropSlots;
    services.shareableWindows = shareableWindows;
    services.listWindows = [appServices = appServices] {
        return appServices->windowList.windows();
    };
    services.fullScreenShowing = [appServices = appServices] {
        return !appServices->windowSpaces.displaysShowingFullScreen().empty();
    };
    // Our own panels, on a backend with windows of its own (the sim and X11); the window
    // host outlives the controller, whose panels it holds. The preparing cover is one of
    // them, ready before the first reshuffle.
    if (platform.windows && platform.pointer && !options.headless) {
        overlays = std::make_shared<OverlayServices>(
            *platform.windows, *platform.pointer, platform.runtime,
            options.textSystem ? options.textSystem() : ui::makePangoTextSystem(),
            [&displays = platform.displays] {
                return displays.bounds(displays.mainDisplay()).height;
            });
        // The tab bars' context menus, drawn by the toolkit in panels of our own.
        menus = std::make_unique<ui::PopupMenuHost>(*platform.windows, platform.runtime,
                                                    *overlays->text, overlays->theme,
                                                    platform.monitors, &platform.displays);
        overlays->menus = menus.get();
        // The desktop's reduce motion, as it is now and as it changes while we run.
        if (platform.motion) {
            overlays->theme.setReduceMotion(platform.motion->reduceMotion());
            motionChanges_ = platform.motion->observe(
                [weak = std::weak_ptr<OverlayServices>(overlays)](bool reduceMotion) {
                    if (auto live = weak.lock()) live->theme.setReduceMotion(reduceMotion);
                });
        }
        services.cover = std::make_shared<PreparingCover>(
            overlays->context(platform.displays),
            [](const std::string& line) { InputTrace::shared().log([&] { return line; }); });
    }
}

DesktopHooks DaemonAssembly::hooks() const {
    DesktopHooks hooks;
    hooks.focusedWindowID = [windowSystem = windowSystem](platform::Pid pid) {
        return windowSystem->focusedWindowID(pid);
    };
    hooks.windowListRows = windowListRows_;
    if (platform::Pointer* pointer = platform.pointer)
        hooks.pressedMouseButtons = [pointer] { return pointer->pressedButtons(); };
    hooks.lastMouseUpAt = []() -> std::optional<std::chrono::steady_clock::time_point> {
        const double seconds = DragSnapController::lastMouseUpAt();
        if (!std::isfinite(seconds)) return std::nullopt;
        return std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(seconds)));
    };
    return hooks;
}

std::shared_ptr<OrvaneDaemonController> DaemonAssembly::start(
    DaemonConfiguration configuration, std::shared_ptr<CheckpointStore> store,
    OrvaneState initialState) {
    // Tracing is decided once, at start: a marker made later changes nothing in this run.
    (void)InputTrace::shared().isOn();
    // The window system's two callbacks reach the controller, held weakly, from the first
    // live snapshot on, as do the hooks: what parking or a pane tracks is looked for off screen too
    // (a minimised tile stays a tile), and every frame read back after a placement tells the model
    // the window's size limits.
    services.beforeFirstSnapshot =
        [windowSystem = windowSystem, weakCorner = std::weak_ptr(corner),
         hooks = hooks()](const std::weak_ptr<OrvaneDaemonController>& weak) {
            windowSystem->parkedWindowIDsProvider = [weakCorner, weak] {
                std::set<std::uint32_t> tracked;
                if (auto parked = weakCorner.lock()) tracked = parked->allParkedWindowIDs();
                if (auto controller = weak.lock())
                    tracked.merge(controller->desktop().allPaneTrackedWindowIDs());
                return tracked;
            };
            windowSystem->onPlacementObserved = [weak](std::uint32_t window, const Rect& requested,
                                                       const Rect& observed) {
                auto controller = weak.lock();
                if (!controller) return;
                controller->modelQueue().async([weak, window, requested, observed] {
                    auto still = weak.lock();
                    if (!still) return;
                    const commands::ObserveWindowSize report{window, requested, observed};
                    // A report that teaches a settled model nothing is answered with the
                    // model as it is, an answer nobody reads here: it is not asked.
                    if (still->model().transaction([&](ModelStore& model) {
                            return model.settled() &&
                                   StateReducer::learnsNothing(model.state(), report);
                        }))
                        return;
                    still->handle(IPCRequest{makeUUID(), report});
                });
            };
            // The first snapshot and the start-up pass already read the window list through
            // the program's service.
            if (auto controller = weak.lock()) controller->desktop().connect(hooks);
        };

    // Before anything moves: the windows an earlier run left parked are this run's.
    ParkedWindowRecovery::recover(initialState, *windowSystem, *displayProvider, windowListRows_,
                                  *corner);
    auto controller = OrvaneDaemonController::start(services, std::move(configuration),
                                                    std::move(store), std::move(initialState));
    if (overlays) controller->useOverlays(overlays);
    return controller;
}

}  // namespace orvane
