#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Daemon/Requests/RequestPort.h"
#include "Gestures/FourFingerEvent.h"
#include "Protocol/SideEffect.h"

namespace orvane {

namespace platform {
class CaptureService;
class Menu;
}  // namespace platform

class AccessMonitor;
class AppPinsWindowController;
class ArrangeRequests;
class AwayPlaceholderManager;
class CenterAnimator;
class CenterResizeHandles;
class CenterStage;
class CheckpointStore;
class CommandPalette;
class DesktopFollower;
class DiagnosticsRequests;
class FourFingerInputGuard;
class FourFingerRouter;
class GreenButtonInterceptor;
class HotkeyManager;
class InteractiveSwipeController;
class InterfaceStartup;
class LayoutAutosave;
class LayoutHistory;
class ManagementAccess;
class ModelStore;
class MultitouchGestureMonitor;
class OpeningIndicator;
class OverviewController;
class OverviewSurface;
class RequestTable;
class SavedWorkspaceStore;
class Scheduler;
class SettingsBridge;
class StatusMenuController;
class StageControl;
class SystemGestureSettings;
class TabActions;
class TabBarOverlayManager;
class VoiceController;
class VoiceExecutor;
class VoiceWordsWindowController;
class OverlayServices;
struct AwayPlaceholder;
struct DaemonConfiguration;
struct DaemonServices;
struct EffectSinks;
struct MenuServices;
struct VoiceDesk;
struct WorkspaceLanding;
enum class PreparingReason;

/// The composition root of the main program: makes the model store, the queues, the
/// persistence objects, the desktop followers, the stage control and the interface's
/// subsystems, wires them to each other and to the request road, and stops them in order.
/// One instance for the life of the process; what it owns is in `Parts`.
class OrvaneDaemonController : public std::enable_shared_from_this<OrvaneDaemonController>,
                               public RequestStages {
    struct Token {};

  public:
    /// Builds the controller, takes the first live snapshot, starts the socket server and
    /// writes "ORVANE_READY …"; when the socket cannot start, writes "ORVANE_ERROR …" and
    /// ends the process with status 1 (through `Processes::exit`). Main thread.
    static std::shared_ptr<OrvaneDaemonController> start(DaemonServices services,
                                                         DaemonConfiguration configuration,
                                                         std::shared_ptr<CheckpointStore> store,
                                                         OrvaneState initialState);
    OrvaneDaemonController(Token, DaemonServices services, DaemonConfiguration configuration,
                           std::shared_ptr<CheckpointStore> store, OrvaneState initialState);
    ~OrvaneDaemonController() override;
    OrvaneDaemonController(const OrvaneDaemonController&) = delete;
    OrvaneDaemonController& operator=(const OrvaneDaemonController&) = delete;

    /// Stops everything that touches the desktop and flushes persistence; the second call
    /// does nothing. Main thread.
    void shutdown();
    bool hasShutDown() const override;

    // The request road (+Requests.cpp, +Routes.cpp): the lock-free stage, then the
    // model-locked one; "Daemon shutting down" once shutdown began.

    IPCResponse handle(const IPCRequest& request);
    /// The socket's handler: "Daemon shutting down" also once the controller is gone.
    static IPCResponse handle(const std::weak_ptr<OrvaneDaemonController>& controller,
                              const IPCRequest& request);
    std::optional<IPCResponse> handleWithoutModelLock(const IPCRequest& request) override;
    IPCResponse handleInModel(const IPCRequest& request) override;
    /// The road every request takes, the program's own ones too; holds the controller weakly.
    RequestPort requests();
    /// Every command's route as data, its handlers bound to no controller: for reading only.
    static const RequestTable& routeShapes();
    /// Which commands reshuffle windows under the cover, and why. Pure.
    static std::optional<PreparingReason> preparingReason(const OrvaneCommand& command,
                                                          const OrvaneState& state);
    /// Puts the cover up (at once on the main thread, else posted there) and returns the
    /// closure that takes it down once the moves queued so far have landed; headless, neither.
    std::function<void()> coverWhileReshuffling(PreparingReason reason);
    /// How long the moves of a reshuffle wait for its cover to be on screen, at most.
    static constexpr double coverShowWait = 0.1;
    /// Before a workspace switch no swipe makes: the swipe keeps a picture of every display
    /// as the workspace being left shows it, and the switch's moves wait for it, at most
    /// `leavingPicturesWait` seconds. Nothing headless or while the Overview shows.
    void keepLeavingPictures(const OrvaneCommand& command);
    static constexpr double leavingPicturesWait = 0.25;
    /// Carries out one reducer step's effects under the model lock; the text of the first
    /// failure, if any (the other effects still run).
    std::optional<std::string> execute(const std::vector<SideEffect>& effects,
                                       const std::optional<WorkspaceLanding>& landing);
    /// Runs `body` on the main queue after the window moves already queued on the ax queue.
    void whenMovesLand(std::function<void()> body);

    // The model.

    /// A copy taken under the model lock.
    OrvaneState lockedState() const;
    /// The published copy; never waits for the model lock.
    OrvaneState publishedState() const;
    ModelStore& model();
    /// A pause or an access loss is under way: every model command is refused.
    void beginHandingOff();
    /// The text the request path refuses every model command with now (a hand-off).
    std::optional<std::string> modelCommandRefusal() const;
    int64_t moveEpoch() const;
    /// Whether the published model holds a workspace with this identifier (names do not
    /// count); false once the controller is gone. Never waits for the model lock.
    bool hasWorkspace(const std::string& workspaceID) const;
    static bool hasWorkspace(const std::weak_ptr<OrvaneDaemonController>& controller,
                             const std::string& workspaceID);
    /// Opens the short span in which focus reports are put off (the daemon moved focus or
    /// windows itself). Any thread.
    void beginFocusTransition(std::optional<uint32_t> expectedFocus,
                              std::optional<int32_t> frontmost, double duration);

    // The parts, made by `start`, headless too.

    DesktopFollower& desktop();
    StageControl& stageControl();
    ArrangeRequests& arrange();
    SettingsBridge& settings();
    TabActions& tabActions();
    /// Voice commands over the request road, with the one kept undo point.
    VoiceExecutor& voice();
    /// The start-up's table and what its steps built.
    InterfaceStartup& interfaceStartup();
    /// The steps of the start-up that have run, in order; empty when headless. Main thread.
    const std::vector<std::string>& startupLog() const;
    ManagementAccess& managementAccess();
    /// The takeover of the system's gesture preferences; made also when headless, started
    /// and given back only with the interface.
    SystemGestureSettings& systemGestures();
    /// The system kept the four-finger swipes at launch, so their events are left to it.
    bool systemOwnsGesture() const;
    Scheduler& axQueue();
    Scheduler& modelQueue();
    LayoutAutosave& autosave();
    /// For the menus that list them; both may be read from any thread.
    SavedWorkspaceStore& savedWorkspaces();
    LayoutHistory& layoutHistory();
    const DaemonConfiguration& configuration() const;
    /// The backend's capture service, or stills through its one-shot screen capture.
    platform::CaptureService& captureService();

    // Pausing and the Accessibility permission (+Pause.cpp, +Access.cpp).

    /// Whether the program may act on windows now: always when headless; otherwise while
    /// trusted and never again after the first loss, which starts the hand-off. Any thread;
    /// takes no model lock.
    bool canManageDesktop();
    /// The user's pause: seals the checkpoint, shuts down, starts this executable paused and
    /// exits. Main thread.
    void pauseManagement();
    /// Null when headless, or once shut down.
    std::shared_ptr<AccessMonitor> accessMonitor() const;

    // The interface (+Interface*.cpp, +Overview.cpp, +Menu.cpp): each null when headless or
    // without what its start-up step needs. Main thread.

    /// What our own panels are made with; give them before the main loop runs. None: no
    /// panels, no centre stage and no input watchers. Ignored when headless.
    void useOverlays(std::shared_ptr<OverlayServices> overlays);
    /// The window-animation engine; none until one is given (no pictures then).
    void useCenterAnimator(std::unique_ptr<CenterAnimator> animator);
    /// The Overview, once its start-up step has made one; tests give a stand-in.
    void useOverview(std::shared_ptr<OverviewSurface> overview);
    /// Sees every run of the single four-finger tap's action, before it runs.
    void onNewTabUnderPointer(std::function<void()> action);
    HotkeyManager* hotkeys() const;
    GreenButtonInterceptor* greenButtonInterceptor() const;
    OverviewSurface* overview() const;
    OverviewController* overviewController() const;
    CommandPalette* palette() const;
    OpeningIndicator* openingIndicator() const;
    std::shared_ptr<TabBarOverlayManager> tabBars() const;
    std::shared_ptr<AwayPlaceholderManager> awayPlaceholders() const;
    VoiceController* voiceController() const;
    /// Null until its first opening.
    VoiceWordsWindowController* voiceWordsWindow() const;
    CenterAnimator* centerAnimator() const;
    const std::shared_ptr<InteractiveSwipeController>& swipeController() const;
    CenterStage* centerStage() const;
    CenterResizeHandles* centerResizeHandles() const;
    MultitouchGestureMonitor* multitouch() const;
    FourFingerRouter* fourFingerRouter() const;
    FourFingerInputGuard* inputGuard() const;
    /// The status item's menu, rebuilt from the model at every opening.
    const std::shared_ptr<platform::Menu>& statusMenu() const;
    /// The services the menu reaches that other start-up steps make; their steps fill it.
    MenuServices& menuServices();

    /// An Overview drop: sends the drop's commands in order through the whole handler,
    /// stops at the first refusal, then reloads the Overview once with a fresh locked copy.
    void runOverviewDrop(const std::vector<OrvaneCommand>& commands);
    /// A full-screen window is focused on the ax queue without touching the model; a
    /// minimised one is brought back with `restoreMinimized`.
    void restoreFromPlaceholder(const AwayPlaceholder& placeholder);
    /// Switches the workspace while the Overview stays open over it (reloaded after).
    void switchWorkspaceKeepingOverview(const std::string& workspaceID);
    /// Flashes the highlight around the window 0.18 s from now, where the published model
    /// shows it then; nothing without the palette's overlays.
    void spotlight(uint32_t windowID);
    /// The four-finger road: every recognised event, in order.
    void handleFourFingerEvent(const FourFingerEvent& event);
    /// Under the model lock: the snapshot applied onto the model and its effects executed;
    /// refused like every model command while handing off. Never with the model lock held
    /// by another thread's caller of this one.
    std::optional<std::string> applyVoiceUndo(const SavedWorkspaceSnapshot& snapshot);

    /// "<active id> · <its name>", the identifier standing in for a missing name.
    static std::string menuBarTitle(const OrvaneState& state);
    /// Sets the status item's title from the published copy.
    void updateMenuBarTitle();
    /// Creates "Workspace N" and switches to the last workspace, whatever the creation's
    /// answer.
    void createAndSwitchToNewWorkspace();
    /// Creates "Workspace N" and moves the window there, without a switch.
    void moveWindowToNewWorkspace(uint32_t windowID);
    /// A modal prompt with a text field: the trimmed text when "OK" answered it and it is not
    /// empty, else none. Holds no lock while it is open.
    std::optional<std::string> promptForText(const std::string& title, const std::string& message,
                                             const std::string& initial);
    void toggleOverview();
    /// Hides a shown Overview before one of the program's other windows comes up.
    void hideOverviewFirst();
    /// Hides a visible Overview and shows the Voice Words window (when one is connected).
    void showVoiceWords();
    /// Connects the status menu's settings items and the debug hook that opens a section.
    void connectSettings();

  private:
    struct Parts;

    void startServing();
    IPCResponse answer(const IPCRequest& request, bool ok,
                       std::optional<std::string> error = std::nullopt) const;
    IPCResponse reduceAndExecute(const IPCRequest& request);
    /// Puts the model in the answer, with the text it renders to, which every answer of
    /// the same model version shares. Under the model lock.
    void answerWithModel(IPCResponse& response);
    IPCResponse loadWorkspace(const IPCRequest& request, const std::string& name);
    IPCResponse restoreHistory(const IPCRequest& request, const std::string& entry);
    std::optional<WorkspaceLanding> automaticLanding(const std::vector<SideEffect>& effects,
                                                     const OrvaneCommand& command,
                                                     const OrvaneState& state);
    void onMain(std::function<void(OrvaneDaemonController&)> work);
    /// Registers the controller's own routes and has each part register its own, with
    /// handlers bound to `serving` and its parts (+Routes.cpp).
    static void routeRequests(RequestTable& table, OrvaneDaemonController* serving);
    /// Where this controller's effects go; its callbacks hold it weakly.
    EffectSinks effectSinks();
    /// The command to the model stage with a fresh identifier; the answer of the arrange
    /// and open requests' own steps.
    IPCResponse sendCommand(OrvaneCommand command);
    /// The parts' way to the whole request handler: the command with a fresh identifier;
    /// refused once the controller is gone.
    std::function<IPCResponse(OrvaneCommand)> commandSender();
    void postMenuTitleUpdate();
    double uptimeSeconds() const;
    /// False once shutdown began: no live sync or reconcile pass starts after that.
    bool keepsModelTrue() const;
    VoiceDesk voiceDesk();

    // Each part made over its port (its +Topic.cpp).
    std::shared_ptr<ArrangeRequests> makeArrangeRequests();
    std::unique_ptr<DiagnosticsRequests> makeDiagnostics();
    std::unique_ptr<DesktopFollower> makeDesktop();
    std::shared_ptr<StageControl> makeStageControl();
    std::shared_ptr<StatusMenuController> makeStatusMenu();
    std::shared_ptr<SettingsBridge> makeSettingsBridge();
    std::shared_ptr<TabActions> makeTabActions();

    // The interface start-up, not headless: each step one member function, listed in
    // `startInterface`'s table; a step whose service does not exist yet is empty and its
    // field stays null, as when headless.

    /// Gives the start-up its table and runs the initialiser's tail after the READY line:
    /// the access monitor, the hot keys, the two start closures posted to the main queue
    /// and, between them, the screen-parameters observer. Main thread.
    void startInterface();
    void observeScreenParameters();
    /// Re-places the tab bars now and 0.6, 1.5 and 3 s from now. Main thread.
    void screenParametersChanged();
    void startHotkeys();
    void startVoice();
    /// The status menu's and the socket's way to the Voice Words window.
    void connectVoiceWords();
    void startCenterStage();
    void startCenterAnimator();
    void startCenterResizeHandles();
    void startPalette();
    void connectTalkKeyToPalette();
    void startTabBars();
    void connectNewTab();
    void connectCloseGroup();
    void wireTabContextMenu();
    void startAwayPlaceholders();
    void startBuriedWindowGuard();
    void startAppPins();
    void startSwipe();
    void startMultitouch();
    void startInputGuard();
    void startSystemGestures();
    void startOverview();
    void startDragSnap();
    void startEdgeGuards();
    void startBackgroundCursor();
    void startZoomButtonInterceptor();
    void startCentredDragLock();
    /// The chrome pass over the renderers made so far, which then draws the current model.
    void startChromePass();
    void engageNativeTilingGuard();
    void setupMenuBar();
    /// The window-event observer. Main thread.
    void startWindowEvents();
    /// Retiles the active display under the start-up cover, which goes once the retile's
    /// moves have landed.
    void retileAtStart();
    /// The single four-finger tap: the palette's new-tab list beside the window under the
    /// pointer, or the plain palette over no window.
    void newTabUnderPointer();

    // Their counterparts at shutdown.
    void restoreGesturePreferences();
    void stopZoomButtonInterceptor();
    void stopHotkeys();
    /// Whether the backend lets the interface watch input and set cursors over our panels.
    bool interfaceHasInput() const;

    // Pausing and losing access.
    void startAccessMonitor();
    void handOffAfterAccessLoss();
    void failPause(std::string description);
    void finishPause();

    std::unique_ptr<Parts> parts_;
};

}  // namespace orvane
