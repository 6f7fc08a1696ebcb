/*
 * Gets the pictures a swipe slides across the displays. Capture requests are built on a background
 * queue from the shareable content and kept in `requests`; `capture` then runs one capture per
 * display and gathers the answers in a collector, whose task resolves when the last one is in or
 * the time limit passes. Stored pictures of the neighbouring workspaces are unpacked ahead of
 * time, so that a stage built later can take over a task already under way.
 */
#include <cmath>
#include <limits>
#include <mutex>

#include "Capture/SurfaceCapture.h"
#include "Diagnostics/Perf.h"
#include "GlobalQueue.h"
#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

namespace {

/// A display's size in pixels: points × scale, truncated, kept within an int.
int pixels(double points, double scale) {
    // The negated test also catches a NaN, which `value <= 0` would let through to the cast. 100.3
    // points at scale 1.5 are 150.45, which gives 150.
    const double value = std::trunc(points * scale);
    if (!(value > 0)) return 0;
    return value >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                    : static_cast<int>(value);
}

/// The captures of one `capture` call as they finish; resolves its task once, when the last
/// display answered or the time limit passed.
struct CaptureCollector {
    // Captures are run from a global queue while the limit expires on the main queue, so the
    // bookkeeping below is touched only under this lock.
    std::mutex mutex;
    std::size_t remaining = 0;
    InteractiveSwipeController::FrameTable frames;
    // Holds an interval for each display still out; `remaining` falls in step with it.
    std::map<std::string, Perf::Interval> open;
    std::shared_ptr<InteractiveSwipeController::CaptureTask> task;
    /// The queue owns the time limit, which owns this collector: held weakly, so captures
    /// still out when their queue goes away are freed with it.
    std::weak_ptr<WorkItem> limit;

    // Erasing the interval marks the display as answered, so a late answer finds nothing and is
    // ignored. A null frame counts down too but leaves no entry, so the result can hold fewer
    // displays than were asked for.
    void finish(const std::string& displayUUID, SharedSurfaceFrame frame) {
        std::unique_lock guard(mutex);
        auto interval = open.find(displayUUID);
        if (interval == open.end()) return;  // answered after the limit
        Perf::end("SwipeCapture", interval->second);
        open.erase(interval);
        if (frame) frames.emplace(displayUUID, std::move(frame));
        if (--remaining > 0) return;
        // The result and the limit are taken out under the lock and used after it is released, so
        // that whatever cancelling or resolving runs does not meet a held mutex.
        auto result = std::move(frames);
        auto expiry = limit.lock();
        limit.reset();
        guard.unlock();
        if (expiry) expiry->cancel();
        task->resolve(std::move(result));
    }

    // Resolves with the frames that came in time. Emptying `open` is what makes `finish` ignore
    // the rest.
    void expire() {
        std::unique_lock guard(mutex);
        for (auto& [displayUUID, interval] : open) Perf::end("SwipeCapture", interval);
        open.clear();
        remaining = 0;
        auto result = std::move(frames);
        guard.unlock();
        task->resolve(std::move(result));
    }
};

}  // namespace

// The screens are read on the calling thread and only their scales are copied to the background,
// where the shareable content is asked for. The task resolves with an empty table if there is no
// content.
std::shared_ptr<InteractiveSwipeController::RequestTask> InteractiveSwipeController::buildRequests(
    const Services& services, std::set<std::uint32_t> excluding) {
    platform::DisplayServer& displays = services.context.displays;
    std::map<platform::DisplayID, double> scales;
    for (const auto& screen : displays.screens())
        if (screen.screenNumber) scales[*screen.screenNumber] = screen.backingScaleFactor;

    auto& runtime = services.context.runtime;
    auto task = std::make_shared<RequestTask>(runtime.mainQueue());
    runtime.globalQueue(QualityOfService::userInitiated)
        .async([task, &service = services.captures, scales = std::move(scales),
                excluding = std::move(excluding)] {
            RequestTable table;
            std::optional<platform::ShareableContent> content = service.shareableContent();
            if (!content) return task->resolve(std::move(table));
            std::vector<platform::WindowNumber> excluded;
            std::set<platform::WindowNumber> listed;
            for (const auto& window : content->windows) {
                if (!excluding.count(window.id)) continue;
                excluded.push_back(window.id);
                listed.insert(window.id);
            }
            // A service that lists only windows on screen would leave out a cover that is
            // hidden now and shown when the request is used: every one is named.
            for (platform::WindowNumber id : excluding)
                if (!listed.count(id)) excluded.push_back(id);
            for (const auto& display : content->displays) {
                if (display.uuid.empty()) continue;
                auto scale = scales.find(display.id);
                // A display that none of the screens matched is captured at one pixel per point.
                const double s = scale == scales.end() ? 1.0 : scale->second;
                platform::CaptureRequest request;
                request.filter =
                    platform::CaptureFilter::ofDisplayExcludingWindows(display.id, excluded);
                request.configuration.width = pixels(display.width, s);
                request.configuration.height = pixels(display.height, s);
                request.configuration.showsCursor = false;
                table.insert_or_assign(display.uuid, std::move(request));
            }
            task->resolve(std::move(table));
        });
    return task;
}

