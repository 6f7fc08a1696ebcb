/*
 * Decides when a showcase needs a new picture and at which loop time. The setters ignore an
 * unchanged value and otherwise store it and call update, which starts or ends the frame
 * subscription for the current mode. Times reach the content through deliver alone, which also
 * remembers the last one.
 */
#include "ShowcaseLoop.h"

#include <chrono>

namespace orvane::showcase {

ShowcaseLoop::ShowcaseLoop(double duration, double still, platform::Runtime& runtime,
                           ui::Animator& animator, Content content)
    : timing_{duration, still},
      runtime_(runtime),
      animator_(animator),
      content_(std::move(content)) {}

double ShowcaseLoop::uptime() const {
    return std::chrono::duration<double>(runtime_.clock().uptime().time_since_epoch()).count();
}

void ShowcaseLoop::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // Taken once: hiding and showing again keeps the old start, so the loop returns at the place
    // its clock has reached.
    if (shown_ && !start_) start_ = uptime();
    update();
}

void ShowcaseLoop::setShowcasePaused(bool paused) {
    if (paused == inputs_.paused) return;
    inputs_.paused = paused;
    update();
}

void ShowcaseLoop::setShowcaseTime(std::optional<double> time) {
    if (time == inputs_.fixedTime) return;
    inputs_.fixedTime = time;
    update();
}

void ShowcaseLoop::setReduceMotion(bool on) {
    if (on == inputs_.reduceMotion) return;
    inputs_.reduceMotion = on;
    update();
}

void ShowcaseLoop::update() {
    if (!shown_) {
        frames_.reset();
        return;
    }
    switch (mode()) {
        case ShowcaseLoopMode::playing:
            // A running subscription is kept, so updates while playing do not subscribe twice. The
            // first picture is delivered at once rather than a frame later.
            if (!frames_.isActive()) {
                deliver(uptime());
                frames_ = animator_.onFrame(1.0 / 60, [this](double now) { deliver(now); });
            }
            break;
        case ShowcaseLoopMode::paused:
            frames_.reset();
            // A loop first shown while paused still shows one picture, where its clock is.
            if (!lastTime_) deliver(uptime());
            break;
        case ShowcaseLoopMode::reduced:
        case ShowcaseLoopMode::pinned:
            // Frames stop before the comparison below. An empty `lastTime_` equals no number, so a
            // loop without a picture gets one here.
            frames_.reset();
            // One picture, drawn again only for another instant.
            if (const double now = uptime();
                lastTime_ != timing_.at(inputs_, now - start_.value_or(now)))
                deliver(now);
            break;
    }
}

void ShowcaseLoop::deliver(double now) {
    // With a start of 100 and `now` at 103.5, the timing is asked for 3.5 seconds elapsed; without
    // a start the elapsed time is 0.
    const double t = timing_.at(inputs_, now - start_.value_or(now));
    lastTime_ = t;
    if (content_) content_(t);
}

}  // namespace orvane::showcase
