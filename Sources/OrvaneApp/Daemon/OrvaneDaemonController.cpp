#include "Daemon/OrvaneDaemonController.h"

#include "AppServices.h"
#include "Daemon/AccessMonitor.h"
#include "Daemon/Arrange/ArrangeRequests.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/Effects/EffectExecutor.h"
#include "Daemon/Interface/InterfaceStartup.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Daemon/StageControl/StageControl.h"
#include "Daemon/TabActions/TabActions.h"
#include "Daemon/WindowMoveQueue.h"
#include "Diagnostics/InputTrace.h"
#include "Dragging/DragSnapController.h"
#include "Dragging/WindowEdgeGuards.h"
#include "Gestures/FourFingerInputGuard.h"
#include "Overlays/OpeningIndicator.h"
#include "Overlays/TransientOverlays.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/CheckpointWriter.h"
#include "Persistence/LayoutAutosave.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Reconcile/FocusTransitionGuard.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "Shortcuts/ForeignHitTest.h"
#include "Shortcuts/GreenButtonInterceptor.h"
#include "Shortcuts/HotkeyManager.h"
#include "Socket/UnixSocketServer.h"
#include "Stage/CenterResizeHandles.h"
#include "Stage/CenterStage.h"
#include "Stage/CentredDragLock.h"
#include "StatusMenu/StatusMenuController.h"
#include "Voice/VoiceDesk.h"
#include "Voice/VoiceExecutor.h"
#include "Windows/OrderWatch.h"
#include "Windows/WindowEventObserver.h"
#include "Windows/WindowOpener.h"
#include "Windows/WindowParkingStrategy.h"

#include <cstdio>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/Requests/RequestTable.h"
#include "Protocol/OrvanePaths.h"
#include "Reducer/StateReducer.h"
#include "ScreenCaptureService.h"
#include "Voice/VoiceController.h"
#include "WindowList.h"
#include "Windows/NativeTilingGuard.h"

