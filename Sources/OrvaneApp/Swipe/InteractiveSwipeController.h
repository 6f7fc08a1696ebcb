#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Animator.h"
#include "Capture/SurfaceFrame.h"
#include "CaptureService.h"
#include "Diagnostics/InputTrace.h"
#include "Diagnostics/Perf.h"
#include "Overlays/OverlayContext.h"
#include "ScreenCapture.h"
#include "Swipe/PreviewExport.h"
#include "Swipe/SwipePicture.h"
#include "Swipe/SwipePictureCache.h"
#include "Swipe/SwipeTarget.h"
#include "Swipe/SwipeTask.h"
#include "Swipe/WorkspacePreviewSpec.h"
#include "Swipe/WorkspacePreviews.h"
#include "View.h"
#include "Window.h"
#include "Workspace.h"

namespace orvane {

/// Turns a four-finger horizontal swipe into an interactive switch between neighbouring
/// workspaces: one borderless cover per display holds a strip with the picture of the
/// workspace being left and the neighbour's, and the strip follows the fingers while the
/// real switch happens underneath. This object holds the swipe's state, its pictures and
/// their cache, the captures of the displays and the covers; the gesture that drives them
/// is built on these operations.
///
/// Main thread only, except `coverIsUp`, which the daemon's model queue reads. The objects
/// in `Services` outlive the controller; its asynchronous steps are continuations on the
/// main queue that hold it weakly and re-check what they depend on (the display epoch, a
/// ticket), so none is locked across an await.
class InteractiveSwipeController : public std::enable_shared_from_this<InteractiveSwipeController> {
  public:
    using Target = SwipeTarget;
    using RequestTable = std::map<std::string, platform::CaptureRequest>;
    using FrameTable = std::map<std::string, SharedSurfaceFrame>;
    using RequestTask = SwipeTask<RequestTable>;
    using CaptureTask = SwipeTask<FrameTable>;
    /// Each display's wallpaper, held packed between swipes (live only when packing failed).
    using WallpaperTable = std::map<std::string, SharedSwipePicture>;

    static constexpr std::int32_t coverLevel = platform::WindowLevel::screenSaver;
    static constexpr std::uint32_t coverCollection =
        platform::WindowCollection::canJoinAllSpaces | platform::WindowCollection::stationary |
        platform::WindowCollection::fullScreenAuxiliary;
    static constexpr double outgoingCatchUp = 0.09;
    /// A display capture that has not answered by then counts as failed: the capture
    /// service may never answer, and the gesture waits for every display.
    static constexpr double captureLimit = 1.0;
    /// The early switch waits this long after every cover shows its outgoing picture.
    static constexpr double switchDelay = 0.017;
    static constexpr double settleLimit = 0.7;
    static constexpr double settlePoll = 0.05;
    static constexpr double liftDuration = 0.12;

    /// One display's cover during a swipe. Views stand for layers: `root` is the window's
    /// content and clips to the display, `strip` slides and holds `old` (the outgoing
    /// picture) and `incoming` (absent without a destination), both aspect-filled.
    struct Stage {
        std::shared_ptr<platform::Window> window;
        std::shared_ptr<ui::View> root;
        std::shared_ptr<ui::View> strip;
        std::shared_ptr<ui::View> old;
        std::shared_ptr<ui::View> incoming;
        double width = 0;
        bool hasOutgoing = false;
        /// What `old` and `incoming` show (null: nothing). Set through `showOutgoing` and
        /// `showIncoming`, which give the layer its contents too.
        SharedSurfaceFrame oldPicture;
        SharedSurfaceFrame incomingPicture;

        void showOutgoing(SharedSurfaceFrame picture);
        /// Nothing without an incoming layer.
        void showIncoming(SharedSurfaceFrame picture);
    };
    using SharedStage = std::shared_ptr<Stage>;

    /// Covers kept on screen after a finish was cut short, with what each last showed.
    struct Carried {
        FrameTable images;
        std::vector<SharedStage> covers;
    };

    /// What the captures and covers are made with.
    struct Services {
        OverlayContext context;
        platform::CaptureService& captures;
        /// Only its permission check is used: without access no gesture takes pictures.
        platform::ScreenCapture& access = platform::ScreenCapture::none();
        InputTrace& trace = InputTrace::shared();
        /// Where desktop pictures are asked for (none: no display has one).
        platform::Workspace* workspace = nullptr;
    };

    /// The daemon's side, called on the main thread.
    struct Callbacks {
        /// Displays whose content does not follow workspace switches (no pictures, no cover).
        std::function<std::set<std::string>()> pinnedDisplays;
        std::function<std::optional<Target>(SwipeDirection)> resolveTarget;
        /// Makes the real switch; returns once it is under way.
        std::function<void(const std::string& workspaceID)> performSwitch;
        /// Answers, possibly later but on the main thread, whether the real windows stand
        /// where the model wants them.
        std::function<void(std::function<void(bool)>)> isSettled;
        /// Displays showing a full-screen window (absent: none); while there is one, no
        /// gesture starts.
        std::function<std::set<std::string>()> displaysShowingFullScreen;
    };