// Calls `done` at once if requests are kept. Otherwise it joins the build under way, or starts
// one, so that several callers share a single build.
void InteractiveSwipeController::preparedRequests(std::function<void(const RequestTable&)> done) {
    if (!requests.empty()) return done(requests);
    if (!requestsTask) requestsTask = buildRequests(services_, coverIDs());
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    // The task is held weakly because this callback is handed to that same task; a strong
    // reference could keep it alive through itself.
    requestsTask->then([weak, epoch = cache.displayEpoch(),
                        task = std::weak_ptr<RequestTask>(requestsTask),
                        done = std::move(done)](const RequestTable& built) {
        auto self = weak.lock();
        if (!self) return;
        // Built for displays that no longer apply, or without a cover window made
        // meanwhile: handed out, not kept.
        if (self->cache.displayEpoch() != epoch || self->requestsTask != task.lock())
            return done(self->requests);
        self->requests = built;
        done(self->requests);
    });
}

// Displays in `excludingPinned` are passed over. If none is left, the task comes back already
// resolved with an empty table, and no time limit is started.
std::shared_ptr<InteractiveSwipeController::CaptureTask> InteractiveSwipeController::capture(
    const Services& services, const RequestTable& requests,
    const std::set<std::string>& excludingPinned) {
    auto& runtime = services.context.runtime;
    auto collector = std::make_shared<CaptureCollector>();
    collector->task = std::make_shared<CaptureTask>(runtime.mainQueue());
    std::vector<std::pair<std::string, platform::CaptureRequest>> children;
    for (const auto& [displayUUID, request] : requests)
        if (!excludingPinned.count(displayUUID)) children.emplace_back(displayUUID, request);
    if (children.empty()) {
        collector->task->resolve({});
        return collector->task;
    }

    auto task = collector->task;
    {
        // Count, intervals and limit are all in place before the first capture is queued; an
        // answer that found `open` unfilled would be taken for a late one and lost.
        std::lock_guard guard(collector->mutex);
        collector->remaining = children.size();
        for (const auto& child : children)
            collector->open.emplace(child.first, Perf::begin("SwipeCapture"));
        collector->limit = runtime.mainQueue().asyncAfter(delayFromSeconds(captureLimit),
                                                          [collector] { collector->expire(); });
    }
    auto& queue = runtime.globalQueue(QualityOfService::userInitiated);
    for (auto& [displayUUID, request] : children) {
        queue.async([collector, &service = services.captures, displayUUID = displayUUID,
                     request = std::move(request)] {
            SurfaceCapture::capture(service, request,
                                    [collector, displayUUID](SharedSurfaceFrame frame) {
                                        collector->finish(displayUUID, std::move(frame));
                                    });
        });
    }
    return task;
}

void InteractiveSwipeController::prepareDestinations(const std::vector<std::string>& workspaceIDs) {
    discardDestinations();
    auto& runtime = services_.context.runtime;
    auto unpack = [&](const SharedSwipePicture& picture) {
        // Skips a null picture, one whose frame is already at hand, and one being prepared
        // already, as when both neighbours fall back to the same wallpaper.
        if (!picture || picture->frame() || preparedPictures.count(picture.get())) return;
        // The entry holds the picture beside its task, so the raw pointer used as key cannot come
        // to mean another picture while the entry exists.
        preparedPictures.emplace(picture.get(), std::make_pair(picture, picture->prepare(runtime)));
    };
    for (const auto& workspaceID : workspaceIDs) {
        const auto* frames = cache.frames(workspaceID);
        if (frames)
            for (const auto& [displayUUID, picture] : *frames) unpack(picture);
        // A neighbour without a picture here slides in as the bare wallpaper.
        for (const auto& [displayUUID, wallpaper] : wallpapers) {
            // A null entry counts as no picture, the same rule by which `buildStages` falls back
            // to the wallpaper.
            const bool shown = frames && frames->count(displayUUID) && frames->at(displayUUID);
            if (!shown) unpack(wallpaper);
        }
    }
}

// Moving the task out of the table protects it from `discardDestinations`, which `begin` calls
// right after the stages are built. A picture that was not prepared starts unpacking now.
SharedFrameTask InteractiveSwipeController::takeDestination(const SharedSwipePicture& picture) {
    if (auto prepared = preparedPictures.find(picture.get()); prepared != preparedPictures.end()) {
        SharedFrameTask task = std::move(prepared->second.second);
        preparedPictures.erase(prepared);
        return task;
    }
    return picture->prepare(services_.context.runtime);
}

// Cancels what no stage took, such as the picture for the side the swipe did not go to.
void InteractiveSwipeController::discardDestinations() {
    for (auto& [identity, prepared] : preparedPictures) prepared.second->cancel();
    preparedPictures.clear();
}

}  // namespace orvane
