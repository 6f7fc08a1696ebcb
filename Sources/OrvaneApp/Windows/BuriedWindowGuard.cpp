/*
 * Gathers window numbers from any thread onto one serial queue and, after a delay, compares those
 * windows with the on-screen list to raise the ones that are covered. `check` fills a shared set
 * that one delayed task empties, while `verifyShown` schedules its own measurement; both end in
 * `surface`. Windows that `surface` does not find on screen go back through `check`, so the queue
 * also drives the retries. The pending set, attempt counts and verification times are touched only
 * on that queue and need no lock.
 */
#include "Windows/BuriedWindowGuard.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <utility>

#include "Geometry/Occlusion.h"

namespace orvane {

namespace {

/// Seconds in the shortest decimal form that reads back as the same number ("0.8").
std::string shortestSeconds(double seconds) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
    return std::string(text, end);
}

/// The record's workspace is on screen, or the window has no record to say otherwise.
bool worthShowing(const OrvaneState& state, platform::WindowNumber window) {
    const WindowRecord* record = state.window(window);
    return !record || state.isShownOnItsDisplay(*record);
}

/// Origin at the minimum corner, width and height not negative.
Rect standardized(const Rect& r) {
    // A rectangle with x 100 and width -40 becomes x 60 and width 40: the same area, with its
    // corner at the minimum.
    Rect s = r;
    if (s.width < 0) {
        s.x += s.width;
        s.width = -s.width;
    }
    if (s.height < 0) {
        s.y += s.height;
        s.height = -s.height;
    }
    return s;
}

}  // namespace

// `queue_` refers to the object `queueOwner_` holds, so the owner has to stay declared before it:
// members are initialised in the order of their declaration.
BuriedWindowGuard::BuriedWindowGuard(ReadState readState, Raise raise,
                                     IsTransitioning isTransitioning, platform::Runtime& runtime,
                                     OnScreenWindows onScreenWindows, InputTrace& trace)
    : readState_(std::move(readState)),
      raise_(std::move(raise)),
      isTransitioning_(std::move(isTransitioning)),
      runtime_(runtime),
      onScreenWindows_(std::move(onScreenWindows)),
      trace_(trace),
      queueOwner_(runtime.serialQueue(queueLabel, QualityOfService::utility)),
      queue_(*queueOwner_) {}

BuriedWindowGuard::~BuriedWindowGuard() {
    queueOwner_.reset();
}

double BuriedWindowGuard::secondsSince(std::chrono::steady_clock::time_point at) const {
    return std::chrono::duration<double>(runtime_.clock().uptime() - at).count();
}

void BuriedWindowGuard::check(const std::vector<platform::WindowNumber>& windows) {
    queue_.async([this, windows] {
        pending_.insert(windows.begin(), windows.end());
        // A task already waiting takes the windows just inserted, so a burst of calls gives one
        // measurement. The delay runs from the first call of the burst and is not extended by
        // later ones.
        if (scheduled_) return;
        scheduled_ = true;
        (void)queue_.asyncAfter(delayFromSeconds(checkDelay), [this] {
            // The flag is cleared and the set emptied before measuring, so windows that `surface`
            // names for a retry start a new round.
            scheduled_ = false;
            surface(std::exchange(pending_, {}));
        });
    });
}

void BuriedWindowGuard::appActivated(platform::Pid pid) {
    if (isTransitioning_ && isTransitioning_()) {
        trace_.log([&] {
            return "app " + std::to_string(pid) +
                   " activated during a workspace switch: pop-ups not checked";
        });
        return;
    }
    if (!readState_) return;
    const OrvaneState state = readState_();
    std::vector<platform::WindowNumber> popups;
    for (const auto& [id, record] : state.windows) {
        // Only real pop-ups of this process count. The workspace test below is made again in
        // `surface`, because the model can change during the delay.
        if (record.pid != pid || record.kind != WindowKind::transient || record.isDecoration())
            continue;
        if (state.isShownOnItsDisplay(record)) popups.push_back(id);
    }
    if (!popups.empty()) check(popups);
}

