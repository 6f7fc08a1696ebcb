/*
 * Owns the daemon's life from construction to shutdown. The constructor sets up queues, stores and
 * the model; start then creates the parts that need a weak reference to the controller, takes the
 * first snapshot, opens the socket and, unless headless, brings up the interface. Requests and
 * queued work come back in through weak references. shutdown takes things down in a fixed order,
 * stopping the sources of events before it restores parked windows and flushes the model.
 */
#include "Daemon/OrvaneDaemonControllerParts.h"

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

// Written by length, since a string_view need not end in a zero byte. The flush matters when the
// stream is a pipe, where buffered text could otherwise sit unseen by the reader.
void writeTo(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

// In the initialisers the names inside std::move mean the parameters, which hide the members of
// the same name.
OrvaneDaemonController::Parts::Parts(DaemonServices services, DaemonConfiguration configuration,
                                     std::shared_ptr<CheckpointStore> store)
    : services(std::move(services)),
      configuration(std::move(configuration)),
      store(std::move(store)) {}

// Defined here, where the headers of the parts are included: destroying a unique_ptr needs the
// complete type.
OrvaneDaemonController::Parts::~Parts() = default;

// Builds what does not depend on shared ownership. weak_from_this is still empty while the
// constructor runs, so the parts made by the make… factories have to wait for start.
OrvaneDaemonController::OrvaneDaemonController(Token, DaemonServices services,
                                               DaemonConfiguration configuration,
                                               std::shared_ptr<CheckpointStore> store,
                                               OrvaneState initialState)
    : parts_(std::make_unique<Parts>(std::move(services), std::move(configuration),
                                     std::move(store))) {
    // Output functions supplied by the caller win; the standard streams fill in for empty ones, so
    // later code can call both without testing.
    if (!parts_->services.writeOutput)
        parts_->services.writeOutput = [](std::string_view text) { writeTo(stdout, text); };
    if (!parts_->services.writeError)
        parts_->services.writeError = [](std::string_view text) { writeTo(stderr, text); };
    auto& runtime = parts_->services.platform.runtime;
    parts_->appServices = parts_->services.appServices
                              ? parts_->services.appServices
                              : std::make_shared<AppServices>(parts_->services.platform);
    // The window lister captures the shared app services instead of the controller, so it works
    // during construction and adds no reference back to the owner.
    parts_->opener =
        std::make_unique<WindowOpener>(parts_->services.platform, [services = parts_->appServices] {
            return services->windowList.windowInfo(
                platform::WindowList::optionExcludeDesktopElements, 0);
        });
    if (parts_->services.platform.capture) {
        // The backend's service outlives the controller: shared without owning it.
        parts_->captureService = std::shared_ptr<platform::CaptureService>(
            parts_->services.platform.capture, [](platform::CaptureService*) {});
    } else {
        parts_->captureService = std::make_shared<platform::ScreenCaptureService>(
            parts_->services.platform.screenCapture, runtime.clock());
    }
    // Serial, so that work runs in the order it was queued. shutdown relies on this to place its
    // restore behind window moves that are already waiting.
    parts_->axQueue =
        runtime.serialQueue("com.kelvora.orvane.ax", QualityOfService::userInteractive);
    parts_->modelQueue =
        runtime.serialQueue("com.kelvora.orvane.model", QualityOfService::userInitiated);
    parts_->focusGuard = std::make_unique<FocusTransitionGuard>(runtime.clock());
    parts_->startup = std::make_unique<InterfaceStartup>();

    parts_->layoutHistory = std::make_unique<LayoutHistory>(parts_->configuration.dataDir);
    auto checkpoints = CheckpointWriter::create(
        parts_->store, 0.3,
        runtime.serialQueue(CheckpointWriter::queueLabel, QualityOfService::utility));
    parts_->savedStore = std::make_shared<SavedWorkspaceStore>(parts_->configuration.dataDir);
    auto autosave = LayoutAutosave::create(
        parts_->savedStore, 1.0,
        runtime.serialQueue(LayoutAutosave::queueLabel, QualityOfService::utility),
        runtime.clock());
    // A fresh start begins a new autosave session, while a resumed process continues the one it
    // inherits. This must happen before the autosave is moved into the model below.
    if (!parts_->configuration.resuming) autosave->rotateSession();
    parts_->model = std::make_unique<ModelStore>(
        ModelStore::Services{parts_->services.platform.preferences, std::move(autosave),
                             std::move(checkpoints)},
        std::move(initialState));
    // Plain this is used because weak_from_this gives nothing during construction; the model that
    // keeps the callback belongs to parts_.
    parts_->model->runEffectsWith([this](const std::vector<SideEffect>& effects,
                                         const std::optional<WorkspaceLanding>& landing) {
        return execute(effects, landing);
    });

    // Asked before any interface exists, headless too; a store that cannot answer leaves the
    // swipes to the system.
    platform::Platform& platform = parts_->services.platform;
    parts_->systemGestures =
        std::make_unique<SystemGestureSettings>(SystemGestureSettings::Services{
            platform.preferences,
            platform.gestureDomains ? *platform.gestureDomains
                                    : platform::GestureDomains::withoutSystemGestures(),
            platform.processes, runtime, platform.ui});
    // The answer has three states. Only a definite yes makes systemOwnsGesture false; a definite
    // no and a missing answer both make it true.
    auto ownsSwipes = parts_->systemGestures->ownsSwipes();
    parts_->systemOwnsGesture = !ownsSwipes || !*ownsSwipes;
}

// Covers a controller released without shutdown: the server is stopped while the parts its
// requests use still exist.
OrvaneDaemonController::~OrvaneDaemonController() {
    if (parts_->socketServer) parts_->socketServer->stop();
}

// The order of the steps is part of the contract: parts first, then the hook, the routes, the
// snapshot, the socket and the interface. A new part belongs before the first step that may call
// it.
std::shared_ptr<OrvaneDaemonController> OrvaneDaemonController::start(
    DaemonServices services, DaemonConfiguration configuration,
    std::shared_ptr<CheckpointStore> store, OrvaneState initialState) {
    // From here on a shared_ptr owns the object, which is what makes weak_from_this usable in the
    // factories below.
    auto controller = std::make_shared<OrvaneDaemonController>(
        Token{}, std::move(services), std::move(configuration), std::move(store),
        std::move(initialState));
    controller->parts_->effects = std::make_unique<EffectExecutor>(controller->effectSinks());
    controller->parts_->desktop = controller->makeDesktop();
    controller->parts_->statusMenu = controller->makeStatusMenu();
    controller->parts_->tabActions = controller->makeTabActions();
    controller->parts_->settings = controller->makeSettingsBridge();
    controller->parts_->arrange = controller->makeArrangeRequests();
    controller->parts_->stage = controller->makeStageControl();
    // The hook receives a controller whose stage, settings and tab actions exist, but whose voice
    // executor, diagnostics and routes do not yet.
    if (auto wire = controller->parts_->services.beforeFirstSnapshot) wire(controller);
    controller->parts_->voiceExecutor = std::make_shared<VoiceExecutor>(
        controller->voiceDesk(),
        VoiceExecutor::Services{controller->parts_->services.platform.runtime,
                                controller->parts_->services.languageModel,
                                controller->parts_->configuration.systemVersion,
                                controller->parts_->appServices->installedApps,
                                controller->parts_->services.trace
                                    ? *controller->parts_->services.trace
                                    : InputTrace::shared(),
                                controller->parts_->configuration.headless});
    controller->parts_->diagnostics = controller->makeDiagnostics();
    // The parts register their own routes, so the table is made once they all exist.
    controller->parts_->routes = std::make_unique<RequestTable>();
    // The raw pointer avoids a cycle, as the table is itself held in the controller's parts.
    routeRequests(*controller->parts_->routes, controller.get());
    if (controller->parts_->configuration.resuming) {
        // A resumed process starts inside the display guard: a focus change in its first
        // seconds must not switch workspaces under the user.
        controller->parts_->desktop->displaysJustChanged();
    }
    // Runs before the socket opens, so that the first request and the display count in the ready
    // line are based on live data.
    controller->desktop().refreshLiveSnapshot();
    // With its interface the pass runs under the start-up cover, just after the first retile.
    if (controller->parts_->configuration.headless) controller->desktop().reconcileAtStart();
    controller->parts_->desktop->setupDisplayCallback();
    // Serving comes before the interface, so a socket that cannot be opened is reported before any
    // interface is started.
    controller->startServing();
    if (!controller->parts_->configuration.headless) controller->startInterface();
    return controller;
}

void OrvaneDaemonController::startServing() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // The handler locks the controller per request through the weak reference; a strong one would
    // tie the controller to a server that it owns.
    parts_->socketServer = std::make_unique<UnixSocketServer>(
        parts_->configuration.socketPath,
        [weak](const IPCRequest& request) { return handle(weak, request); });
    auto started = parts_->socketServer->start();
    if (!started.ok()) {
        // The pointer is cleared because shutdown and the destructor take a non-null server as one
        // that needs stopping.
        parts_->socketServer.reset();
        parts_->services.writeError("ORVANE_ERROR " + UnixSocketServer::describe(started.error()) +
                                    "\n");
        parts_->services.platform.processes.exit(1);
    }
    // Parking is optional, and its absence is reported by name so that the line keeps the same
    // fields.
    std::string parkingName = parts_->services.parking ? parts_->services.parking->name() : "none";
    // Written after the server has started, so a reader of this line can connect at once. With two
    // displays and no parking it ends in "parking=none displays=2".
    parts_->services.writeOutput(
        "ORVANE_READY socket=" + parts_->configuration.socketPath + " parking=" + parkingName +
        " displays=" + std::to_string(lockedState().displays.size()) + "\n");
}