namespace orvane {

namespace {

void writeTo(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

OrvaneDaemonController::OrvaneDaemonController(Token, DaemonServices services,
                                               DaemonConfiguration configuration,
                                               std::shared_ptr<CheckpointStore> store,
                                               OrvaneState initialState)
    : services_(std::move(services)),
      configuration_(std::move(configuration)),
      store_(std::move(store)) {
    if (!services_.writeOutput)
        services_.writeOutput = [](std::string_view text) { writeTo(stdout, text); };
    if (!services_.writeError)
        services_.writeError = [](std::string_view text) { writeTo(stderr, text); };
    auto& runtime = services_.platform.runtime;
    appServices_ = services_.appServices ? services_.appServices
                                         : std::make_shared<AppServices>(services_.platform);
    opener_ = std::make_unique<WindowOpener>(services_.platform, [services = appServices_] {
        return services->windowList.windowInfo(platform::WindowList::optionExcludeDesktopElements,
                                               0);
    });
    if (services_.platform.capture) {
        // The backend's service outlives the controller: shared without owning it.
        captureService_ = std::shared_ptr<platform::CaptureService>(
            services_.platform.capture, [](platform::CaptureService*) {});
    } else {
        captureService_ = std::make_shared<platform::ScreenCaptureService>(
            services_.platform.screenCapture, runtime.clock());
    }
    axQueue_ = runtime.serialQueue("com.kelvora.orvane.ax", QualityOfService::userInteractive);
    modelQueue_ = runtime.serialQueue("com.kelvora.orvane.model", QualityOfService::userInitiated);
    focusGuard_ = std::make_unique<FocusTransitionGuard>(runtime.clock());
    startup_ = std::make_unique<InterfaceStartup>();

    layoutHistory_ = std::make_unique<LayoutHistory>(configuration_.dataDir);
    auto checkpoints = CheckpointWriter::create(
        store_, 0.3, runtime.serialQueue(CheckpointWriter::queueLabel, QualityOfService::utility));
    savedStore_ = std::make_shared<SavedWorkspaceStore>(configuration_.dataDir);
    auto autosave = LayoutAutosave::create(
        savedStore_, 1.0,
        runtime.serialQueue(LayoutAutosave::queueLabel, QualityOfService::utility),
        runtime.clock());
    if (!configuration_.resuming) autosave->rotateSession();
    model_ = std::make_unique<ModelStore>(
        ModelStore::Services{services_.platform.preferences, std::move(autosave),
                             std::move(checkpoints)},
        std::move(initialState));
    model_->runEffectsWith([this](const std::vector<SideEffect>& effects,
                                  const std::optional<WorkspaceLanding>& landing) {
        return execute(effects, landing);
    });

    // Asked before any interface exists, headless too; a store that cannot answer leaves the
    // swipes to the system.
    platform::Platform& platform = services_.platform;
    systemGestures_ = std::make_unique<SystemGestureSettings>(SystemGestureSettings::Services{
        platform.preferences,
        platform.gestureDomains ? *platform.gestureDomains
                                : platform::GestureDomains::withoutSystemGestures(),
        platform.processes, runtime, platform.ui});
    auto ownsSwipes = systemGestures_->ownsSwipes();
    systemOwnsGesture_ = !ownsSwipes || !*ownsSwipes;
}

OrvaneDaemonController::~OrvaneDaemonController() {
    if (socketServer_) socketServer_->stop();
}

std::shared_ptr<OrvaneDaemonController> OrvaneDaemonController::start(
    DaemonServices services, DaemonConfiguration configuration,
    std::shared_ptr<CheckpointStore> store, OrvaneState initialState) {
    auto controller = std::make_shared<OrvaneDaemonController>(
        Token{}, std::move(services), std::move(configuration), std::move(store),
        std::move(initialState));
    controller->effects_ = std::make_unique<EffectExecutor>(controller->effectSinks());
    controller->desktop_ = controller->makeDesktop();
    controller->statusMenu_ = controller->makeStatusMenu();
    controller->tabActions_ = controller->makeTabActions();
    controller->settings_ = controller->makeSettingsBridge();
    controller->arrange_ = controller->makeArrangeRequests();
    controller->stage_ = controller->makeStageControl();
    if (auto wire = controller->services_.beforeFirstSnapshot) wire(controller);
    controller->voiceExecutor_ = std::make_shared<VoiceExecutor>(
        controller->voiceDesk(),
        VoiceExecutor::Services{
            controller->services_.platform.runtime, controller->services_.languageModel,
            controller->configuration_.systemVersion, controller->appServices_->installedApps,
            controller->services_.trace ? *controller->services_.trace : InputTrace::shared(),
            controller->configuration_.headless});
    controller->diagnostics_ = controller->makeDiagnostics();
    // The parts register their own routes, so the table is made once they all exist.
    controller->routes_ = std::make_unique<RequestTable>();
    routeRequests(*controller->routes_, controller.get());
    if (controller->configuration_.resuming) {
        // A resumed process starts inside the display guard: a focus change in its first
        // seconds must not switch workspaces under the user.
        controller->desktop_->displaysJustChanged();
    }
    controller->refreshLiveSnapshot();
    // With its interface the pass runs under the start-up cover, just after the first retile.
    if (controller->configuration_.headless) controller->reconcileAtStart();
    controller->desktop_->setupDisplayCallback();
    controller->startServing();
    if (!controller->configuration_.headless) controller->startInterface();
    return controller;
}

void OrvaneDaemonController::startServing() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    socketServer_ = std::make_unique<UnixSocketServer>(
        configuration_.socketPath,
        [weak](const IPCRequest& request) { return handle(weak, request); });
    auto started = socketServer_->start();
    if (!started.ok()) {
        socketServer_.reset();
        services_.writeError("ORVANE_ERROR " + UnixSocketServer::describe(started.error()) + "\n");
        services_.platform.processes.exit(1);
    }
    std::string parkingName = services_.parking ? services_.parking->name() : "none";
    services_.writeOutput("ORVANE_READY socket=" + configuration_.socketPath +
                          " parking=" + parkingName +
                          " displays=" + std::to_string(lockedState().displays.size()) + "\n");
}

bool OrvaneDaemonController::hasShutDown() const {
    return hasShutDown_.load();
}

void OrvaneDaemonController::shutdown() {
    if (hasShutDown_.exchange(true)) return;
    // From here no live sync, reconcile pass or display settle starts; pending ones find
    // the flag and do nothing.
    desktop_->stopWatchingDisplays();
    if (accessMonitor_) accessMonitor_->stop();
    if (!configuration_.headless) {
        restoreGesturePreferences();
        NativeTilingGuard::release(services_.platform.preferences);
    }
    // The interface's watchers go first: nothing they hear may reach a controller that is
    // shutting down.
    if (startup_->windowEvents) startup_->windowEvents->stop();
    if (startup_->dragSnap) startup_->dragSnap->stop();
    if (stage_) stage_->stop();
    if (voiceController_) voiceController_->stop();
    // The parking strategy takes no new windows from here on. Moves already queued may still
    // be parking some, so the frames from before parking are put back behind them on the ax
    // queue; when that queue does not get there within about a second, right here instead.
    // A restore the queue has begun is waited for (a few seconds at most): the process must
    // not end while windows are still in the corner.
    if (auto* parkingShutdown = dynamic_cast<ParkingShutdown*>(services_.parking.get())) {
        constexpr double queueWait = 1.0, restoreWait = 5.0;
        parkingShutdown->beginStopping();
        auto group = services_.platform.runtime.makeGroup();
        auto restored = std::make_shared<std::atomic<bool>>(false);
        group->enter();
        axQueue_->async([group, restored, parking = services_.parking] {
            if (!restored->exchange(true)) dynamic_cast<ParkingShutdown&>(*parking).restoreAll();
            group->leave();
        });
        if (!group->wait(queueWait)) {
            if (!restored->exchange(true))
                parkingShutdown->restoreAll();
            else
                group->wait(restoreWait);
        }
    }
    stopZoomButtonInterceptor();
    stopHotkeys();
    if (socketServer_) socketServer_->stop();
    model_->flush();
}

OrvaneState OrvaneDaemonController::lockedState() const {
    return model_->copy();
}

OrvaneState OrvaneDaemonController::publishedState() const {
    return model_->published();
}

int64_t OrvaneDaemonController::moveEpoch() const {
    return model_->moveEpoch();
}

void OrvaneDaemonController::beginHandingOff() {
    model_->beginHandingOff();
}

ModelStore& OrvaneDaemonController::model() {
    return *model_;
}

LayoutAutosave& OrvaneDaemonController::autosave() {
    return model_->autosave();
}

double OrvaneDaemonController::uptimeSeconds() const {
    return services_.platform.runtime.clock().uptimeSeconds();
}

void OrvaneDaemonController::onMain(std::function<void(OrvaneDaemonController&)> work) {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    services_.platform.runtime.mainQueue().async([weak, work = std::move(work)] {
        if (auto controller = weak.lock()) work(*controller);
    });
}

VoiceDesk OrvaneDaemonController::voiceDesk() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    VoiceDesk desk;
    desk.state = [weak] {
        auto controller = weak.lock();
        return controller ? controller->lockedState() : OrvaneState{};
    };
    desk.send = [port = requests()](const IPCRequest& request) { return port.handle(request); };
    desk.refreshLiveSnapshot = [weak] {
        if (auto controller = weak.lock()) controller->refreshLiveSnapshot();
    };
    desk.restore = [weak](const SavedWorkspaceSnapshot& snapshot) -> std::optional<std::string> {
        auto controller = weak.lock();
        if (!controller) return "Daemon shutting down";
        return controller->applyVoiceUndo(snapshot);
    };
    desk.refusal = [weak]() -> std::optional<std::string> {
        auto controller = weak.lock();
        if (!controller) return "Daemon shutting down";
        return controller->modelCommandRefusal();
    };
    desk.scheduleReconcile = [weak](double seconds) {
        if (auto controller = weak.lock()) controller->scheduleReconcile(seconds);
    };
    desk.updateMenuBarTitle = [weak] {
        if (auto controller = weak.lock()) controller->postMenuTitleUpdate();
    };
    return desk;
}

}  // namespace orvane
