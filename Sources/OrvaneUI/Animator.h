#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Canvas.h"
#include "Runtime.h"
#include "TimingCurve.h"
#include "Window.h"

namespace orvane::ui {

/// Runs animations on the Runtime's clock and main queue: each frame (every 1/60 s while
/// anything animates, the first at once when nothing did) it evaluates every animation at
/// the clock's time and hands the value to its `apply`. On a manual runtime, values at a
/// virtual time are exact.
///
/// An animation has a key ("alpha:<window>", "frame:<window>"); adding one under a key that
/// animates replaces the old one, whose completion runs with `false`. Every completion runs
/// once: `true` when the animation reached its end (the end value applied first), `false`
/// when it was replaced or cancelled. Main thread only.
class Animator {
  public:
    using Apply = std::function<void(double progress)>;
    using Completion = std::function<void(bool finished)>;
    using Timing = std::variant<TimingCurve, Spring>;

    explicit Animator(platform::Runtime& runtime, double frameInterval = 1.0 / 60);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    /// Animates progress 0 → 1 over `duration` seconds along `timing` (a spring takes its own
    /// settling time and ignores `duration`). `apply` runs at once with progress 0. A
    /// duration that is not positive applies 1 and completes on the main queue.
    void animate(const std::string& key, double duration, Timing timing, Apply apply,
                 Completion completion = {});
    /// `from` → `to` through `set`, the usual form for one number (alpha, a position).
    void animateValue(const std::string& key, double from, double to, double duration,
                      Timing timing, std::function<void(double)> set, Completion completion = {});
    void animateRect(const std::string& key, ViewRect from, ViewRect to, double duration,
                     Timing timing, std::function<void(const ViewRect&)> set,
                     Completion completion = {});
    /// A window's alpha or frame from where it is now to `to`, under the keys
    /// "alpha:<number>" and "frame:<number>". The animation holds the window weakly: a window
    /// that goes away ends it (its completion then runs with `false` at the next frame).
    void animateAlpha(const std::shared_ptr<platform::Window>& window, double to, double duration,
                      Timing timing, Completion completion = {});
    void animateFrame(const std::shared_ptr<platform::Window>& window,
                      const platform::ScreenRect& to, double duration, Timing timing,
                      Completion completion = {});
    /// Ends an animation where it is; its completion runs with `false`.
    void cancel(const std::string& key);
    bool isAnimating(const std::string& key) const;
    std::size_t activeCount() const { return animations_.size(); }

    /// Animations added between `begin` and `commit` form a transaction: `commit`'s
    /// completion runs once, after the last of them has ended (at once, on the main queue,
    /// when there were none). Transactions nest; inner ones complete on their own.
    void beginTransaction();
    void commitTransaction(std::function<void()> completion);

    /// Calls `callback(now)` on frames at least `minInterval` seconds apart, until the
    /// subscription ends.
    platform::Subscription onFrame(double minInterval, std::function<void(double now)> callback);

    /// One frame now: what the frame timer runs; public for benchmarks and callers that
    /// need a frame at once.
    void step();

  private:
    struct Transaction;
    struct Animation {
        double start = 0;
        double duration = 0;
        Timing timing = TimingCurve::linear();
        Apply apply;
        Completion completion;
        std::shared_ptr<Transaction> transaction;
        std::uint64_t serial = 0;
    };
    struct FrameCallback {
        double minInterval = 0;
        double last = -1e300;
        std::function<void(double)> callback;
    };

    double now() const;
    void ensureTimer();
    void finish(Animation& animation, bool finished);

    platform::Runtime& runtime_;
    double frameInterval_;
    std::map<std::string, Animation> animations_;
    std::map<std::uint64_t, FrameCallback> frameCallbacks_;
    std::vector<std::shared_ptr<Transaction>> openTransactions_;
    /// Animations whose window went away, ended after the frame.
    std::vector<std::string> lost_;
    std::uint64_t nextSerial_ = 1;
    platform::Subscription timer_;
    std::shared_ptr<bool> alive_;
};

}  // namespace orvane::ui