bool OrvaneDaemonController::hasShutDown() const {
    return parts_->hasShutDown.load();
}

void OrvaneDaemonController::shutdown() {
    // The exchange lets one caller through even when two arrive together. The other returns
    // immediately, which does not mean that the teardown has finished.
    if (parts_->hasShutDown.exchange(true)) return;
    // From here no live sync, reconcile pass or display settle starts; pending ones find
    // the flag and do nothing.
    parts_->desktop->stopWatchingDisplays();
    if (parts_->accessMonitor) parts_->accessMonitor->stop();
    // A headless daemon skips this and leaves the preferences as they are.
    if (!parts_->configuration.headless) {
        restoreGesturePreferences();
        NativeTilingGuard::release(parts_->services.platform.preferences);
    }
    // The interface's watchers go first: nothing they hear may reach a controller that is
    // shutting down.
    if (parts_->startup->windowEvents) parts_->startup->windowEvents->stop();
    if (parts_->startup->dragSnap) parts_->startup->dragSnap->stop();
    if (parts_->stage) parts_->stage->stop();
    if (parts_->voiceController) parts_->voiceController->stop();
    // The parking strategy takes no new windows from here on. Moves already queued may still
    // be parking some, so the frames from before parking are put back behind them on the ax
    // queue; when that queue does not get there within about a second, right here instead.
    // A restore the queue has begun is waited for (a few seconds at most): the process must
    // not end while windows are still in the corner.
    if (auto* parkingShutdown = dynamic_cast<ParkingShutdown*>(parts_->services.parking.get())) {
        constexpr double queueWait = 1.0, restoreWait = 5.0;
        parkingShutdown->beginStopping();
        auto group = parts_->services.platform.runtime.makeGroup();
        // Whoever flips this flag first does the restore. If the queue gets there after 0.4 s, the
        // wait ends normally. If it is stuck, this thread restores after 1.0 s and the late block
        // merely leaves the group. If the queue starts at 0.9 s and needs 2 s, the exchange below
        // returns true and the second wait lasts about 1.9 s of its 5.
        auto restored = std::make_shared<std::atomic<bool>>(false);
        // Entered before the block is queued; an empty group would let the wait return at once.
        group->enter();
        // The block may run after this function has returned, so it shares ownership of the group,
        // the flag and the parking strategy instead of referring to locals.
        parts_->axQueue->async([group, restored, parking = parts_->services.parking] {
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
    if (parts_->socketServer) parts_->socketServer->stop();
    // Flushed after the socket has stopped, so that no request arriving there can change the model
    // behind the last write.
    parts_->model->flush();
}

// Returns a copy that does not follow later changes. Call it again after a command instead of
// reusing an earlier result.
OrvaneState OrvaneDaemonController::lockedState() const {
    return parts_->model->copy();
}

OrvaneState OrvaneDaemonController::publishedState() const {
    return parts_->model->published();
}

int64_t OrvaneDaemonController::moveEpoch() const {
    return parts_->model->moveEpoch();
}

void OrvaneDaemonController::beginHandingOff() {
    parts_->model->beginHandingOff();
}

ModelStore& OrvaneDaemonController::model() {
    return *parts_->model;
}

LayoutAutosave& OrvaneDaemonController::autosave() {
    return parts_->model->autosave();
}

double OrvaneDaemonController::uptimeSeconds() const {
    return parts_->services.platform.runtime.clock().uptimeSeconds();
}

// The work is queued even when the caller is already on the main queue, so it has not run when
// this returns. It is dropped if the controller has gone by then; otherwise the lock keeps the
// controller alive until the work ends.
void OrvaneDaemonController::onMain(std::function<void(OrvaneDaemonController&)> work) {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    parts_->services.platform.runtime.mainQueue().async([weak, work = std::move(work)] {
        if (auto controller = weak.lock()) work(*controller);
    });
}

// Gives the voice executor its view of the daemon as a set of callbacks, so that it needs no
// pointer to the controller. start calls this before the routes exist, so the callbacks must not
// be invoked while the desk is being built.
VoiceDesk OrvaneDaemonController::voiceDesk() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    VoiceDesk desk;
    desk.state = [weak] {
        auto controller = weak.lock();
        return controller ? controller->lockedState() : OrvaneState{};
    };
    // The request port is fetched once and kept in the lambda, unlike the neighbouring callbacks,
    // which lock the controller at each call.
    desk.send = [port = requests()](const IPCRequest& request) { return port.handle(request); };
    desk.refreshLiveSnapshot = [weak] {
        if (auto controller = weak.lock()) controller->desktop().refreshLiveSnapshot();
    };
    // A string answer carries the reason something was not done. A missing controller therefore
    // has to return text, since nullopt would read as no objection; refusal below follows the same
    // rule.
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
        if (auto controller = weak.lock()) controller->desktop().scheduleReconcile(seconds);
    };
    desk.updateMenuBarTitle = [weak] {
        if (auto controller = weak.lock()) controller->postMenuTitleUpdate();
    };
    return desk;
}

}  // namespace orvane
