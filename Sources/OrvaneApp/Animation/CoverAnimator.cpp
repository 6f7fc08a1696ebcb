/*
 * Runs the life of a cover, from the request through capture, flight or live resize to landing and
 * fade-out. A run asks for pictures, plays the scene once they arrive and then polls until the
 * real window has landed; a resize shows its scene until it is ended and joins the same landing.
 * One flag admits a single animation or resize at a time and stays set until the cover has faded
 * out. Callbacks left on the queue test a shared alive flag before they use the animator, and
 * resizes also carry a serial that tells late pictures from current ones.
 */
#include "Animation/CoverAnimator.h"

#include <chrono>
#include <cstdio>

#include "Concurrency/Scheduler.h"

namespace orvane {

namespace {

std::string describe(const Rect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.x, r.y, r.width, r.height);
    return text;
}

}  // namespace

CoverAnimator::CoverAnimator(OverlayContext context, platform::CaptureService& captures,
                             Trace trace)
    : context_(context), captures_(captures), trace_(std::move(trace)) {}

// Clearing the flag turns callbacks still in flight into no-ops, or into a bare apply in run's
// case. The frame subscription is dropped explicitly because a queued callback may still hold the
// scene.
CoverAnimator::~CoverAnimator() {
    *alive_ = false;
    if (lastScene_) lastScene_->presenting.reset();
    if (cover_) cover_->close();
}

// Seconds on the runtime's uptime clock. The values serve as differences here, so the clock's
// starting point doesn't matter.
double CoverAnimator::mediaTime() const {
    return std::chrono::duration<double>(context_.runtime.clock().uptime().time_since_epoch())
        .count();
}

// Each way through calls `apply` once if it is given, so the real change isn't lost when the
// animation is skipped.
void CoverAnimator::run(Move move, std::function<void()> apply) {
    if (running_) {
        trace("centre animation skipped: one running");
        if (apply) apply();
        return;
    }
    running_ = true;
    const double started = mediaTime();
    std::weak_ptr<bool> alive = alive_;
    // On the heap, so that the move outlives this call and stays at one address while the capture
    // is under way.
    auto shared = std::make_shared<Move>(std::move(move));
    prepare(*shared, [this, alive, shared, apply = std::move(apply),
                      started](std::optional<Pictures> pictures) mutable {
        auto a = alive.lock();
        // The animator is gone: the change is applied without touching any member, not even the
        // trace.
        if (!a || !*a) {
            if (apply) apply();
            return;
        }
        const Move& move = *shared;
        if (!pictures) {
            trace("centre animation skipped: capture failed");
            // Cleared before `apply`, so that a new run started from inside it is accepted.
            running_ = false;
            if (apply) apply();
            return;
        }
        const std::string& uuid = move.display.uuid;
        // Replaces whatever was kept for this display. If windows 7 and 9 faded out, a later move
        // in which 7 alone appears can use this picture, while one with 7 and 12 can't and leaves
        // the entry in place.
        if (pictures->fading) leftViews_[uuid] = LeftView{move.fadingWindowIDs, pictures->fading};
        if (!move.appearingWindowIDs.empty()) {
            if (auto left = leftViews_.find(uuid); left != leftViews_.end()) {
                bool all = true;
                for (auto id : move.appearingWindowIDs)
                    all = all && left->second.windowIDs.contains(id);
                if (all) {
                    pictures->appearing = left->second.picture;
                    // A kept picture is used once; the next fade-out stores a fresh one.
                    leftViews_.erase(left);
                }
            }
        }
        char line[512];
        std::snprintf(line, sizeof line, "centre animation: %s from %s to %s, captured in %.0fms",
                      move.centring ? "out" : "back", describe(move.from).c_str(),
                      describe(move.to).c_str(), (mediaTime() - started) * 1000);
        trace(line);
        play(move, *pictures, apply);
    });
}