bool BuriedWindowGuard::recentlyRaised(platform::Pid pid) const {
    std::lock_guard lock(raiseLock_);
    // Only the latest raise is kept: if process 10 is raised and then process 20, the answer for
    // 10 is false at once, even within `recentRaise`.
    return lastRaise_ && lastRaise_->pid == pid && secondsSince(lastRaise_->at) < recentRaise;
}

void BuriedWindowGuard::noteRaise(platform::Pid pid) {
    const auto now = runtime_.clock().uptime();
    std::lock_guard lock(raiseLock_);
    lastRaise_ = LastRaise{pid, now};
}

void BuriedWindowGuard::verifyShown(platform::WindowNumber window, double delay) {
    queue_.async([this, window, delay] {
        // Expired entries go first, so the lookup after the loop means "checked within
        // `verifiedMemory`" and the map does not keep old windows.
        for (auto it = verified_.begin(); it != verified_.end();) {
            if (secondsSince(it->second) >= verifiedMemory)
                it = verified_.erase(it);
            else
                ++it;
        }
        if (verified_.count(window)) return;
        // The time is taken when the request is accepted, and a refused repeat does not renew it:
        // after a request at 0 s, one at 3 s is ignored and one at 5 s is accepted.
        verified_[window] = runtime_.clock().uptime();
        trace_.log([&] {
            return "popup " + std::to_string(window) + " shown on request: checking again in " +
                   shortestSeconds(delay) + " s";
        });
        (void)queue_.asyncAfter(delayFromSeconds(delay), [this, window] { surface({window}); });
    });
}

void BuriedWindowGuard::surface(const std::set<platform::WindowNumber>& windows) {
    const OrvaneState state = readState_ ? readState_() : OrvaneState{};
    std::set<platform::WindowNumber> kept;
    for (auto window : windows) {
        if (worthShowing(state, window))
            kept.insert(window);
        else
            attempts_.erase(window);
    }
    if (kept.empty()) return;

    std::vector<ListedWindow> rows;
    // Rows of other layers are dropped, so they neither cover a pop-up nor count as finding it on
    // screen.
    for (auto& row : onScreenWindows_ ? onScreenWindows_() : std::vector<ListedWindow>{})
        if (row.layer == 0) rows.push_back(row);
    std::set<platform::WindowNumber> onScreen;
    for (const auto& row : rows) onScreen.insert(row.id);

    std::vector<platform::WindowNumber> retry;
    for (auto window : kept) {
        if (onScreen.count(window)) {
            attempts_.erase(window);
            continue;
        }
        // With `maxAttempts` 3, the first three misses are stored and retried, and the fourth
        // drops the count and gives the window up. Being found on screen, or no longer worth
        // showing, resets the count.
        const int count = attempts_[window] + 1;
        if (count > maxAttempts) {
            attempts_.erase(window);
        } else {
            attempts_[window] = count;
            retry.push_back(window);
        }
    }
    // `check` only queues a task, so calling it from the queue itself does not wait.
    if (!retry.empty()) check(retry);

    // Holds the bounds of the rows already passed. As the list runs front to back, each window is
    // measured only against those in front of it, and its own bounds are added after its
    // measurement.
    std::vector<Rect> inFront;
    for (const auto& row : rows) {
        const Rect bounds = standardized(row.bounds);
        if (kept.count(row.id)) {
            const double covered = Occlusion::coveredFraction(bounds, inFront, samples);
            char line[96];
            if (covered >= Occlusion::buriedThreshold) {
                std::snprintf(line, sizeof line, "buried popup %u covered=%.2f: raising", row.id,
                              covered);
                trace_.log([&] { return std::string(line); });
                // Recorded before the callback, so that `recentlyRaised` already answers true for
                // this process while the raise takes effect.
                noteRaise(row.pid);
                if (raise_) raise_(row.id);
            } else {
                std::snprintf(line, sizeof line, "popup %u covered=%.2f: visible", row.id, covered);
                trace_.log([&] { return std::string(line); });
            }
        }
        inFront.push_back(bounds);
    }
}

}  // namespace orvane
