/*
 * Gets still pictures and live frames onto the tiles of the open Overview. `startThumbnailCapture`
 * cancels the previous request, works out pixel sizes and hands the thumbnailer a shared
 * `Request`; each picture hops to the main queue, is checked against the request's token and ends
 * in `deliver`, which caches it and refreshes the tiles. When a pass is over, `retake` may run
 * further passes for windows listed as see-through. Live frames take a separate path through
 * `live` and `liveFrame` and skip the cache.
 */
#include <cmath>
#include <mutex>

#include "Capture/BackdropCapture.h"
#include "Diagnostics/Perf.h"
#include "Overview/OverviewController.h"

namespace orvane {

namespace {

/// One picture request: its targets, the retakes still to run and how its pictures reach
/// the controller. Shared by the request's passes and its waits.
struct Request {
    // Weak, so a capture or a waiting retake does not keep a closed controller alive.
    std::weak_ptr<OverviewController> controller;
    CancellationToken token;
    OverviewThumbnailer::TileSizes targets;
    OverviewThumbnailer thumbnailer;
    Scheduler& main;
    Perf::Interval interval;

    // The token is tested twice: before queuing, and again on the main queue, because a newer
    // request may cancel this one in between. `delivered` is called even for a cancelled picture,
    // and it does not wait for the main queue to show the picture.
    OverviewThumbnailer::Deliver deliver() const {
        return [controller = controller, token = token, &main = main](
                   platform::WindowNumber window, SharedSurfaceFrame picture,
                   const OverviewThumbnailer::Delivered& delivered) {
            if (!token.isCancelled())
                main.async([controller, token, window, picture = std::move(picture)] {
                    auto self = controller.lock();
                    if (self && !token.isCancelled()) self->deliver(picture, window);
                });
            delivered();
        };
    }

