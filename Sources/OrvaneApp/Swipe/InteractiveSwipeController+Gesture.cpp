/*
 * Runs a swipe from its preparation until the desktop is uncovered again. `prepare` starts the
 * capture, `begin` builds the covers, `update` moves them, and `end` or `animateDiscrete` leads to
 * `finish`, which animates to the goal, switches workspace if that is still due, and lifts the
 * covers once the desktop has settled. The delayed steps up to the lift remember the number in
 * `gesture` and stop when it has changed. A gesture that starts during a finish inherits the old
 * covers through `carried`, whose pictures become its outgoing ones.
 */
#include <cmath>

#include "Gestures/SwipePhysics.h"
#include "Swipe/InteractiveSwipeController.h"
#include "Swipe/SwipeCoverContent.h"

namespace orvane {

namespace {

const char* text(bool value) {
    return value ? "true" : "false";
}

/// One wait for the desktop to settle: asks again every `settlePoll` seconds while the
/// answer is no, and ends at `settleLimit` whatever answer is pending (one unresponsive
/// application must not hold opaque pictures over every display). Runs `done` once.
struct SettleWait : std::enable_shared_from_this<SettleWait> {
    using Ask = std::function<void(std::function<void(bool)>)>;
    SettleWait(Scheduler& main, Ask ask, std::function<void()> done)
        : main(main), ask(std::move(ask)), done(std::move(done)) {}

    // The deadline is set before the first question, because an answer given at once runs `end`,
    // which has to find the deadline to cancel it.
    void start() {
        auto self = shared_from_this();
        deadline = main.asyncAfter(delayFromSeconds(InteractiveSwipeController::settleLimit),
                                   [self] { self->end(); });
        poll();
    }
    void poll() {
        // A poll already queued when the deadline passes still runs, and stops here.
        if (over) return;
        // With nothing to ask, the desktop counts as settled and `done` runs straight away.
        if (!ask) return end();
        auto self = shared_from_this();
        // The callbacks hold the wait strongly, since `waitUntilSettled` keeps no reference to it
        // after starting it.
        ask([self](bool settled) {
            if (self->over) return;  // the deadline came first
            if (settled) return self->end();
            self->main.asyncAfter(delayFromSeconds(InteractiveSwipeController::settlePoll),
                                  [self] { self->poll(); });
        });
    }
    void end() {
        if (over) return;
        // Set before `done` runs, so that an answer or poll arriving later cannot run it again.
        over = true;
        if (auto expiry = deadline.lock()) expiry->cancel();
        std::move(done)();
    }

