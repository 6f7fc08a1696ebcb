#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AI/ArrangeItem.h"
#include "AI/ArrangeSpec.h"
#include "AppServices.h"
#include "Daemon/PublishedState.h"
#include "Daemon/ReshuffleCover.h"
#include "Daemon/WindowMoveQueue.h"
#include "Model/OrvaneState.h"
#include "Opening/ArrangeOutcome.h"
#include "Opening/OpenError.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/CheckpointWriter.h"
#include "Persistence/LayoutAutosave.h"
#include "Persistence/LayoutHistory.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Platform.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/SideEffect.h"
#include "Socket/UnixSocketServer.h"
#include "Windows/DisplayProvider.h"
#include "Windows/WindowParkingStrategy.h"
#include "Windows/WindowOpener.h"
#include "Windows/WindowSystem.h"

namespace orvane {

/// Redraws the tab bars and other pane overlays; the overlay front end fills it in. Called
/// on the main queue.
class ChromePass {
  public:
    virtual ~ChromePass() = default;
    virtual void render(const std::vector<TabBarSpec>& tabBars) = 0;
};

/// The window a command is expected to land on; focus requests of the same step are
/// dropped when the desktop has moved elsewhere by the time they run.
struct WorkspaceLanding {
    uint32_t windowID = 0;
    std::string workspaceID;
    std::optional<std::string> preferredDisplay;
};

/// Where the desktop actions of the controller go. The program entry builds them for the
/// backend it picked; tests pass stand-ins.
struct DaemonServices {
    platform::Platform& platform;
    std::shared_ptr<WindowSystem> windowSystem;
    std::shared_ptr<DisplayProvider> displayProvider;
    /// May be null: windows of hidden workspaces then stay where they are.
    std::shared_ptr<WindowParkingStrategy> parking;
    std::shared_ptr<WindowMoveQueue> mover;
    /// Null when headless.
    std::shared_ptr<ReshuffleCover> cover;
    /// Null until the overlays exist.
    std::shared_ptr<ChromePass> chrome;
    /// Whether a display shows a full-screen space now; null: none ever does.
    std::function<bool()> fullScreenShowing;
    /// One write each to standard output (flushed) and to standard error.
    std::function<void(std::string_view)> writeOutput;
    std::function<void(std::string_view)> writeError;
    /// The program's window list and caches; null: the controller makes its own over the
    /// platform (the window list then read in process when no helper can be started).
    std::shared_ptr<AppServices> appServices{};
};

struct DaemonConfiguration {
    std::string socketPath;
    std::filesystem::path dataDir;
    bool headless = true;
    bool resuming = false;
};

/// The hub of the main program: owns the model and its lock, the published copy, the work
/// queues, the persistence objects, the window services and the socket server, and answers
/// every request. One instance for the life of the process.
///
/// Lock order: the model lock may be held while the published copy's lock is taken, never
/// the other way round.
class OrvaneDaemonController : public std::enable_shared_from_this<OrvaneDaemonController> {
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
    bool hasShutDown() const;

    /// The request handler: the lock-free stage, then the model-locked one.
    IPCResponse handle(const IPCRequest& request);
    /// The request handler the socket gets: "Daemon shutting down" once the controller is gone.
    static IPCResponse handle(const std::weak_ptr<OrvaneDaemonController>& controller,
                              const IPCRequest& request);
    std::optional<IPCResponse> handleWithoutModelLock(const IPCRequest& request);
    IPCResponse handleInModel(const IPCRequest& request);

    /// Carries out one reducer step's effects under the model lock; the text of the first
    /// failure, if any (the other effects still run).
    std::optional<std::string> execute(const std::vector<SideEffect>& effects,
                                       const std::optional<WorkspaceLanding>& landing);
    /// One live-sync pass, synchronous.
    void refreshLiveSnapshot();

    /// A copy taken under the model lock.
    OrvaneState lockedState() const;
    /// The published copy; never waits for the model lock.
    OrvaneState publishedState() const { return published_.read(); }
    /// Installs a new model: publishes it and, unless handing off, frozen or switched off,
    /// schedules the autosave. Takes the model lock.
    void setState(OrvaneState state);
    /// A pause or an access loss is under way: every model command is refused.
    void beginHandingOff();
    int64_t moveEpoch() const;

    /// Which commands reshuffle windows under the cover, and why. Pure.
    static std::optional<PreparingReason> preparingReason(const OrvaneCommand& command,
                                                          const OrvaneState& state);
    /// Puts the cover up (at once on the main thread, else posted there) and returns the
    /// closure that takes it down once the moves queued so far have landed. Headless: no
    /// cover, and the closure does nothing.
    std::function<void()> coverWhileReshuffling(PreparingReason reason);
    /// Runs `body` on the main queue after the window moves already queued on the ax queue.
    void whenMovesLand(std::function<void()> body);