// Asks `hasLanded` again every 1/60 second until it says yes or 0.8 seconds have passed; with no
// such function the window counts as landed. `waitedSince` is handed on unchanged, so the limit
// covers the whole wait and not a single poll.
void CoverAnimator::land(std::shared_ptr<Scene> scene, std::function<bool()> hasLanded,
                         double waitedSince) {
    const bool landed = !hasLanded || hasLanded();
    const double waited = mediaTime() - waitedSince;
    // A hair under the limit still counts: the polls add up to it in steps of a clock tick.
    const bool timedOut = waited >= landingLimit - 1e-9;
    std::weak_ptr<bool> alive = alive_;
    if (!landed && !timedOut) {
        context_.runtime.mainQueue().asyncAfter(
            delayFromSeconds(landingInterval),
            [this, alive, scene = std::move(scene), hasLanded = std::move(hasLanded), waitedSince] {
                if (auto a = alive.lock(); a && *a) land(scene, hasLanded, waitedSince);
            });
        return;
    }
    char line[128];
    std::snprintf(line, sizeof line, "centre animation: landed after %.0fms%s", waited * 1000,
                  landed ? "" : " (timed out)");
    trace(line);
    context_.runtime.mainQueue().asyncAfter(
        delayFromSeconds(fadeOutPause), [this, alive, scene = std::move(scene)] {
            if (auto a = alive.lock(); !a || !*a) return;
            auto window = scene->window;
            // The completion ignores whether the fade ran to its end and puts the cover away in
            // both cases. The window itself is kept for the next scene.
            context_.animator.animateAlpha(window, 0, fadeOutDuration * slowMotion(), fadeTiming,
                                           [this, alive, scene](bool) {
                                               auto a = alive.lock();
                                               if (!a || !*a) return;
                                               scene->window->orderOut();
                                               scene->window->setContent(nullptr);
                                               scene->presenting.reset();
                                               // Comes last: until here, a run that starts during
                                               // the fade is applied without animation.
                                               running_ = false;
                                           });
        });
}

void CoverAnimator::beginResize(Move move) {
    if (running_) return;
    running_ = true;
    // Stored before the pictures arrive, so that updateResize can already note the latest
    // rectangle.
    resize_ = LiveResize{nullptr, move.to, false};
    const std::uint64_t serial = ++resizeSerial_;
    std::weak_ptr<bool> alive = alive_;
    auto shared = std::make_shared<Move>(std::move(move));
    prepare(*shared, [this, alive, shared, serial](std::optional<Pictures> pictures) {
        auto a = alive.lock();
        // Late pictures of a resize that ended (even if another one began since) show nothing.
        if (!a || !*a || !resize_ || serial != resizeSerial_) return;
        if (!pictures) {
            resize_.reset();
            running_ = false;
            return;
        }
        const Move& move = *shared;
        auto scene = makeScene(move.display.frame, *pictures, move.to, move.icon, true);
        added_.clear();
        liftAnimations(*scene, liftDuration * slowMotion());
        // The pointer may have moved on during the capture, so the frame starts from the latest
        // rectangle and not from the move's.
        const ui::ViewRect at = coverRect(resize_->rect, scene->display);
        scene->frame->setFrame(at);
        scene->icon->setFrame({at.x + at.width / 2 - iconPoints / 2,
                               at.y + at.height / 2 - iconPoints / 2, iconPoints, iconPoints});
        present(*scene);
        resize_->scene = std::move(scene);
    });
}

void CoverAnimator::updateResize(const Rect& rect) {
    if (!resize_ || resize_->ended) return;
    resize_->rect = rect;
    const auto& scene = resize_->scene;
    // Before the scene exists, noting the rectangle is enough.
    if (!scene) return;
    const ui::ViewRect at = coverRect(rect, scene->display);
    scene->frame->setFrame(at);
    scene->icon->setFrame({at.x + at.width / 2 - iconPoints / 2,
                           at.y + at.height / 2 - iconPoints / 2, iconPoints, iconPoints});
    scene->window->display();
}

// Ends a live resize and hands its scene to land. With no resize under way the change is simply
// applied.
void CoverAnimator::endResize(std::function<bool()> hasLanded, std::function<void()> apply) {
    if (!resize_) {
        if (apply) apply();
        return;
    }
    LiveResize record = std::move(*resize_);
    // The resize is taken out before `apply` runs, so calls made from inside it no longer reach
    // this one. The new serial makes a capture still under way drop its pictures.
    resize_.reset();
    ++resizeSerial_;
    if (apply) apply();
    if (!record.scene) {
        // Nothing was ever shown, so there is no fade-out to clear the flag later.
        running_ = false;
        return;
    }
    land(record.scene, std::move(hasLanded), mediaTime());
}

// Gives the resize to the caller and leaves the running flag as it is. The exchange empties the
// optional, which a plain move would leave engaged.
std::optional<CenterAnimator::LiveResize> CoverAnimator::takeResize() {
    ++resizeSerial_;
    return std::exchange(resize_, std::nullopt);
}

}  // namespace orvane