    Scheduler& main;
    Ask ask;
    std::function<void()> done;
    /// The queue owns the deadline, which owns this wait: held weakly, so a wait whose
    /// queue goes away first is freed with it.
    std::weak_ptr<WorkItem> deadline;
    bool over = false;
};

// Keyed by window rather than display, since one display can have both an opaque and a clear
// window.
std::string stageLiftKey(const InteractiveSwipeController::Stage& stage) {
    return "swipe.lift:" + std::to_string(stage.window->number());
}

}  // namespace

bool InteractiveSwipeController::captureAllowed() const {
    return services_.access.preflightAccess();
}

// One display showing full screen pauses swiping on all of them. Without the callback nothing
// counts as paused.
bool InteractiveSwipeController::paused() const {
    return callbacks.displaysShowingFullScreen && !callbacks.displaysShowingFullScreen().empty();
}

// Leaves `stages` empty at once, which the other methods read as no gesture covering the screen;
// the caller now owns the covers and has to lift or carry them.
std::vector<InteractiveSwipeController::SharedStage> InteractiveSwipeController::takeStages() {
    std::vector<SharedStage> taken;
    for (auto& [displayUUID, stage] : stages) taken.push_back(std::move(stage));
    stages.clear();
    return taken;
}

// Brings windows, wallpapers and requests in line with the connected displays before they are
// needed. `prepare` calls it again when a capture returned too few pictures.
void InteractiveSwipeController::warmUp() {
    platform::DisplayServer& displays = services_.context.displays;
    std::map<std::string, platform::ScreenRect> frames;
    for (const auto& screen : displays.screens()) {
        if (!screen.screenNumber) continue;
        std::optional<std::string> uuid = displays.uuidString(*screen.screenNumber);
        if (uuid && !uuid->empty()) frames.emplace(*uuid, screen.frame);
    }
    std::set<std::string> connected;
    for (const auto& entry : frames) connected.insert(entry.first);
    // Comes before the permission test, so that displays that are gone are forgotten even when
    // capturing is not allowed.
    forgetDisplaysExcept(connected);
    if (!captureAllowed()) return;
    // The windows are made before the requests are built, because making one later clears the
    // requests and forgets the build.
    for (const auto& [displayUUID, frame] : frames) overlayWindow(displayUUID, frame);
    loadWallpapersAndPreviews();

    requests.clear();
    requestsTask = buildRequests(services_, coverIDs());
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    requestsTask->then(
        [weak, epoch = cache.displayEpoch(),
         task = std::weak_ptr<RequestTask>(requestsTask)](const RequestTable& built) {
            auto self = weak.lock();
            // Forgotten when a cover window was made meanwhile: built without it.
            if (!self || self->cache.displayEpoch() != epoch || self->requestsTask != task.lock())
                return;
            self->requests = built;
            // Taken only so that the first real capture is quick; the pictures are dropped.
            if (self->services_.captures.firstCaptureIsSlow()) capture(self->services_, built, {});
        });
}

// Starts what `begin` will need while the direction is still open: the destination pictures of
// both sides and the capture of what is on screen now. A finishing gesture is completed first,
// which empties `stages` and leaves its pictures in `carried`. Covers of a gesture still in
// progress, or a full-screen display, stop it.
void InteractiveSwipeController::prepare() {
    completeFinishingGesture();
    if (!captureAllowed() || !stages.empty() || paused()) return;
    // An earlier preparation is cancelled, and the callback below checks for that before it starts
    // a capture.
    if (captureTask) captureTask->cancel();
    captureTask = nullptr;
    captureTicket.reset();

    std::optional<Target> left, right;
    if (callbacks.resolveTarget) {
        left = callbacks.resolveTarget(SwipeDirection::left);
        right = callbacks.resolveTarget(SwipeDirection::right);
    }
    // A composed picture of a layout the model has left would slide in wrong.
    if (previewSpecs && !composedFrom.empty()) dropStaleComposed(previewSpecs());
    std::vector<std::string> neighbours;
    for (const auto* side : {&left, &right})
        if (*side && (*side)->toWorkspaceID) neighbours.push_back(*(*side)->toWorkspaceID);
    prepareDestinations(neighbours);

    Scheduler& main = services_.context.runtime.mainQueue();
    if (carried) {
        // The screen still shows the carried cover: its pictures are the outgoing ones.
        notWorkspaceImages.clear();
        for (const auto& entry : carried->images) notWorkspaceImages.insert(entry.first);
        // Already resolved, so no capture is made. The ticket stays empty on this path, which
        // keeps `runBeginTask` from storing these pictures in the cache.
        captureTask = CaptureTask::resolved(main, carried->images);
        return;
    }
    // The ticket is taken before the capture starts and goes to the cache along with the pictures.
    // Without one they are shown but not stored.
    if (left) captureTicket = cache.ticket(left->fromWorkspaceID);
    std::set<std::string> pinned =
        callbacks.pinnedDisplays ? callbacks.pinnedDisplays() : std::set<std::string>{};
    notWorkspaceImages = callbacks.displaysShowingFullScreen ? callbacks.displaysShowingFullScreen()
                                                             : std::set<std::string>{};
    // Stands for the whole chain of building requests and capturing, so that `begin` can attach to
    // it before either has finished.
    auto task = std::make_shared<CaptureTask>(main);
    captureTask = task;
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    preparedRequests([weak, task, pinned = std::move(pinned)](const RequestTable& prepared) {
        auto self = weak.lock();
        // An abandoned task is resolved as well, with no pictures, so that whoever waits on it is
        // not left waiting.
        if (!self || task->isCancelled()) return task->resolve({});
        std::size_t expected = 0;
        for (const auto& entry : prepared) expected += pinned.count(entry.first) ? 0 : 1;
        capture(self->services_, prepared, pinned)
            ->then([weak, task, expected](const FrameTable& pictures) {
                // With three prepared displays of which one is pinned, two pictures are expected.
                // If only one comes, the requests are built anew for later swipes, while this one
                // goes on with what it got.
                if (pictures.size() < expected)
                    if (auto self = weak.lock()) self->warmUp();
                task->resolve(pictures);
            });
    });
}

// Undoes `prepare` when no gesture follows, and does nothing once there are stages. A carried
// cover is released too, as no new gesture will take it over.
void InteractiveSwipeController::cancelPreparation() {
    if (!stages.empty()) return;
    if (captureTask) captureTask->cancel();
    captureTask = nullptr;
    discardDestinations();
    releaseCarriedCover();
}

// Returns false, after releasing any carried cover and the prepared pictures, if a gesture is in
// progress, swiping is paused, there is no target or capturing is not allowed. True does not
// promise covers: if no stage was built, the destination waits in `uncoveredTarget`, and `end` or
// `animateDiscrete` switches to it without pictures.
bool InteractiveSwipeController::begin(SwipeDirection towards) {
    completeFinishingGesture();
    const bool isPaused = paused();
    std::optional<Target> resolved;
    if (stages.empty() && !isPaused && callbacks.resolveTarget)
        resolved = callbacks.resolveTarget(towards);
    if (!stages.empty() || isPaused || !resolved || !captureAllowed()) {
        services_.trace.log([&] {
            return std::string("swipe begin IGNORED active=") + text(!stages.empty()) +
                   " finishing=" + text(finishing) + " paused=" + text(isPaused);
        });
        releaseCarriedCover();
        discardDestinations();
        return false;
    }
    // From here on the delayed steps of earlier gestures find another number and stop.
    ++gesture;
    services_.trace.log([&] {
        return "swipe begin ok gesture=" + std::to_string(gesture) +
               " from=" + resolved->fromWorkspaceID +
               " to=" + resolved->toWorkspaceID.value_or("-");
    });
    direction = towards;
    target = resolved;
    progress = 0;
    switched = false;
    finishing = false;
    // Without an earlier `prepare` the capture starts only now. It has to come before
    // `buildStages`, since `prepare` refuses to run once stages exist.
    if (!captureTask) prepare();

    std::map<std::string, SharedFrameTask> incoming = buildStages(*target);
    if (stages.empty())
        uncoveredTarget = target->toWorkspaceID;
    else
        uncoveredTarget.reset();
    if (carried) {
        // The pool hands out one window per display: a carried cover whose window a new
        // stage uses is taken over. The rest are lifted once `carried` is gone, so that
        // `coverIsUp` does not stay true over nothing.
        std::set<const platform::Window*> taken;
        // Windows are compared by identity, since a carried cover and a new stage are different
        // objects even when they share a pooled window.
        for (const auto& [displayUUID, stage] : stages) taken.insert(stage->window.get());
        std::vector<SharedStage> rest;
        for (auto& cover : carried->covers)
            if (!taken.count(cover->window.get())) rest.push_back(std::move(cover));
        carried.reset();
        lift(std::move(rest));
    }
    runBeginTask(gesture, std::move(incoming), captureTask, *target, captureTicket);
    discardDestinations();
    return true;
}

// Attaches the incoming pictures and the outgoing capture separately, so they may arrive in either
// order. Each checks on arrival that the gesture is still the one it was started for.
void InteractiveSwipeController::runBeginTask(std::int64_t counter,
                                              std::map<std::string, SharedFrameTask> incoming,
                                              std::shared_ptr<CaptureTask> pictures, Target begun,
                                              std::optional<std::string> ticket) {
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    for (auto& [displayUUID, task] : incoming) {
        task->then([weak, counter, displayUUID = displayUUID](const SharedSurfaceFrame& frame) {
            auto self = weak.lock();
            if (!self || self->gesture != counter) return;
            auto stage = self->stages.find(displayUUID);
            if (stage == self->stages.end() || !stage->second->incoming) return;
            if (frame) return stage->second->showIncoming(frame);
            // The picture did not restore: the wallpaper stands in (once; null if that was it).
            auto wallpaper = self->wallpapers.find(displayUUID);
            const SharedSwipePicture picture =
                wallpaper == self->wallpapers.end() ? nullptr : wallpaper->second;
            // A wallpaper already unpacked, or a missing one, settles it here; only one still
            // packed takes another round.
            if (!picture || picture->frame())
                return stage->second->showIncoming(picture ? picture->frame() : nullptr);
            picture->prepare(self->services_.context.runtime)
                ->then([weak, counter, displayUUID](const SharedSurfaceFrame& restored) {
                    auto self = weak.lock();
                    if (!self || self->gesture != counter) return;
                    auto stage = self->stages.find(displayUUID);
                    if (stage != self->stages.end() && stage->second->incoming)
                        stage->second->showIncoming(restored);
                });
        });
    }
    auto outgoing = [weak, counter, begun = std::move(begun),
                     ticket = std::move(ticket)](const FrameTable& frames) {
        auto self = weak.lock();
        if (!self || self->gesture != counter || self->stages.empty()) return;
        // The capture also serves as the left workspace's stored picture for later swipes, except
        // on displays that showed something else.
        if (ticket) {
            for (const auto& [displayUUID, frame] : frames) {
                if (self->notWorkspaceImages.count(displayUUID)) continue;
                self->cache.storeCapture(SwipePicture::captured(frame), begun.fromWorkspaceID,
                                         displayUUID, *ticket);
            }
        }
        self->installOutgoing(frames);
        // The workspace is switched behind the covers while the swipe is still going on, so that
        // the desktop has time to change before they lift. The delay counts from the moment the
        // outgoing pictures are installed.
        self->services_.context.runtime.mainQueue().asyncAfter(
            delayFromSeconds(switchDelay), [weak, counter] {
                auto self = weak.lock();
                if (!self || self->gesture != counter || self->stages.empty() || self->switched ||
                    self->finishing || !self->hasDestination())
                    return;
                // A display without an outgoing picture has a clear window, through which the
                // switch would be seen. One such display puts the switch off to the end of the
                // swipe for all.
                for (const auto& [displayUUID, stage] : self->stages)
                    if (!stage->hasOutgoing) return;
                auto interval = Perf::begin("SwipeSwitch");
                if (self->callbacks.performSwitch)
                    self->callbacks.performSwitch(*self->target->toWorkspaceID);
                Perf::end("SwipeSwitch", interval);
                // Tells `finish` to switch back if the swipe is abandoned, and `runFinishTask` not
                // to switch a second time.
                self->switched = true;
            });
    };
    // Without a capture task an empty table takes the same path, so the windows still come up, all
    // of them clear.
    if (pictures)
        pictures->then(std::move(outgoing));
    else
        CaptureTask::resolved(services_.context.runtime.mainQueue(), {})->then(std::move(outgoing));
}

// Ignored once the finish has begun, because the strips then belong to its animation.
void InteractiveSwipeController::update(float travel) {
    if (finishing) return;
    progress = SwipePhysics::progress(travel, direction == SwipeDirection::left, hasDestination());
    applyProgress(false);
}

void InteractiveSwipeController::end(float travel, float velocity) {
    const bool towardsLeft = direction == SwipeDirection::left;
    // No covers were built, so there is nothing to animate: the same commit test decides, and the
    // switch is made directly. The reached progress is worked out locally and not kept.
    if (stages.empty() && uncoveredTarget) {
        const std::string workspaceID = *uncoveredTarget;
        uncoveredTarget.reset();
        const double reached = SwipePhysics::progress(travel, towardsLeft, true);
        if (!SwipePhysics::commits(reached, velocity, towardsLeft, true)) return;
        services_.trace.log([&] { return "swipe without covers: switching to " + workspaceID; });
        if (callbacks.performSwitch) callbacks.performSwitch(workspaceID);
        return;
    }
    // The last travel is applied first, since both the commit test and `finish` read `progress`.
    update(travel);
    finish(SwipePhysics::commits(progress, velocity, towardsLeft, hasDestination()),
           std::abs(velocity));
}

// Plays a whole swipe without fingers: it prepares, begins and commits at once, from progress 0
// and with no speed. If no covers could be built, it switches directly.
void InteractiveSwipeController::animateDiscrete(SwipeDirection towards) {
    prepare();
    const bool accepted = begin(towards);
    if (accepted && !stages.empty()) return finish(true, 0);
    if (!uncoveredTarget) return;
    const std::string workspaceID = *uncoveredTarget;
    uncoveredTarget.reset();
    if (callbacks.performSwitch) callbacks.performSwitch(workspaceID);
}

// Ends the gesture towards 1 when committed or back to 0 when abandoned. It runs once per gesture,
// as `finishing` turns a second call away.
void InteractiveSwipeController::finish(bool commit, double speed) {
    if (stages.empty() || finishing) {
        services_.trace.log(
            [&] { return std::string("swipe finish IGNORED active=") + text(!stages.empty()); });
        return;
    }
    services_.trace.log([&] {
        char reached[32];
        std::snprintf(reached, sizeof reached, "%g", progress);
        return std::string("swipe finish commit=") + text(commit) + " progress=" + reached +
               " target=" + (target ? target->toWorkspaceID.value_or("-") : "-") +
               " carried=" + text(carried.has_value());
    });
    finishing = true;
    committing = commit;
    const std::int64_t counter = gesture;
    const double goal = commit ? 1 : 0;
    // Worked out from the progress the fingers reached, so this has to come before `progress` is
    // set to the goal.
    const double duration = SwipePhysics::finishDuration(progress, goal, speed);
    if (!commit && switched) {
        // The real desktop goes back while the covers still show pictures.
        if (callbacks.performSwitch) callbacks.performSwitch(target->fromWorkspaceID);
        switched = false;
    }
    progress = goal;
    constexpr auto curve = SwipePhysics::finishCurve;
    applyProgress(true, duration, ui::TimingCurve(curve.x1, curve.y1, curve.x2, curve.y2));
    if (onFingersLifted) onFingersLifted();
    runFinishTask(duration, counter, commit, !commit && hasDestination(),
                  Perf::begin("SwipeSettle"));
}

// Waits for the animation, makes the switch if it is still due, waits for the desktop to settle
// and then lifts the covers.
void InteractiveSwipeController::runFinishTask(double duration, std::int64_t counter, bool commit,
                                               bool settle, Perf::Interval interval) {
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    auto liftAll = [weak, counter, interval] {
        Perf::end("SwipeSettle", interval);
        auto self = weak.lock();
        // Checked again because a new gesture can begin during the wait for the desktop and take
        // these covers over.
        if (!self || self->gesture != counter) return;
        self->captureTask = nullptr;
        self->lift(self->takeStages());
    };
    services_.context.runtime.mainQueue().asyncAfter(
        delayFromSeconds(duration), [weak, counter, commit, settle, liftAll] {
            auto self = weak.lock();
            // A newer gesture took the covers over.
            if (!self || self->gesture != counter) return;
            // Still due when the early switch did not happen, as after a quick swipe that ended
            // before its delay had passed.
            if (commit && !self->switched && self->hasDestination()) {
                if (self->callbacks.performSwitch)
                    self->callbacks.performSwitch(*self->target->toWorkspaceID);
                self->switched = true;
            }
            // An abandoned swipe without a destination never changed the desktop, so there is
            // nothing to wait for. One with a destination may have switched there and back.
            if (!commit && !settle) return liftAll();
            self->waitUntilSettled(liftAll);
        });
}

void InteractiveSwipeController::waitUntilSettled(std::function<void()> done) {
    std::make_shared<SettleWait>(services_.context.runtime.mainQueue(), callbacks.isSettled,
                                 std::move(done))
        ->start();
}

// Cuts a finish short so that a new gesture can start. Counting up stops the old gesture's delayed
// steps, and therefore a switch that a committed swipe still owes is made here.
void InteractiveSwipeController::completeFinishingGesture() {
    if (stages.empty() || !finishing) return;
    ++gesture;
    if (committing && !switched && hasDestination()) {
        if (callbacks.performSwitch) callbacks.performSwitch(*target->toWorkspaceID);
        switched = true;
    }
    Carried kept;
    for (const auto& [displayUUID, stage] : stages) {
        if (committing && !stage->incoming) continue;
        // The picture the finish was heading for: the incoming one if committed, the old one if
        // abandoned. The next gesture starts from it, whatever the animation had reached.
        const SharedSurfaceFrame& shown = committing ? stage->incomingPicture : stage->oldPicture;
        if (shown && shown->surface()) kept.images.emplace(displayUUID, shown);
    }
    // The windows stay on screen; `begin` reuses or lifts them, and `releaseCarriedCover` lifts
    // them if no gesture follows.
    kept.covers = takeStages();
    carried = std::move(kept);
    coverIsUp = true;
    captureTask = nullptr;
}

// Lifts a carried cover that no gesture took over, but only once the desktop has settled, because
// the switch may have been made a moment ago. `carried` is emptied first, so a second call does
// nothing.
void InteractiveSwipeController::releaseCarriedCover() {
    if (!carried) return;
    std::vector<SharedStage> covers = std::move(carried->covers);
    carried.reset();
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    waitUntilSettled([weak, counter = gesture, covers = std::move(covers)]() mutable {
        auto self = weak.lock();
        if (self && self->gesture == counter && self->stages.empty()) self->lift(std::move(covers));
    });
}

// Fades the covers out and then hides their windows. The covers must already be out of `stages`
// and `carried`, because `coverIsUp` is worked out from those two before the fade starts.
void InteractiveSwipeController::lift(std::vector<SharedStage> covers) {
    coverIsUp = !stages.empty() || carried.has_value();
    ui::Animator& animator = services_.context.animator;
    animator.beginTransaction();
    for (const auto& cover : covers) {
        // The window fades, not its picture: an opaque cover's picture would fade to black.
        // A window a new stage took over since is left to it.
        std::weak_ptr<platform::Window> window = cover->window;
        std::weak_ptr<ui::View> root = cover->root;
        animator.animateValue(
            stageLiftKey(*cover), 1, 0, liftDuration, ui::TimingCurve::linear(),
            [window, root](double opacity) {
                auto shown = window.lock();
                auto view = root.lock();
                if (!shown || !view) return;
                auto content = std::dynamic_pointer_cast<SwipeCoverContent>(shown->content());
                if (content && content->hosts(*view)) shown->setAlpha(opacity);
            });
    }
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    services_.context.runtime.mainQueue().asyncAfter(delayFromSeconds(composeAfterLift), [weak] {
        if (auto self = weak.lock()) self->composePreviews(false, std::nullopt);
    });
    // The completion owns the covers and so keeps windows and views alive through the fade, while
    // the animation holds them only weakly.
    animator.commitTransaction([weak, covers = std::move(covers)] {
        auto self = weak.lock();
        if (!self) return;
        for (const auto& cover : covers) {
            const platform::Window* window = cover->window.get();
            // Content alone does not show that a window is in use again: a new stage gets its
            // window in `buildStages` but its content only in `installOutgoing`. Without this
            // test, a fade ending in between would hide the window of a gesture that has just
            // begun.
            bool takenOver = false;
            for (const auto& [displayUUID, stage] : self->stages)
                takenOver = takenOver || stage->window.get() == window;
            if (self->carried)
                for (const auto& kept : self->carried->covers)
                    takenOver = takenOver || kept->window.get() == window;
            auto content = std::dynamic_pointer_cast<SwipeCoverContent>(cover->window->content());
            if (takenOver || !content || !content->hosts(*cover->root)) continue;
            cover->window->orderOut();
            // Lets go of the views and pictures, while the window itself stays in its pool for the
            // next swipe.
            cover->window->setContent(nullptr);
        }
    });
}

}  // namespace orvane