    static std::shared_ptr<InteractiveSwipeController> create(Services services,
                                                              Callbacks callbacks);
    InteractiveSwipeController(Services services, Callbacks callbacks);
    ~InteractiveSwipeController();
    InteractiveSwipeController(const InteractiveSwipeController&) = delete;
    InteractiveSwipeController& operator=(const InteractiveSwipeController&) = delete;

    /// The window numbers of the cover windows, which every window picture leaves out.
    std::set<std::uint32_t> coverIDs() const;

    // The gesture (+Gesture.cpp), driven by the four-finger router and `animateDiscrete`.

    /// Brings cover windows, capture requests and wallpapers up to date for the connected
    /// displays and takes one capture ahead, so that the first gesture is quick.
    void warmUp();
    /// Finger contact: starts taking the outgoing pictures and unpacking the neighbours'.
    void prepare();
    /// The gesture turned out not to be horizontal.
    void cancelPreparation();
    /// The first horizontal movement: resolves the target and puts up the covers.
    /// Whether the gesture was accepted.
    bool begin(SwipeDirection direction);
    void update(float travel);
    /// The fingers left after a horizontal movement: commits or springs back.
    void end(float travel, float velocity);
    /// A switch in a direction no fingers track, played as one animation.
    void animateDiscrete(SwipeDirection direction);
    /// Animates the strip to its end, keeps or undoes the switch, then lifts the covers
    /// once the desktop has settled.
    void finish(bool commit, double speed);
    /// Cuts a running finish short; its covers stay up as the carried cover.
    void completeFinishingGesture();
    /// Lifts the carried cover once the desktop has settled.
    void releaseCarriedCover();
    /// Fades `covers` out and orders their windows out, unless a newer gesture took one over.
    void lift(std::vector<SharedStage> covers);

    // Pictures of hidden workspaces (+Previews.cpp).

    /// Fetches every display's wallpaper into `wallpapers`, packed off the main thread (a display
    /// without one keeps its desktop picture file's, when it has one), then composes with them.
    void loadWallpapersAndPreviews();
    /// Composes a picture for every workspace and display of `previewSpecs` that has no
    /// captured one, in the background, storing each in the cache as it is made. Refused
    /// while a run goes on or covers are up, and, unless forced, for 20 seconds after the
    /// last start. `initial`: the wallpapers to draw on (else fetched).
    void composePreviews(bool force, std::optional<WorkspacePreviews::Wallpapers> initial);
    /// After covers are lifted, a refresh of the composed pictures is asked for this late.
    static constexpr double composeAfterLift = 1.5;
    /// A run that made fewer pictures than it set out to (a capture past its limit, covers
    /// going up) is tried again this long after it ended, at most `composeRetries` times in
    /// a row, each wait twice the last.
    static constexpr double composeRetryDelay = 2;
    static constexpr int composeRetries = 4;

    // Pictures kept between swipes (+Leaving.cpp).

    /// A switch that no swipe makes is about to leave `workspaceID`: every display's picture
    /// is taken as it is now and kept as that workspace's captured one, as a swipe does.
    /// `done` runs on the main thread once the pictures are in (or none could be taken,
    /// within `captureLimit`), at once when covers are up or a gesture runs.
    void keepLeavingPictures(const std::string& workspaceID, std::function<void()> done);
    /// The model changed: once it has been still for `composeAfterChange`, composed
    /// pictures that no longer show their workspace as the model lays it out are dropped
    /// and made again.
    void modelChanged();
    static constexpr double composeAfterChange = 1.5;
    /// Drops every composed picture made from other windows or frames than `specs` plan,
    /// and those of workspaces and displays that no longer show anything; whether one was
    /// dropped.
    bool dropStaleComposed(const std::vector<WorkspacePreviewSpec>& specs);

    /// Every workspace picture, workspaces in ascending order, then every wallpaper, for
    /// the diagnostic export (+Export.cpp).
    std::vector<PreviewExport> previewExports() const;

    // Captures and destination pictures (+Captures.cpp).

    /// Capture requests for every display the capture service offers, leaving out the
    /// windows `excluding` names: the picture in the display's pixels, the pointer hidden.
    /// Empty when the service cannot tell what there is. Call on the main thread (it reads
    /// the screens' scales there); the task resolves from the service's side.
    static std::shared_ptr<RequestTask> buildRequests(const Services& services,
                                                      std::set<std::uint32_t> excluding);
    /// The prepared requests, built at most once at a time and kept unless the display
    /// epoch moved while they were built. `done` may run inside this call.
    void preparedRequests(std::function<void(const RequestTable&)> done);
    /// Captures every display of `requests` not in `excludingPinned` at once, one child on
    /// a global queue each; the task resolves with the displays that gave a picture within
    /// `captureLimit`, at once when there is nothing to capture.
    static std::shared_ptr<CaptureTask> capture(const Services& services,
                                                const RequestTable& requests,
                                                const std::set<std::string>& excludingPinned);
    /// Starts unpacking the packed pictures of these workspaces (any display), and the
    /// wallpaper of every display where one of them has no picture.
    void prepareDestinations(const std::vector<std::string>& workspaceIDs);
    /// The prepared task of `picture`, handed over once; else a new preparation.
    SharedFrameTask takeDestination(const SharedSwipePicture& picture);
    void discardDestinations();

