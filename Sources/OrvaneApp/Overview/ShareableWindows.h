#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CaptureService.h"
#include "Runtime.h"
#include "ShareableContent.h"

namespace orvane {

/// The one place that asks the capture service what can be captured, for the Overview's
/// stills and live previews and the four-finger prefetch: the last list is handed out again
/// while it is young enough, and every caller that arrives while a fetch runs shares that
/// fetch and its outcome. One instance per program (the daemon's assembly owns it). Any
/// thread; the lock is held only to decide and to update, never while fetching.
class ShareableWindows {
  public:
    using Content = std::shared_ptr<const platform::ShareableContent>;
    using Completion = std::function<void(Content)>;

    /// A successful fetch, shared by everyone it is handed to.
    struct Snapshot {
        Content content;
        /// Uptime in seconds when the fetch completed.
        double at = 0;
    };

    /// The age below which a snapshot is reused when the caller names none.
    static constexpr double defaultMaxAge = 1.5;

    /// The service and the runtime outlive this object and every fetch it started.
    ShareableWindows(platform::CaptureService& capture, platform::Runtime& runtime)
        : capture_(capture), runtime_(runtime) {}

    /// The content of a snapshot younger than `maxAge` seconds (`defaultMaxAge` when none;
    /// both strict, so 0 never reuses), else of the running fetch, else of a new one on the
    /// user-initiated global queue. `completion` gets none when the fetch failed; it runs in
    /// this call for a reused snapshot, else on the fetch's thread.
    void current(std::optional<double> maxAge, Completion completion);
    /// Fetches ahead, as `current` with no age, and drops the answer. Returns at once.
    void prefetch();
    /// Forgets the stored snapshot; a fetch under way goes on and stores its answer.
    void invalidate();

  private:
    void fetch();

    platform::CaptureService& capture_;
    platform::Runtime& runtime_;
    std::mutex mutex_;
    std::optional<Snapshot> cached_;
    /// The waiters of the fetch under way; none when no fetch runs.
    std::optional<std::vector<Completion>> inFlight_;
};

}  // namespace orvane
