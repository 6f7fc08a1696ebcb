#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Animation/CenterAnimator.h"
#include "Daemon/StageControl/StageControlPort.h"
#include "Floating/ContainerLocation.h"
#include "Floating/StageFlight.h"
#include "Model/OrvaneState.h"
#include "Platform.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvaneCommand.h"
#include "Stage/CentredPane.h"
#include "Stage/StageOrder.h"
#include "Stage/StageRepair.h"

namespace orvane {

struct AppServices;
class OrderWatch;
class RequestTable;
class Scheduler;
class WindowOpener;
class WindowSystem;
class WorkItem;

/// The centre stage's control and the floating container: four-finger taps, centring and
/// putting back with flights of the windows' pictures, the order watch and its repairs,
/// landing checks, the live resize, and the `openCentred` and `floatApp` requests. Main
/// thread unless a member says otherwise; the model is read from the published copy, and
/// every command sent carries a fresh identifier, its answer dropped. Hold it in a
/// `shared_ptr`: the work it posts holds it weakly.
class StageControl : public std::enable_shared_from_this<StageControl> {
  public:
    struct Services {
        platform::Platform& platform;
        std::shared_ptr<WindowSystem> windowSystem;
        std::shared_ptr<Scheduler> axQueue;
        std::shared_ptr<AppServices> appServices;
        WindowOpener& opener;
        bool headless;
    };

    /// The platform and the opener must outlive it.
    StageControl(StageControlPort port, Services services);
    ~StageControl();

    /// Routes the stage's commands to `serving`; null: the routes' shapes only.
    static void registerRoutes(RequestTable& table, StageControl* serving);
    /// Stops the order watch and a pending tap's action; at shutdown.
    void stop();

    // The centre stage.

    /// One four-finger tap: a second one within 0.3 s toggles the stage under the pointer,
    /// else the single-tap action runs once the 0.3 s are over.
    void fourFingerTapped();
    /// Centres the pane under the pointer, or puts back the stage of that display.
    void toggleCenterUnderPointer();
    /// Puts back what is staged on the display, animated; `then` runs once the command has
    /// been applied, or at once when nothing is staged there.
    void uncenter(const std::string& displayUUID, std::function<void()> then);
    /// Brings the stage and its resize handles in line with the model 0.15 s and 0.45 s from
    /// now (the second catches windows that settle late).
    void restage();
    /// A click inside the staged container: focuses the centred window and restacks.
    void containerClicked(const std::string& displayUUID);
    /// Applies the command once, straight through the model-locked path, behind a flight of
    /// the window's picture from its place before to its place after when an idle animator
    /// exists, the daemon has an interface and the reducer foresees the outcome; then
    /// `then`, then `restage()`.
    void animateTransition(OrvaneCommand command, uint32_t moving, std::function<void()> then);
    /// Sees every command the stage's control sends, before it is handled.
    void onCentreCommand(std::function<void(const OrvaneCommand&)> observer) {
        centreCommandObserver_ = std::move(observer);
    }

    // The floating container.

    /// Where the window is shown in the state (`StagePlanner::container`). Pure; any thread.
    static std::optional<ContainerLocation> container(uint32_t windowID, const OrvaneState& state);
    /// After a window joined the container on the display: a centred pane there gives way to
    /// the container; else the container follows the pointer to another tiled display.
    void presentFloating(const std::string& displayUUID);
    /// Brings the container forward (to the pointer's tiled display), selecting the window
    /// when one is given, and focuses it.
    void showFloating(std::optional<uint32_t> selecting);
    /// Puts the container away when it is on a stage, animated.
    void putAwayFloating();
    /// The application's lowest-numbered window shown in a container of the shown layouts.
    std::optional<uint32_t> actingWindowID(const std::string& bundleID);
    /// The window is in a floating container of a shown layout that does not show it. Pure.
    static bool isHiddenFloatingWindow(uint32_t windowID, const OrvaneState& state);
    /// The display of the state under the pointer ((0, 0) without a pointer). Any thread.
    std::optional<std::string> displayUnderPointer(const OrvaneState& state);
    /// Takes `setAppFloating` and `setFloatingPutAway` over on their animated paths; false
    /// for every other command, which the caller then sends itself.
    bool runAnimated(const OrvaneCommand& command);
    /// Puts the window on the stage: shows its floating container, or selects its tab and
    /// centres its tiled pane with a flight, then focuses it.
    void centre(uint32_t windowID);
    /// The answers of `openCentred` and `floatApp`; the work they start runs later on the
    /// main queue. Any thread; never with the model lock held.
    IPCResponse openCentred(const std::string& name, const std::string& requestID);
    IPCResponse floatApp(const std::string& name, bool floating, const std::string& requestID);
    /// A click on a tab: a flight when the shown floating container changes its rectangle,
    /// else the plain command.
    void selectTab(const std::string& paneID, int64_t index);
    /// Whether the live sync's new container window arrives with a flight, which then
    /// carries out `effects` (the caller must not). The live sync's thread, model lock held.
    bool playsArrival(const OrvaneState& before, const OrvaneState& after,
                      const std::vector<WindowRecord>& live,
                      const std::vector<SideEffect>& effects);