    // Covers (+Covers.cpp).

    /// The display's pooled cover window at `frame` (screen points): an opaque one, or with
    /// `clear` one that blends. A new one empties the prepared requests, so that the
    /// next build leaves it out.
    std::shared_ptr<platform::Window> overlayWindow(const std::string& displayUUID,
                                                    const platform::ScreenRect& frame,
                                                    bool clear = false);
    /// Makes a stage for every screen that follows workspace switches, clear but for the
    /// destination's picture beside the display; it is shown once `installOutgoing` ran.
    /// Returns the destination pictures still being unpacked, by display.
    std::map<std::string, SharedFrameTask> buildStages(const Target& target);
    /// Shows the captured outgoing pictures: each over its display at once, then easing
    /// into its slot on the strip within `outgoingCatchUp`. Those covers are opaque and shown
    /// from this picture on, never blank; a stage without its picture is shown clear in a
    /// window that blends (the destination slides over the live display).
    void installOutgoing(const FrameTable& pictures);
    /// Places every strip at `progress`. Animated, the strips move there over `duration`
    /// along `timing`, joining the animator transaction the caller has open.
    void applyProgress(bool animated, double duration = 0,
                       ui::Animator::Timing timing = ui::TimingCurve::easeOut());
    /// Drops the covers, wallpapers and cached pictures of displays not in `connected`.
    void forgetDisplaysExcept(const std::set<std::string>& connected);

    /// The strip's shift at `progress` for a display `width` wide.
    double stripShift(double width) const {
        return direction == SwipeDirection::right ? width * progress : -width * progress;
    }

    // Fixed callbacks and the two set at start-up.
    const Callbacks callbacks;
    std::function<std::vector<WorkspacePreviewSpec>()> previewSpecs;
    std::function<void()> onFingersLifted;

    // State, in the order the swipe's steps use it.
    std::shared_ptr<CaptureTask> captureTask;
    SwipePictureCache<SharedSwipePicture> cache;
    std::map<const SwipePicture*, std::pair<SharedSwipePicture, SharedFrameTask>> preparedPictures;
    std::optional<std::string> captureTicket;
    std::set<std::string> notWorkspaceImages;
    WallpaperTable wallpapers;
    bool composing = false;
    double lastComposed = -std::numeric_limits<double>::infinity();
    /// The windows each composed picture was made from, by workspace and display.
    std::map<std::pair<std::string, std::string>, std::vector<WorkspacePreviewSpec::Window>>
        composedFrom;
    /// Spoiled runs in a row, and the retry waiting for its time.
    int composeFailures = 0;
    /// Held weakly: the main queue owns them.
    std::weak_ptr<WorkItem> composeRetry, changeSettle;
    std::map<std::string, std::shared_ptr<platform::Window>> pool;
    /// Windows that blend, made only for a stage whose outgoing picture did not come.
    std::map<std::string, std::shared_ptr<platform::Window>> clearPool;
    RequestTable requests;
    std::shared_ptr<RequestTask> requestsTask;
    std::map<std::string, SharedStage> stages;
    SwipeDirection direction = SwipeDirection::left;
    std::optional<Target> target;
    double progress = 0;
    bool switched = false;
    bool finishing = false;
    bool committing = false;
    std::optional<Carried> carried;
    std::int64_t gesture = 0;
    std::optional<std::string> uncoveredTarget;
    /// Covers are on screen, as stages or carried. Written on the main thread only; read
    /// anywhere, and a stale read only delays or lets through one pass.
    std::atomic<bool> coverIsUp{false};

    const Services& services() const { return services_; }

  private:
    struct CompositionRun;
    /// The screens with their display keys, in screen order; the first of a key wins.
    std::vector<std::pair<platform::Screen, std::string>> keyedScreens() const;
    WorkspacePreviews::Services previewServices() const;
    void loadFileWallpaper(const std::string& url, const platform::Screen& screen,
                           const std::string& displayUUID);
    void continueComposition(std::shared_ptr<CompositionRun> run);
    void finishComposition(const std::shared_ptr<CompositionRun>& run);
    /// After a run that made fewer pictures than it selected: the next run is tried soon.
    void retryIfSpoiled(const CompositionRun& run);

    bool captureAllowed() const;
    bool paused() const;
    bool hasDestination() const { return target && target->toWorkspaceID.has_value(); }
    void runBeginTask(std::int64_t gesture, std::map<std::string, SharedFrameTask> incoming,
                      std::shared_ptr<CaptureTask> capture, Target target,
                      std::optional<std::string> ticket);
    void runFinishTask(double duration, std::int64_t gesture, bool commit, bool settle,
                       Perf::Interval interval);
    /// Calls `done` on the main thread once `isSettled` answers yes or `settleLimit` passed,
    /// whichever comes first; an answer after the limit is ignored.
    void waitUntilSettled(std::function<void()> done);
    std::vector<SharedStage> takeStages();

    Services services_;
};

}  // namespace orvane
