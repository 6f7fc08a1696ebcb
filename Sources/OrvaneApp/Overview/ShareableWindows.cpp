/*
 * Hands out the list of what can be captured: current() answers from the stored snapshot, joins
 * the fetch under way or starts one, and fetch() stores its answer and calls everyone who waited.
 */
#include "Overview/ShareableWindows.h"

namespace orvane {

void ShareableWindows::current(std::optional<double> maxAge, Completion completion) {
    Content reused;
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        const double limit = maxAge ? *maxAge : defaultMaxAge;
        if (cached_ && runtime_.clock().uptimeSeconds() - cached_->at < limit) {
            reused = cached_->content;
        } else if (inFlight_) {
            inFlight_->push_back(std::move(completion));
            return;
        } else {
            inFlight_.emplace();
            inFlight_->push_back(std::move(completion));
            start = true;
        }
    }
    if (start) {
        runtime_.globalQueue(QualityOfService::userInitiated).async([this] { fetch(); });
        return;
    }
    completion(std::move(reused));
}

void ShareableWindows::prefetch() {
    current(std::nullopt, [](Content) {});
}

void ShareableWindows::invalidate() {
    std::lock_guard lock(mutex_);
    cached_.reset();
}

void ShareableWindows::fetch() {
    auto answer = capture_.shareableContent();
    Content content;
    if (answer) content = std::make_shared<const platform::ShareableContent>(std::move(*answer));
    std::vector<Completion> waiters;
    {
        std::lock_guard lock(mutex_);
        if (content) cached_ = Snapshot{content, runtime_.clock().uptimeSeconds()};
        // Taken and cleared under the same lock that stores the snapshot, so a caller either
        // joined in time or sees the new state. The waiters run after the lock is released, so
        // they may call current() again.
        waiters = std::move(*inFlight_);
        inFlight_.reset();
    }
    for (auto& waiter : waiters) waiter(content);
}

}  // namespace orvane
