#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AI/ArrangeItem.h"
#include "AI/ArrangeSpec.h"
#include "Animation/CenterAnimator.h"
#include "Daemon/DaemonConfiguration.h"
#include "Daemon/DaemonServices.h"
#include "Daemon/DesktopHooks.h"
#include "Daemon/Effects/WorkspaceLanding.h"
#include "Daemon/LiveWindowSnapshot.h"
#include "Daemon/ManagementAccess.h"
#include "Daemon/Requests/RequestPort.h"
#include "Floating/ContainerLocation.h"
#include "Gestures/FourFingerEvent.h"
#include "Menu.h"
#include "Model/OrvaneState.h"
#include "Opening/ArrangeOutcome.h"
#include "Overlays/ReshuffleCover.h"
#include "Platform.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/SideEffect.h"
#include "Reducer/AwayPlaceholder.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsSnapshot.h"
#include "Stage/CentredPane.h"
#include "Stage/StageOrder.h"
#include "StatusMenu/MenuServices.h"
#include "Windows/WindowEventObserver.h"
#include "Windows/WindowOpener.h"

namespace orvane {

class AccessMonitor;
class ArrangeRequests;
class DesktopFollower;
class DiagnosticsRequests;
struct AppServices;
class AwayPlaceholderManager;
class BuriedWindowGuard;
class CenterResizeHandles;
class CenterStage;
class CentredDragLock;
class CheckpointStore;
class CheckpointWriter;
class ChromePass;
class CommandPalette;
class DisplayProvider;
class DragSnapController;
class EffectExecutor;
struct EffectSinks;
class FocusTransitionGuard;
class ForeignHitTest;
class FourFingerInputGuard;
class FourFingerRouter;
class GreenButtonInterceptor;
class HotkeyManager;
class InterfaceStartup;
class InputTrace;
class InteractiveSwipeController;
class LayoutAutosave;
class LayoutHistory;
class LayoutsMenu;
class ModelStore;
class MultitouchGestureMonitor;
class OpeningIndicator;
class OrderWatch;
class OverlayServices;
class OverviewSurface;
class PaletteDaemonLink;
class ReconcileAttemptLedger;
class RequestTable;
class SavedWorkspaceStore;
class SettingsBridge;
class StageControl;
class StatusMenuController;
class SystemGestureSettings;
class TabActions;
class TabBarOverlayManager;
class TransientOverlays;
class UnixSocketServer;
struct VoiceDesk;
class VoiceExecutor;
class WindowEdgeGuards;
class WindowHighlight;
class WindowMoveQueue;
class WindowParkingStrategy;
class WindowSystem;

class OrvaneDaemonController;
class SettingsPanel;
class AppPinsWindowController;
class BackdropSlots;
class ShareableWindows;
class OverviewController;

class ParakeetEngine;
class VoiceController;
class VoiceWordsWindowController;
struct VoiceHearing;

/// The hub of the main program: owns the model store, the work queues, the persistence
/// objects, the window services and the socket server, and answers every request. One
/// instance for the life of the process.
class OrvaneDaemonController : public std::enable_shared_from_this<OrvaneDaemonController>,
                               public RequestStages {
  public:
    /// Builds the controller, takes the first live snapshot, starts the socket server and
    /// writes "ORVANE_READY …"; when the socket cannot start, writes "ORVANE_ERROR …" and
    /// ends the process with status 1 (through `Processes::exit`). Main thread.
    static std::shared_ptr<OrvaneDaemonController> start(DaemonServices services,
                                                         DaemonConfiguration configuration,
                                                         std::shared_ptr<CheckpointStore> store,
                                                         OrvaneState initialState);
    ~OrvaneDaemonController();
    OrvaneDaemonController(const OrvaneDaemonController&) = delete;
    OrvaneDaemonController& operator=(const OrvaneDaemonController&) = delete;

    /// Stops everything that touches the desktop and flushes persistence; the second call
    /// does nothing. Main thread.
    void shutdown();
    bool hasShutDown() const override;

    /// The request handler: the lock-free stage, then the model-locked one; "Daemon shutting
    /// down" once shutdown began.
    IPCResponse handle(const IPCRequest& request);
    /// The request handler the socket gets: "Daemon shutting down" also once the controller
    /// is gone.
    static IPCResponse handle(const std::weak_ptr<OrvaneDaemonController>& controller,
                              const IPCRequest& request);
    std::optional<IPCResponse> handleWithoutModelLock(const IPCRequest& request) override;
    IPCResponse handleInModel(const IPCRequest& request) override;
    /// The road every request takes, the program's own ones too; holds the controller weakly.
    RequestPort requests() { return RequestPort(weak_from_this()); }

    /// Carries out one reducer step's effects under the model lock; the text of the first
    /// failure, if any (the other effects still run).
    std::optional<std::string> execute(const std::vector<SideEffect>& effects,
                                       const std::optional<WorkspaceLanding>& landing);
    /// Connects the front ends the live road asks (swipe cover, pointer, drag-to-snap,
    /// focused window, buried-window guard, window list). Each hook has its own slot: a
    /// call replaces the hooks it carries and leaves the slots of its empty ones as they
    /// were. Main thread, before the first window event; may be called again.
    void connect(DesktopHooks hooks);

    // Keeping the model true to the desktop (`DesktopFollower`): the live sync, the intake,
    // the reconcile pass, the display watch and focus adoption.

    void refreshLiveSnapshot();
    void applyLiveSnapshot(const std::vector<DisplayInfo>& displays,
                           const std::vector<WindowRecord>& windows);
    std::set<uint32_t> allPaneTrackedWindowIDs() const;
    void unhideAppsAtLaunch();
    void handleWindowEvent(const WindowEventObserver::Event& event);
    void scheduleLiveSync(double seconds);
    void scheduleReconcile(double seconds);
    void runReconcile();
    void reconcileAtStart(std::function<void()> then = {});
    bool liveMatchesModel();
    void isLayoutSettled(std::function<void(bool)> done);
    LiveWindowSnapshot captureLiveWindows();
    void onDisplayReconfigBegin();
    static std::string containerSummary(const OrvaneState& state);
    void adoptFocus(platform::Pid pid, bool afterTransition);
    ReconcileAttemptLedger& attemptLedger();
    DesktopFollower& desktop() { return *desktop_; }

    /// Opens the short span in which focus reports are put off (the daemon moved focus or
    /// windows itself). Any thread.
    void beginFocusTransition(std::optional<uint32_t> expectedFocus,
                              std::optional<int32_t> frontmost, double duration);

    /// A copy taken under the model lock.
    OrvaneState lockedState() const;
    /// The published copy; never waits for the model lock.
    OrvaneState publishedState() const;
    /// The model, its lock and what follows its changes.
    ModelStore& model();
    /// A pause or an access loss is under way: every model command is refused.
    void beginHandingOff();
    int64_t moveEpoch() const;

    /// Every command's route as data (lanes, covers, refreshes first), its handlers bound to
    /// no controller: for reading, never for serving.
    static const RequestTable& routeShapes();
    /// Which commands reshuffle windows under the cover, and why. Pure.
    static std::optional<PreparingReason> preparingReason(const OrvaneCommand& command,
                                                          const OrvaneState& state);
    /// Puts the cover up (at once on the main thread, else posted there) and returns the
    /// closure that takes it down once the moves queued so far have landed. Headless: no
    /// cover, and the closure does nothing.
    std::function<void()> coverWhileReshuffling(PreparingReason reason);
    /// How long the moves of a reshuffle wait for its cover to be on screen, at most.
    static constexpr double coverShowWait = 0.1;
    /// Before a workspace switch that no swipe makes: the swipe keeps a picture of every
    /// display as the workspace being left shows it, and the switch's moves wait for it,
    /// at most `leavingPicturesWait` seconds. Nothing headless or while the Overview shows.
    void keepLeavingPictures(const OrvaneCommand& command);
    static constexpr double leavingPicturesWait = 0.25;
    /// Runs `body` on the main queue after the window moves already queued on the ax queue.
    void whenMovesLand(std::function<void()> body);

    // The diagnostics requests (`DiagnosticsRequests`) register their own routes.
    /// The backend's capture service, or stills through its one-shot screen capture.
    platform::CaptureService& captureService() { return *captureService_; }

    /// "<active id> · <its name>", the identifier standing in for a missing name.
    static std::string menuBarTitle(const OrvaneState& state);

    // Pausing and the Accessibility permission (OrvaneDaemonController+Pause.cpp and
    // +Access.cpp). A pause hands the desktop to another process: this one seals the
    // checkpoint, shuts down, starts its own executable in paused mode and exits.

    /// Whether the program may act on windows now: always when headless; otherwise while
    /// trusted and never again after the first loss, which starts the hand-off. Any thread;
    /// takes no model lock.
    bool canManageDesktop();
    /// The user's pause (the status menu's item). Main thread.
    void pauseManagement();
    ManagementAccess& managementAccess() { return managementAccess_; }
    /// The global shortcuts' tap; null when headless or on a backend without taps. Main
    /// thread.
    HotkeyManager* hotkeys() const { return hotkeys_.get(); }
    /// The zoom-button takeover; null when headless or on a backend without taps.
    GreenButtonInterceptor* greenButtonInterceptor() const;
    /// Null when headless, or once shut down.
    std::shared_ptr<AccessMonitor> accessMonitor() const { return accessMonitor_; }
    /// What our own panels are made with, for the interface start-up that `start` posts to
    /// the main queue: give them before the main loop runs. None (the null backend): no
    /// panels, no centre stage and no input watchers; the rest of the start-up still runs.
    /// Ignored when headless. Main thread.
    void useOverlays(std::shared_ptr<OverlayServices> overlays) { overlays_ = std::move(overlays); }

    // The interface start-up (+Interface.cpp, +InterfaceStage.cpp, +InterfaceOverlays.cpp).

    /// The steps of the start-up that have run, in order: the initialiser's tail, then the
    /// first start closure, then the second. A step whose service this build does not have
    /// yet is run (and listed) all the same and leaves its field null. Empty when headless.
    /// Main thread.
    const std::vector<std::string>& startupLog() const;
    /// The start-up's table and what its steps built.
    InterfaceStartup& interfaceStartup() { return *startup_; }
    /// Whether the published model holds a workspace with this identifier (names do not
    /// count); false once the controller is gone. Never waits for the model lock.
    bool hasWorkspace(const std::string& workspaceID) const;
    static bool hasWorkspace(const std::weak_ptr<OrvaneDaemonController>& controller,
                             const std::string& workspaceID);
    /// An Overview drop: sends the drop's commands in order, each with a fresh identifier
    /// through the whole handler, stops at the first refusal, then reloads the Overview
    /// once (when there is one) with a fresh locked copy and `afterSwitch` false. Main
    /// thread.
    void runOverviewDrop(const std::vector<OrvaneCommand>& commands);
    /// A click on a placeholder: a full-screen window is focused on the ax queue without
    /// touching the model; a minimised one is brought back with `restoreMinimized`.
    void restoreFromPlaceholder(const AwayPlaceholder& placeholder);
    /// The Overview, once its start-up step has made one; tests give a stand-in. Main thread.
    void useOverview(std::shared_ptr<OverviewSurface> overview) { overview_ = std::move(overview); }
    OverviewSurface* overview() const { return overview_.get(); }
    /// The Overview its start-up step made; null when headless or without panels.
    OverviewController* overviewController() const;
    /// Switches the workspace with the whole handler while the Overview stays open over it
    /// (reloaded after the switch, when there is one). Main thread.
    void switchWorkspaceKeepingOverview(const std::string& workspaceID);
    /// The command palette once its start-up step made it; null when headless or without
    /// overlays. Main thread.
    CommandPalette* palette() const { return palette_.get(); }
    /// The program's one opening indicator, made with the palette. Main thread.
    OpeningIndicator* openingIndicator() const { return openingIndicator_.get(); }
    /// Flashes the highlight around the window 0.18 s from now, where the published model
    /// shows it then; nothing without the palette's overlays. Main thread.
    void spotlight(uint32_t windowID);
    /// The interface's tab bars and away placeholders; null when headless or without
    /// overlays.
    std::shared_ptr<TabBarOverlayManager> tabBars() const { return tabBars_; }
    std::shared_ptr<AwayPlaceholderManager> awayPlaceholders() const;
    using ArrangeOutcome = orvane::ArrangeOutcome;

    /// Voice commands over this controller's request path, with the one kept undo point.
    VoiceExecutor& voice() { return *voiceExecutor_; }
    /// The spoken sessions' controller; null when headless or without input monitors or
    /// microphones. Main thread.
    VoiceController* voiceController() const { return voiceController_.get(); }
    /// The Voice Words window's controller; null until its first opening.
    VoiceWordsWindowController* voiceWordsWindow() const;
    /// Under the model lock: the snapshot applied onto the model and its effects executed;
    /// refused like every model command while handing off. Never with the model lock held
    /// by another thread's caller of this one.
    std::optional<std::string> applyVoiceUndo(const SavedWorkspaceSnapshot& snapshot);
    /// The text the request path refuses every model command with now (a hand-off).
    std::optional<std::string> modelCommandRefusal() const;

    // Opening items and waiting for their windows (`ArrangeRequests`); each blocks the
    // calling thread meanwhile. Never with the model lock held.
    IPCResponse arrangeResponse(const std::string& id, const ArrangeSpec& spec);
    IPCResponse openItemResponse(const std::string& id, const ArrangeItem& item);
    /// Opens a new window of the application and makes it a tab beside `targetWindowID`.
    /// Never on the main thread.
    void openAsTab(const std::string& app, uint32_t targetWindowID);
    void reportTabFailure(const std::string& text);

    // The centre stage's control and the floating container (`StageControl`), for the
    // daemon's other parts and the tests. Main thread unless `StageControl` says otherwise.

    void fourFingerTapped();
    void uncenter(const std::string& displayUUID, std::function<void()> then);
    void animateTransition(OrvaneCommand command, uint32_t moving, std::function<void()> then);
    static std::optional<ContainerLocation> container(uint32_t windowID, const OrvaneState& state);
    void presentFloating(const std::string& displayUUID);
    void showFloating(std::optional<uint32_t> selecting);
    void putAwayFloating();
    std::optional<uint32_t> actingWindowID(const std::string& bundleID);
    static bool isHiddenFloatingWindow(uint32_t windowID, const OrvaneState& state);
    std::optional<std::string> displayUnderPointer(const OrvaneState& state);
    bool runAnimated(const OrvaneCommand& command);
    void centre(uint32_t windowID);
    void selectTab(const std::string& paneID, int64_t index);
    bool playsArrival(const OrvaneState& before, const OrvaneState& after,
                      const std::vector<WindowRecord>& live,
                      const std::vector<SideEffect>& effects);
    static std::map<std::string, Rect> containerSlots(const PaneNode& root, const Rect& in);
    static std::optional<std::string> centredDisplay(uint32_t losingFocusTo,
                                                     const OrvaneState& state);
    void updateStageWatch();
    const OrderWatch* stageWatch() const;
    void checkStageOrder();
    StageOrder stageOrder(const std::optional<CentredPane>& entry, const OrvaneState& state);
    bool stageIsInOrder(const std::string& displayUUID, bool repairing);
    bool isArriving(platform::Pid pid, const OrvaneState& state);
    std::function<bool()> landingCheck(uint32_t windowID, const std::string& displayUUID);
    bool window(uint32_t windowID, const Rect& isAt);
    void beginCenterResize(const std::string& displayUUID);
    void changeCenterResize(const std::string& displayUUID, double width, double height);
    void endCenterResize(const std::string& displayUUID, double width, double height);
    void onCentreCommand(std::function<void(const OrvaneCommand&)> observer);

    /// The window-animation engine; none until one is given (the stage then changes without
    /// pictures).
    void useCenterAnimator(std::unique_ptr<CenterAnimator> animator) {
        centerAnimator_ = std::move(animator);
    }
    CenterAnimator* centerAnimator() const { return centerAnimator_.get(); }
    /// The workspace swipe; null when headless or without overlays. Main thread.
    const std::shared_ptr<InteractiveSwipeController>& swipeController() const {
        return swipeController_;
    }
    /// Sees every run of the single four-finger tap's action (the new-tab palette beside
    /// the window under the pointer, or the plain palette), before it runs. Main thread.
    void onNewTabUnderPointer(std::function<void()> action) {
        newTabUnderPointer_ = std::move(action);
    }
    /// Null when headless, without overlays, or on a backend without input.
    CenterStage* centerStage() const { return centerStage_.get(); }
    /// The four-finger road: every recognised event, in order. Main thread.
    void handleFourFingerEvent(const FourFingerEvent& event);
    /// Null when headless or on a backend without touch devices.
    MultitouchGestureMonitor* multitouch() const;
    /// Where four-finger events and the swipes no fingers track go; null when headless or
    /// without overlays (no swipe controller). Main thread.
    FourFingerRouter* fourFingerRouter() const { return fourFingerRouter_.get(); }
    FourFingerInputGuard* inputGuard() const;
    CenterResizeHandles* centerResizeHandles() const { return centerHandles_.get(); }

    /// The takeover of the system's gesture preferences; made by the initialiser, also when
    /// headless, started and given back only with the interface.
    SystemGestureSettings& systemGestures() { return *systemGestures_; }
    /// Set once by the initialiser: the system kept the four-finger swipes at launch
    /// (`ownsSwipes` answered no or failed), so four-finger events are left to it.
    bool systemOwnsGesture() const { return systemOwnsGesture_; }

    // The status item and its menu (+Menu.cpp) with the workspace items (+Workspaces.cpp).
    // Main thread.

    /// The status item's menu, rebuilt from the model at every opening; null when headless
    /// (there is no status item then).
    const std::shared_ptr<platform::Menu>& statusMenu() const;
    /// The services the menu reaches that other start-up steps make; their steps fill it.
    MenuServices& menuServices() { return menuServices_; }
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

    // The settings window's bridge (`SettingsBridge`). Main thread.

    /// Hides a visible Overview, makes the settings model and window on first use and shows
    /// the window (on `section`'s page when given). Nothing without overlays.
    void showSettings(std::optional<SettingsSection> section);
    /// The settings window once made (shown or prepared); null before.
    SettingsPanel* settingsPanel() const;
    /// Everything live the settings pages show, from the published copy (never the model
    /// lock); keeps the shortcut tap in step with the Accessibility trust.
    SettingsSnapshot settingsSnapshot();
    void settingsSetDisplayTiled(const std::string& displayUUID, bool tiled);
    void settingsSetDisplayPinned(const std::string& displayUUID, bool pinned);
    /// Connects the status menu's settings items and the debug hook that opens a section.
    void connectSettings();

    // The tab menu's actions and the App Pins window (`TabActions`). Main thread.

    /// Closes the pane's tabs, asking first when it holds more than one and the user has
    /// not said "Don't ask again"; "Cancel" focuses the pane's shown tab again.
    void confirmCloseGroup(const std::string& paneID);
    /// The App Pins window's controller; null when headless.
    AppPinsWindowController* appPins() const;

    Scheduler& axQueue() { return *axQueue_; }
    Scheduler& modelQueue() { return *modelQueue_; }
    LayoutAutosave& autosave();
    /// The saved layouts and the layout history, for the menus that list them; both may be
    /// read from any thread.
    SavedWorkspaceStore& savedWorkspaces() { return *savedStore_; }
    LayoutHistory& layoutHistory() { return *layoutHistory_; }
    const DaemonConfiguration& configuration() const { return configuration_; }

  private:
    struct Token {};

  public:
    OrvaneDaemonController(Token, DaemonServices services, DaemonConfiguration configuration,
                           std::shared_ptr<CheckpointStore> store, OrvaneState initialState);

  private:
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

    // Their counterparts at shutdown.
    void restoreGesturePreferences();
    void stopZoomButtonInterceptor();
    void stopHotkeys();
    /// Whether the backend lets the interface watch input and set cursors over our panels.
    bool interfaceHasInput() const;

    /// The command to the model stage with a fresh identifier; the answer of the arrange
    /// and open requests' own steps.
    IPCResponse sendCommand(OrvaneCommand command);
    std::shared_ptr<ArrangeRequests> arrange_;
    std::shared_ptr<ArrangeRequests> makeArrangeRequests();
    std::unique_ptr<DiagnosticsRequests> diagnostics_;
    std::unique_ptr<DiagnosticsRequests> makeDiagnostics();
    void postMenuTitleUpdate();
    double uptimeSeconds() const;
    /// False once shutdown began: no live sync or reconcile pass starts after that.
    bool keepsModelTrue() const { return !hasShutDown_.load(); }

    DaemonServices services_;
    DaemonConfiguration configuration_;
    std::unique_ptr<ModelStore> model_;
    /// Made by `start`, which the sinks' weak references need.
    std::unique_ptr<EffectExecutor> effects_;
    /// Made by `start` once the parts that register routes exist.
    std::unique_ptr<RequestTable> routes_;

    std::shared_ptr<AppServices> appServices_;
    std::unique_ptr<WindowOpener> opener_;
    /// Shared with recordings, which may outlive the controller.
    std::shared_ptr<platform::CaptureService> captureService_;

    std::shared_ptr<Scheduler> axQueue_;
    std::shared_ptr<Scheduler> modelQueue_;

    std::shared_ptr<CheckpointStore> store_;
    std::unique_ptr<LayoutHistory> layoutHistory_;
    std::shared_ptr<SavedWorkspaceStore> savedStore_;
    std::unique_ptr<UnixSocketServer> socketServer_;

    void startAccessMonitor();
    void handOffAfterAccessLoss();
    void failPause(std::string description);
    void finishPause();

    std::unique_ptr<SystemGestureSettings> systemGestures_;
    bool systemOwnsGesture_ = true;

    ManagementAccess managementAccess_;
    std::unique_ptr<HotkeyManager> hotkeys_;
    std::shared_ptr<AccessMonitor> accessMonitor_;
    std::shared_ptr<OverlayServices> overlays_;
    /// The start-up's table and the subsystems only it builds; made by the initialiser. It
    /// goes after the parts below, some of which read what it owns, and before the overlays.
    std::unique_ptr<InterfaceStartup> startup_;
    std::unique_ptr<CenterStage> centerStage_;
    std::unique_ptr<CenterResizeHandles> centerHandles_;
    // The centre stage's control (main thread).
    std::unique_ptr<CenterAnimator> centerAnimator_;
    std::shared_ptr<InteractiveSwipeController> swipeController_;
    std::shared_ptr<FourFingerRouter> fourFingerRouter_;
    std::function<void()> newTabUnderPointer_;
    /// The single four-finger tap: the palette's new-tab list beside the window under the
    /// pointer, or the plain palette over no window.
    void newTabUnderPointer();
    std::shared_ptr<BuriedWindowGuard> buriedWindows_;
    std::shared_ptr<TabBarOverlayManager> tabBars_;

    std::atomic<bool> hasShutDown_{false};

    /// Guards `buriedWindows_`, which the effects read on other threads.
    mutable std::mutex buriedWindowsLock_;
    std::unique_ptr<FocusTransitionGuard> focusGuard_;
    /// Made by `start`; its queued work holds the controller weakly.
    std::unique_ptr<DesktopFollower> desktop_;
    std::unique_ptr<DesktopFollower> makeDesktop();

    std::shared_ptr<OverviewSurface> overview_;

    /// The centre stage's control and the floating container (main thread); made by
    /// `start`, headless too.
    std::shared_ptr<StageControl> stage_;
    std::shared_ptr<StageControl> makeStageControl();

    // The status menu (main thread); made by `start`, headless too.
    MenuServices menuServices_;
    std::shared_ptr<StatusMenuController> statusMenu_;
    std::shared_ptr<StatusMenuController> makeStatusMenu();
    /// The parts' way to the whole request handler: the command with a fresh identifier;
    /// refused once the controller is gone.
    std::function<IPCResponse(OrvaneCommand)> commandSender();

    /// Made by `start`; holds the controller weakly.
    std::shared_ptr<VoiceExecutor> voiceExecutor_;
    // Spoken sessions (main thread): the second recogniser, the controller.
    std::shared_ptr<ParakeetEngine> parakeet_;
    std::shared_ptr<VoiceController> voiceController_;
    VoiceDesk voiceDesk();

    // The palette's surfaces (main thread): the link goes after the palette that uses it.
    std::unique_ptr<OpeningIndicator> openingIndicator_;
    std::shared_ptr<PaletteDaemonLink> paletteLink_;
    std::shared_ptr<CommandPalette> palette_;

    /// The settings window and what its pages ask (main thread); made by `start`.
    std::shared_ptr<SettingsBridge> settings_;
    std::shared_ptr<SettingsBridge> makeSettingsBridge();
    /// The tab menu's actions and the App Pins window (main thread); made by `start`.
    std::shared_ptr<TabActions> tabActions_;
    std::shared_ptr<TabActions> makeTabActions();
};

}  // namespace orvane