    /// Where each pane of a tiled tree sits when nothing is zoomed or centred. Pure.
    static std::map<std::string, Rect> containerSlots(const PaneNode& root, const Rect& in);
    /// The leaf of that identifier in the display's layout of the active workspace. Pure.
    static std::optional<PaneNode> leaf(const std::string& paneID, const std::string& displayUUID,
                                        const OrvaneState& state);
    /// The display whose staged pane loses focus to the window (another pane of the same
    /// display holds it). Pure.
    static std::optional<std::string> centredDisplay(uint32_t losingFocusTo,
                                                     const OrvaneState& state);

    // The order watch.

    /// Runs the order watch exactly while something is staged; the chrome pass calls it
    /// right after it updated the stage.
    void updateStageWatch();
    const OrderWatch* stageWatch() const { return stageWatch_.get(); }
    /// The watch's check: restacks, raises or puts back each staged display.
    void checkStageOrder();
    StageOrder stageOrder(const std::optional<CentredPane>& entry, const OrvaneState& state);
    /// Whether the display's stacking is right, repairing it when asked to.
    bool stageIsInOrder(const std::string& displayUUID, bool repairing);
    /// Whether a covering application is left alone because its window is only arriving.
    bool isArriving(platform::Pid pid, const OrvaneState& state);

    // Landing checks and the live resize.

    /// Whether the window stands where the model wants it; the target is fixed the first time
    /// it can be computed.
    std::function<bool()> landingCheck(uint32_t windowID, const std::string& displayUUID);
    /// Whether the window's bounds on screen match `isAt` within the landing tolerance.
    bool window(uint32_t windowID, const Rect& isAt);
    /// The resize handles' drag of a centred container: a picture while it lasts, one
    /// `resizeCenteredPane` at the end.
    void beginCenterResize(const std::string& displayUUID);
    void changeCenterResize(const std::string& displayUUID, double width, double height);
    void endCenterResize(const std::string& displayUUID, double width, double height);

  private:
    void send(OrvaneCommand command);
    /// The apply step of a stage flight: the command straight to the model-locked path.
    void applyStageCommand(const OrvaneCommand& command);
    /// Runs `work` on the main queue while this part lives.
    void post(std::function<void(StageControl&)> work);
    double uptimeSeconds() const;
    /// The centre-size preference as the share of the visible frame, read afresh.
    double centreSize();
    /// Centres the pane at the centre size, flying its picture from `from` to `to` when an
    /// animator can play it.
    void animateCenter(const DisplayInfo& display, const std::string& paneID, const Rect& from,
                       const Rect& to);
    /// The picture flight of the window from its place in `before` to its place in `after`;
    /// none when it is shown in neither. Reads the published state's panels.
    std::optional<CenterAnimator::Move> transitionMove(uint32_t windowID, const OrvaneState& before,
                                                       const OrvaneState& after);
    std::set<uint32_t> excludedFromPictures() const;
    CenterAnimator::Move moveFor(const StageFlight& flight);
    void animateArrival(uint32_t windowID, const Rect& from, const ContainerLocation& to,
                        bool backdropBefore, std::vector<SideEffect> effects);
    /// Carries out the order watch's decision (`StageRepair`) for one staged display.
    void repairStage(const std::string& displayUUID, StageRepair::Situation situation);
    /// The windows that make up the pane's container picture: its shown window, and its bar
    /// and tray panels when shown; none without the pane or a shown window.
    std::optional<std::set<uint32_t>> containerWindowIDs(const std::string& paneID,
                                                         const std::string& displayUUID);
    /// The animated change of one pane's container; none when the pane shows no window.
    std::optional<CenterAnimator::Move> centerMove(const DisplayInfo& display,
                                                   const std::string& paneID, const Rect& from,
                                                   const Rect& to, bool centring);
    std::optional<Rect> landingTarget(uint32_t windowID, const std::string& displayUUID);

    StageControlPort port_;
    Services services_;

    std::unique_ptr<OrderWatch> stageWatch_;
    std::shared_ptr<WorkItem> pendingFourFingerTap_;
    /// Uptime of the last forced raise of a centred window; only grows.
    std::optional<double> lastCentredRaise_;
    /// Uptime of the last restack of each display by the order repair.
    std::map<std::string, double> lastRestack_;
    static constexpr double minimumRestackInterval = 0.05;
    std::function<void(const OrvaneCommand&)> centreCommandObserver_;
    /// The latest `openCentred` launch of each bundle; only its own cancellation removes the
    /// expectation.
    std::mutex centringLock_;
    std::map<std::string, uint64_t> centringRequests_;  // under centringLock_
};

}  // namespace orvane