    /// "<active id> · <its name>", the identifier standing in for a missing name.
    static std::string menuBarTitle(const OrvaneState& state);

    /// The user default that switches the layout autosave; on unless it is false.
    static bool autosaveIsOn(platform::Preferences& preferences);

    using ArrangeOutcome = orvane::ArrangeOutcome;

    /// Opens what an arrange request names, one item after another, and applies the layout
    /// of the windows that came; blocks the calling thread meanwhile (up to 12 s per item).
    /// Never call it holding the model lock.
    IPCResponse arrangeResponse(const std::string& id, const ArrangeSpec& spec);
    /// Opens one item and answers its placed record; changes no layout.
    IPCResponse openItemResponse(const std::string& id, const ArrangeItem& item);
    /// The named workspace's identifier, creating it when no workspace matches; the active
    /// one for no name.
    Result<std::string, OpenError> arrangeWorkspaceID(const std::optional<std::string>& name);
    /// The given display when connected, else the one under the pointer, the main one or
    /// the first.
    Result<std::string, OpenError> arrangeDisplayUUID(const std::optional<std::string>& uuid);
    /// Opens a new window of the application and makes it a tab beside `targetWindowID`;
    /// failures go to `reportTabFailure`. Blocks the calling thread (not the main one).
    void openAsTab(const std::string& app, uint32_t targetWindowID);
    void reportTabFailure(const std::string& text);

    Scheduler& axQueue() { return *axQueue_; }
    Scheduler& modelQueue() { return *modelQueue_; }
    LayoutAutosave& autosave() { return *autosave_; }
    const DaemonConfiguration& configuration() const { return configuration_; }

  private:
    struct Token {};

  public:
    OrvaneDaemonController(Token, DaemonServices services, DaemonConfiguration configuration,
                           std::shared_ptr<CheckpointStore> store, OrvaneState initialState);

  private:
    void startServing();
    void installState(OrvaneState state);
    IPCResponse answer(const IPCRequest& request, bool ok,
                       std::optional<std::string> error = std::nullopt) const;
    IPCResponse reduceAndExecute(const IPCRequest& request);
    IPCResponse loadWorkspace(const IPCRequest& request, const std::string& name);
    IPCResponse restoreHistory(const IPCRequest& request, const std::string& entry);
    std::optional<WorkspaceLanding> automaticLanding(const std::vector<SideEffect>& effects,
                                                     const OrvaneCommand& command,
                                                     const OrvaneState& state);
    void onMain(std::function<void(OrvaneDaemonController&)> work);

    // Opening items and waiting for their windows (OrvaneDaemonController+Open.cpp).
    Result<ArrangeOutcome::Placed, OpenError> open(const ArrangeItem& item,
                                                   const std::set<uint32_t>& excluding,
                                                   const std::optional<Rect>& prePlace);
    std::set<uint32_t> arrivalBaseline(const WindowOpener::App& app);
    Result<uint32_t, OpenError> waitForNewWindow(const WindowOpener::App& app,
                                                 const std::set<uint32_t>& before,
                                                 const std::set<uint32_t>& excluding,
                                                 const std::optional<Rect>& prePlace);
    std::optional<uint32_t> existingWindow(const WindowOpener::App& app,
                                           const std::set<uint32_t>& excluding);
    IPCResponse sendCommand(OrvaneCommand command);
    void postMenuTitleUpdate();

    DaemonServices services_;
    DaemonConfiguration configuration_;
    PublishedState published_;

    mutable std::recursive_mutex lock_;  // the model lock
    OrvaneState state_;
    bool handingOff_ = false;
    int64_t moveEpoch_ = 0;

    std::shared_ptr<AppServices> appServices_;
    std::unique_ptr<WindowOpener> opener_;

    std::shared_ptr<Scheduler> axQueue_;
    std::shared_ptr<Scheduler> modelQueue_;

    std::shared_ptr<CheckpointStore> store_;
    std::unique_ptr<LayoutHistory> layoutHistory_;
    std::shared_ptr<CheckpointWriter> checkpoints_;
    std::shared_ptr<SavedWorkspaceStore> savedStore_;
    std::shared_ptr<LayoutAutosave> autosave_;
    std::unique_ptr<UnixSocketServer> socketServer_;

    std::atomic<bool> hasShutDown_{false};
};

}  // namespace orvane
