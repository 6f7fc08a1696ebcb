/*
 * Drives keyed animations and frame callbacks from one repeating timer, which `step` stops when no
 * work is left. `animate`, which the value, rect, alpha and frame forms wrap, stores an entry and
 * starts the timer; `step` then applies current values, ends what has run its time and calls the
 * frame callbacks that are due. Animations end through `finish`, which runs the completion and
 * releases the transaction they joined. Functions passed in may call back into the Animator, so
 * `step` copies them or takes their entry out of the map before running them.
 */
#include "Animator.h"

#include <chrono>

namespace orvane::ui {

// `pending` counts the animations not yet ended plus, during commit, the commit's own hold. The
// completion is posted when the count reaches 0 after commit; reaching 0 earlier does nothing, as
// more animations may still join.
struct Animator::Transaction {
    int pending = 0;
    bool committed = false;
    std::function<void()> completion;

    void release(orvane::Scheduler& main) {
        if (--pending == 0 && committed && completion)
            main.async(std::exchange(completion, nullptr));
    }
};

Animator::Animator(platform::Runtime& runtime, double frameInterval)
    : runtime_(runtime), frameInterval_(frameInterval), alive_(std::make_shared<bool>(true)) {}

// The flag goes down first, so blocks still queued and subscriptions that outlive the Animator
// leave its members alone.
Animator::~Animator() {
    *alive_ = false;
    timer_.reset();
}

double Animator::now() const {
    return std::chrono::duration<double>(runtime_.clock().uptime().time_since_epoch()).count();
}

void Animator::animate(const std::string& key, double duration, Timing timing, Apply apply,
                       Completion completion) {
    // Ends the old animation first, so its completion runs with `false` inside this call, before
    // the new one applies anything.
    cancel(key);
    Animation a;
    a.start = now();
    a.duration = std::holds_alternative<Spring>(timing)
                     ? std::get<Spring>(timing).settlingDuration()
                     : duration;
    a.timing = timing;
    a.apply = std::move(apply);
    a.completion = std::move(completion);
    a.serial = nextSerial_++;
    if (!openTransactions_.empty()) {
        a.transaction = openTransactions_.back();
        ++a.transaction->pending;
    }
    if (a.duration <= 0) {
        if (a.apply) a.apply(1);
        // Shared because `finish` changes the animation, which a captured copy in this non-mutable
        // lambda would not allow. The completion waits for the queue, so it does not run inside
        // `animate`.
        auto done = std::make_shared<Animation>(std::move(a));
        std::weak_ptr<bool> alive = alive_;
        runtime_.mainQueue().async([this, done, alive] {
            if (auto a = alive.lock(); a && *a) finish(*done, true);
        });
        return;
    }
    if (a.apply) a.apply(0);
    animations_.emplace(key, std::move(a));
    ensureTimer();
}

void Animator::animateValue(const std::string& key, double from, double to, double duration,
                            Timing timing, std::function<void(double)> set, Completion completion) {
    animate(
        key, duration, timing,
        [from, to, set = std::move(set)](double p) { set(from + (to - from) * p); },
        std::move(completion));
}

void Animator::animateRect(const std::string& key, ViewRect from, ViewRect to, double duration,
                           Timing timing, std::function<void(const ViewRect&)> set,
                           Completion completion) {
    animate(
        key, duration, timing,
        [from, to, set = std::move(set)](double p) {
            auto mix = [p](double a, double b) { return a + (b - a) * p; };
            set({mix(from.x, to.x), mix(from.y, to.y), mix(from.width, to.width),
                 mix(from.height, to.height)});
        },
        std::move(completion));
}

void Animator::animateAlpha(const std::shared_ptr<platform::Window>& window, double to,
                            double duration, Timing timing, Completion completion) {
    if (!window) return;
    const std::string key = "alpha:" + std::to_string(window->number());
    std::weak_ptr<platform::Window> weak = window;
    // Read before `animate` cancels a running fade, so the new one continues from the alpha
    // reached so far.
    const double from = window->alpha();
    animate(
        key, duration, timing,
        [this, weak, key, from, to](double p) {
            // A lost window only has its key noted here; `step` cancels it once its loops over the
            // animations are done.
            if (auto w = weak.lock())
                w->setAlpha(from + (to - from) * p);
            else
                lost_.push_back(key);
        },
        std::move(completion));
}

void Animator::animateFrame(const std::shared_ptr<platform::Window>& window,
                            const platform::ScreenRect& to, double duration, Timing timing,
                            Completion completion) {
    if (!window) return;
    const std::string key = "frame:" + std::to_string(window->number());
    std::weak_ptr<platform::Window> weak = window;
    const platform::ScreenRect from = window->frame();
    animate(
        key, duration, timing,
        [this, weak, key, from, to](double p) {
            auto mix = [p](double a, double b) { return a + (b - a) * p; };
            if (auto w = weak.lock())
                w->setFrame({mix(from.x, to.x), mix(from.y, to.y), mix(from.width, to.width),
                             mix(from.height, to.height)});
            else
                lost_.push_back(key);
        },
        std::move(completion));
}

void Animator::cancel(const std::string& key) {
    auto it = animations_.find(key);
    if (it == animations_.end()) return;
    // Taken out of the map before `finish`, so the completion finds the key free and can change
    // the map without touching this animation.
    Animation a = std::move(it->second);
    animations_.erase(it);
    finish(a, false);
}

bool Animator::isAnimating(const std::string& key) const {
    return animations_.count(key) != 0;
}

// Both fields are emptied before use, so a second call does nothing. The animation's own
// completion runs before its transaction is released.
void Animator::finish(Animation& a, bool finished) {
    if (auto c = std::exchange(a.completion, nullptr)) c(finished);
    if (auto t = std::exchange(a.transaction, nullptr)) t->release(runtime_.mainQueue());
}

void Animator::beginTransaction() {
    openTransactions_.push_back(std::make_shared<Transaction>());
}

void Animator::commitTransaction(std::function<void()> completion) {
    if (openTransactions_.empty()) {
        if (completion) runtime_.mainQueue().async(std::move(completion));
        return;
    }
    auto t = openTransactions_.back();
    openTransactions_.pop_back();
    // Set before the release below, which may be the one that reaches 0. With two animations
    // running the count goes 2, 3, 2 and the last to end posts the completion; if both have ended
    // it goes 0, 1, 0 and is posted now.
    t->committed = true;
    t->completion = std::move(completion);
    // A hold of our own, so that a transaction without animations completes too.
    ++t->pending;
    t->release(runtime_.mainQueue());
}

platform::Subscription Animator::onFrame(double minInterval, std::function<void(double)> callback) {
    const std::uint64_t id = nextSerial_++;
    // A last call in the far past makes the first frame due.
    frameCallbacks_[id] = FrameCallback{minInterval, -1e300, std::move(callback)};
    ensureTimer();
    std::weak_ptr<bool> alive = alive_;
    return platform::Subscription([this, id, alive] {
        if (auto a = alive.lock(); a && *a) frameCallbacks_.erase(id);
    });
}

void Animator::ensureTimer() {
    if (timer_.isActive()) return;
    std::weak_ptr<bool> alive = alive_;
    // An idle timer starts with a frame at once (on the main queue's next turn, after the
    // caller's own work), not one interval after the animation or subscription began; a
    // running one takes the new work at its next frame.
    timer_ = runtime_.repeatingTimer(runtime_.mainQueue(), 0, frameInterval_, [this, alive] {
        if (auto a = alive.lock(); a && *a) step();
    });
}

void Animator::step() {
    const double t = now();
    // An `apply` may start or cancel animations: walk a copy of the keys, and run each
    // animation only if the same one (by serial) is still there.
    std::vector<std::pair<std::string, std::uint64_t>> current;
    current.reserve(animations_.size());
    for (const auto& [key, a] : animations_) current.emplace_back(key, a.serial);
    std::vector<std::pair<std::string, std::uint64_t>> done;
    for (const auto& [key, serial] : current) {
        auto it = animations_.find(key);
        if (it == animations_.end() || it->second.serial != serial) continue;
        const Animation& a = it->second;
        // An animation started at 2.0 s for 0.5 s is at 0.4 when `t` is 2.2. A curve takes this
        // fraction, a spring the 0.2 s elapsed. The duration is above 0, as `animate` stores no
        // other.
        const double fraction = (t - a.start) / a.duration;
        if (fraction >= 1) {
            done.emplace_back(key, serial);
            continue;
        }
        const double p = std::holds_alternative<Spring>(a.timing)
                             ? std::get<Spring>(a.timing).value(t - a.start)
                             : std::get<TimingCurve>(a.timing).value(fraction);
        // A copy, since `apply` may cancel its own key and so destroy the stored function while it
        // runs.
        auto apply = a.apply;
        if (apply) apply(p);
    }
    for (const auto& [key, serial] : done) {
        auto it = animations_.find(key);
        if (it == animations_.end() || it->second.serial != serial)
            continue;  // replaced or cancelled meanwhile
        Animation a = std::move(it->second);
        animations_.erase(it);
        // The loop above skips `apply` for ended animations, so the exact end value is set here.
        if (a.apply) a.apply(1);
        finish(a, true);
    }
    // Swapped out first, so completions run by `cancel` may add to `lost_` without disturbing this
    // loop.
    for (const auto& key : std::exchange(lost_, {})) cancel(key);
    // Frame callbacks may add or end subscriptions: iterate over a copy of the ids.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, f] : frameCallbacks_) ids.push_back(id);
    for (auto id : ids) {
        auto it = frameCallbacks_.find(id);
        if (it == frameCallbacks_.end()) continue;
        // The 1e-9 absorbs rounding: with an interval of 0.1 s, 0.0999999999 s since the last call
        // still counts instead of waiting another frame.
        if (t - it->second.last + 1e-9 < it->second.minInterval) continue;
        it->second.last = t;
        // Copied because the callback may end its own subscription, which erases the entry.
        auto callback = it->second.callback;
        callback(t);
    }
    if (animations_.empty() && frameCallbacks_.empty()) timer_.reset();
}

}  // namespace orvane::ui
