// The pictures of one move: the display without the moving, fading and excluded windows,
// and the moving and fading windows alone on a clear ground, taken at the same time.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Animation/CoverAnimator.h"
#include "Capture/SurfaceCapture.h"
#include "Concurrency/Scheduler.h"

namespace orvane {

namespace {

/// Collects up to three captures answered on any thread and hands the result to the main
/// queue once: when the last answer is in, or when the time limit comes first.
struct PictureGather {
    // Unscoped so that a slot converts directly to its index in `frames`.
    enum Slot { rest, container, fading };

    std::mutex mutex;
    // Captures still unanswered, under `mutex` once they run. A failed capture counts too, as its
    // null frame is also an answer.
    int pending = 0;
    // Set under `mutex` by whichever comes first, the last answer or the time limit; the other
    // then finds it set and returns, so `then` is handed on once.
    bool delivered = false;
    bool wantsContainer = false;
    SharedSurfaceFrame frames[3];
    std::function<void(std::optional<CenterAnimator::Pictures>)> then;
    Scheduler* main = nullptr;

    // With three requests `pending` goes 3, 2, 1, 0, and only the call that reaches 0 goes on to
    // deliver. An answer after the time limit is dropped.
    void answer(Slot slot, SharedSurfaceFrame frame) {
        {
            std::lock_guard lock(mutex);
            if (delivered) return;
            frames[slot] = std::move(frame);
            if (--pending > 0) return;
            delivered = true;
        }
        // Read without the lock: `delivered` is already set, so a later `answer` returns before it
        // touches `frames`.
        auto pictures = result();
        // The time limit's work item holds the gather on: it need not hold the pictures.
        for (auto& f : frames) f.reset();
        deliver(std::move(pictures));
    }

    void expire() {
        {
            std::lock_guard lock(mutex);
            if (delivered) return;
            delivered = true;
        }
        deliver(std::nullopt);
    }

    // The rest picture is required, and the container's too if one was asked for. A missing fading
    // picture only leaves that field null, and `appearing` is always null here.
    std::optional<CenterAnimator::Pictures> result() const {
        if (!frames[rest]) return std::nullopt;
        if (wantsContainer && !frames[container]) return std::nullopt;
        return CenterAnimator::Pictures{frames[rest], frames[container], frames[fading], nullptr};
    }

    // Moves `then` out, so this can run only once per gather; `delivered` ensures that.
    void deliver(std::optional<CenterAnimator::Pictures> pictures) {
        main->async([then = std::move(then), pictures = std::move(pictures)] { then(pictures); });
    }
};

}  // namespace

void CoverAnimator::prepare(const Move& move, PicturesReady then) {
    std::set<std::uint32_t> excluded = move.excludedWindowIDs;
    // A cover still on screen must never show up in a picture.
    if (cover_) excluded.insert(cover_->number());
    capture(move.display.uuid, move.containerWindowIDs, move.fadingWindowIDs, excluded,
            std::move(then));
}

void CoverAnimator::capture(const std::string& displayUUID,
                            const std::set<std::uint32_t>& container,
                            const std::set<std::uint32_t>& fading,
                            const std::set<std::uint32_t>& excluded, PicturesReady then) {
    Scheduler& main = context_.runtime.mainQueue();
    // Empties `then`, so every use must return at once. The failure goes through the main queue
    // like a result, never from inside this call.
    auto fail = [&] { main.async([then = std::move(then)] { then(std::nullopt); }); };

    const auto content = captures_.shareableContent();
    if (!content) return fail();
    auto display = std::find_if(content->displays.begin(), content->displays.end(),
                                [&](const auto& d) { return d.uuid == displayUUID; });
    if (display == content->displays.end()) return fail();

    std::vector<platform::WindowNumber> containerWindows, fadingWindows, hiddenWindows;
    for (const auto& window : content->windows) {
        const bool inContainer = container.contains(window.id);
        const bool inFading = fading.contains(window.id);
        if (inContainer) containerWindows.push_back(window.id);
        if (inFading) fadingWindows.push_back(window.id);
        // Whatever gets a picture of its own is left out of the rest picture, or it would show
        // twice.
        if (inContainer || inFading || excluded.contains(window.id))
            hiddenWindows.push_back(window.id);
    }
    // No container asked for is fine, but one whose windows are all gone from the content fails
    // the whole capture.
    if (containerWindows.empty() && !container.empty()) return fail();

    // The display's full pixel size.
    double scale = 1;
    // Stays 1 when no screen matches the display.
    for (const auto& screen : context_.displays.screens())
        if (screen.screenNumber == display->id) scale = screen.backingScaleFactor;
    auto configuration = [&](bool transparent) {
        platform::CaptureConfiguration c;
        // Fractions of a pixel are dropped: a width of 1367 at scale 1.5 gives 2050.5, so 2050.
        c.width = static_cast<int>(std::trunc(scale * display->width));
        c.height = static_cast<int>(std::trunc(scale * display->height));
        c.showsCursor = false;
        c.clearBackground = transparent;
        return c;
    };

    std::vector<std::pair<PictureGather::Slot, platform::CaptureRequest>> requests;
    requests.push_back(
        {PictureGather::rest,
         {platform::CaptureFilter::ofDisplayExcludingWindows(display->id, hiddenWindows),
          configuration(false)}});
    if (!containerWindows.empty())
        requests.push_back(
            {PictureGather::container,
             {platform::CaptureFilter::ofDisplayIncludingOnly(display->id, containerWindows),
              configuration(true)}});
    if (!fadingWindows.empty())
        requests.push_back(
            {PictureGather::fading,
             {platform::CaptureFilter::ofDisplayIncludingOnly(display->id, fadingWindows),
              configuration(true)}});

    auto gather = std::make_shared<PictureGather>();
    // Set before any capture starts: at 0, the first answer would count as the last and deliver
    // too early.
    gather->pending = static_cast<int>(requests.size());
    gather->wantsContainer = !containerWindows.empty();
    gather->then = std::move(then);
    gather->main = &main;
    // This work item keeps the gather alive until the limit, even when the pictures were delivered
    // long before.
    main.asyncAfter(delayFromSeconds(captureLimit), [gather] { gather->expire(); });
    for (auto& [slot, request] : requests)
        SurfaceCapture::capture(captures_, request,
                                [gather, slot = slot](SharedSurfaceFrame frame) {
                                    gather->answer(slot, std::move(frame));
                                });
}

}  // namespace orvane