    bool hasSeeThroughTarget() const {
        for (const auto& [window, size] : targets) {
            // Taken anew for each window, so the lock is held for one lookup rather than for the
            // whole walk.
            std::lock_guard guard(BackdropCapture::lock());
            if (BackdropCapture::seeThrough().contains(window)) return true;
        }
        return false;
    }
};

/// After a pass: the next retake, 0.3 s and then 0.9 s on, while a target is see-through.
void retake(const std::shared_ptr<Request>& request, std::size_t index) {
    // Hops to the main queue first, as the end of a pass may be reported elsewhere. Index 0 is the
    // end of the first capture, so the timing interval closes once and does not include the
    // retakes.
    request->main.async([request, index] {
        if (index == 0) Perf::end("OverviewThumbnails", request->interval);
        if (index >= OverviewThumbnailer::seeThroughRetakes.size() ||
            !request->hasSeeThroughTarget())
            return;
        request->main.asyncAfter(
            delayFromSeconds(OverviewThumbnailer::seeThroughRetakes[index]), [request, index] {
                if (request->token.isCancelled()) return;
                // A retake names every target in the set that the first pass fills with the
                // windows already cached.
                std::set<platform::WindowNumber> all;
                for (const auto& [window, size] : request->targets) all.insert(window);
                request->thumbnailer.capture(request->targets, std::move(all), true, false,
                                             request->token, request->deliver(),
                                             [request, index] { retake(request, index + 1); });
            });
    });
}

}  // namespace

OverviewController::TileSizes OverviewController::tilePixelSizes(
    const std::vector<OverviewDisplay>& displays, const std::vector<platform::Screen>& screens) {
    TileSizes sizes;
    for (const auto& display : displays) {
        double scale = 2.0;
        for (const auto& screen : screens) {
            const platform::ScreenRect& f = screen.frame;
            // Compares size and x only, each within one point; y takes no part. A 200 × 150 point
            // tile on a screen of scale 2 asks for 440 × 330 pixels.
            if (std::abs(f.width - display.screen.width) < 1 &&
                std::abs(f.height - display.screen.height) < 1 &&
                std::abs(f.x - display.screen.x) < 1) {
                scale = screen.backingScaleFactor;
                break;
            }
        }
        for (const auto& card : display.cards)
            for (const auto& tile : card.tiles)
                sizes[tile.windowID] = {tile.frame.width * scale * 1.1,
                                        tile.frame.height * scale * 1.1};
    }
    return sizes;
}

void OverviewController::startThumbnailCapture(const std::vector<uint32_t>& windowIDs,
                                               bool afterSwitch) {
    // Comes before the early returns, so a call with nothing to capture still ends the old
    // request.
    if (captureTask_) captureTask_->cancel();
    const std::set<uint32_t> wanted(windowIDs.begin(), windowIDs.end());
    // Windows on screen stay protected in the cache even when this request does not ask for them.
    std::set<uint32_t> protect = wanted;
    for (uint32_t window : shownWindowIDs()) protect.insert(window);
    thumbnails_.protect(std::move(protect));
    if (wanted.empty()) return;
    TileSizes targets;
    // An incoming page's tiles are sized for that page.
    if (paging_)
        for (const auto& [window, size] : paging_->tileSizes)
            if (wanted.contains(window)) targets.emplace(window, size);
    // `emplace` keeps an entry that is already there, so a size taken from the incoming page wins
    // over the shown page's size for the same window.
    for (const auto& [window, size] : tilePixelSizes_)
        if (wanted.contains(window)) targets.emplace(window, size);
    if (targets.empty()) return;
    std::set<platform::WindowNumber> held;
    for (const auto& [window, picture] : thumbnails_.frames()) held.insert(window);

    // The completion lambda holds the request, and each `retake` passes it on, so it lives until
    // the last pass ends.
    auto request = std::make_shared<Request>(
        Request{weak_from_this(), CancellationToken{}, std::move(targets), thumbnailer_,
                services_.overlays.runtime.mainQueue(), Perf::begin("OverviewThumbnails")});
    captureTask_ = request->token;
    thumbnailer_.capture(request->targets, std::move(held), false, afterSwitch, request->token,
                         request->deliver(), [request] { retake(request, 0); });
}

void OverviewController::deliver(const SharedSurfaceFrame& picture, uint32_t window) {
    if (!isVisible_ || !picture) return;
    const auto& surface = picture->surface();
    thumbnails_.store(picture, window,
                      surface ? static_cast<int64_t>(surface->allocationSize()) : 0);
    // The still is cached all the same, but a tile that already has live frames is not refreshed
    // with it.
    if (live_ && live_->liveFramed().contains(window)) return;
    // Pages sliding in are not in `stages_` yet, so their cards are added by hand. The `break`
    // below leaves one card only, because another card may show the same window.
    auto cards = cardViews();
    if (paging_)
        for (const auto& [uuid, stage] : paging_->incoming)
            cards.insert(cards.end(), stage.cards.begin(), stage.cards.end());
    for (const auto& card : cards)
        for (const auto& tile : card->tiles())
            if (tile->windowID == window) {
                tile->refresh();
                break;
            }
}

OverviewLiveStreams& OverviewController::live() {
    if (!live_) {
        // The controller owns `live_`, so a strong capture here would form a cycle and neither
        // would be freed.
        std::weak_ptr<OverviewController> weak = weak_from_this();
        live_ = OverviewLiveStreams::make(
            services_.live, [weak](platform::WindowNumber window, platform::SharedSurface surface,
                                   std::optional<WindowCut> cut) {
                if (auto self = weak.lock()) self->liveFrame(window, surface, cut);
            });
    }
    return *live_;
}

void OverviewController::liveFrame(uint32_t window, const platform::SharedSurface& surface,
                                   const std::optional<WindowCut>& cut) {
    if (!isVisible_) return;
    for (const auto& card : cardViews())
        for (const auto& tile : card->tiles())
            if (tile->windowID == window) {
                tile->showLive(surface, cut);
                break;
            }
}

void OverviewController::hoverChanged(std::optional<uint32_t> window) {
    // While hidden, a hover is passed on as none, so a late pointer event cannot pick a window to
    // preview.
    live().hover(isVisible_ ? window : std::nullopt, tilePixelSizes_);
}

}  // namespace orvane
