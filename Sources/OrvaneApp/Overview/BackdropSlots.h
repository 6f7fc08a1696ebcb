#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Concurrency/CancellationToken.h"

namespace orvane {

/// Two slots for whole-display captures across every capture pass of the program, so that
/// at most two such large pictures are in progress at once. Requests that find both slots
/// taken wait in arrival order; a released slot goes straight to the oldest waiter. One
/// instance per program (the daemon's assembly owns it). Any thread.
///
/// A body reports its end by calling the `finish` it is handed, once, from any thread;
/// only then is its slot released. A body that never finishes keeps its slot.
class BackdropSlots {
  public:
    static constexpr int slotCount = 2;

    template <class Result>
    using Finish = std::function<void(std::optional<Result>)>;
    template <class Result>
    using Body = std::function<void(Finish<Result> finish)>;

    /// Runs `body` once it holds a slot and hands its result to `completion`. With `token`
    /// cancelled before asking, nothing is taken or queued; cancelled by the time the slot
    /// is held (while queued, say), the slot is passed on at once without running the body.
    /// Both give `completion` none. `completion` runs where the body finishes, or in this
    /// call, or where the releasing request finished.
    template <class Result>
    void run(CancellationToken token, Body<Result> body, Finish<Result> completion) {
        if (token.isCancelled()) {
            completion(std::nullopt);
            return;
        }
        acquire([this, token, body = std::move(body), completion = std::move(completion)] {
            if (token.isCancelled()) {
                release();
                completion(std::nullopt);
                return;
            }
            auto finished = std::make_shared<std::atomic<bool>>(false);
            body([this, finished, completion](std::optional<Result> result) {
                if (finished->exchange(true)) return;
                release();
                completion(std::move(result));
            });
        });
    }

    /// Slots free right now.
    int available() const;
    /// Requests waiting for a slot.
    std::size_t waitingCount() const;

  private:
    /// Runs `holding` with a slot held: in this call when one is free, else when a release
    /// hands it one.
    void acquire(std::function<void()> holding);
    /// Passes the slot to the oldest waiter, or frees it.
    void release();

    mutable std::mutex mutex_;
    int available_ = slotCount;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace orvane
