/*
 * Decides from a window's own picture whether it is see-through, and for such a window describes a
 * capture of the whole display instead. `note` fills the shared set under the lock and
 * `displayCapture` answers only for numbers found there, so a window has to be judged before it
 * can get a display request. The request comes with a cut, the window's place as fractions of the
 * display's picture. `thumbnail` trims a frame to its cut and gives the smaller frame a cut of its
 * own, and `apply` turns a cut into layer geometry.
 */
#include "Capture/BackdropCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Overview/OverviewCrop.h"

namespace orvane {

namespace {

constexpr int gridSide = 24;
constexpr int seeThroughAlpha = 7;
/// Points of a window's corner radius.
constexpr double cornerRadius = 26;

}  // namespace

std::mutex& BackdropCapture::lock() {
    static std::mutex mutex;
    return mutex;
}

std::set<platform::WindowNumber>& BackdropCapture::seeThrough() {
    static std::set<platform::WindowNumber> windows;
    return windows;
}

double BackdropCapture::emptyShare(const platform::Surface& surface) {
    // Every unreadable case gives 0, which is below the threshold in `note`, so a failed read does
    // not mark a window.
    if (surface.width() < 1 || surface.height() < 1 || platform::Surface::bytesPerElement() != 4 ||
        !surface.lockReadOnly())
        return 0;
    const long long width = surface.width();
    const long long height = surface.height();
    int count = 0;
    for (int j = 0; j < gridSide; ++j) {
        // Dividing by one less than the grid side puts the first and last samples on the outermost
        // pixels: at height 1000, j = 1 reads row 43 and j = 23 reads row 999. A side shorter than
        // the grid just has pixels sampled more than once.
        const auto y = static_cast<int>((height - 1) * j / (gridSide - 1));
        for (int k = 0; k < gridSide; ++k) {
            const auto x = static_cast<int>((width - 1) * k / (gridSide - 1));
            if (surface.pixel(x, y)[3] <= seeThroughAlpha) ++count;
        }
    }
    surface.unlockReadOnly();
    return static_cast<double>(count) / (gridSide * gridSide);
}

bool BackdropCapture::note(const SurfaceFrame& frame, platform::WindowNumber window,
                           InputTrace& trace) {
    if (!frame.surface()) return false;
    // With 576 samples the share passes 0.3 from 173 empty ones on (173 / 576 = 0.3003).
    if (!(emptyShare(*frame.surface()) > seeThroughShare)) return false;
    bool added;
    {
        std::lock_guard guard(lock());
        added = seeThrough().insert(window).second;
    }
    // Logged after the guard has gone, so the lock covers the insertion alone. A window already in
    // the set still answers true, without a second line.
    if (added)
        trace.log([window] {
            return "capture " + std::to_string(window) +
                   ": see-through window, captured from the display from now on";
        });
    return true;
}

std::optional<BackdropCapture::DisplayCapture> BackdropCapture::displayCapture(
    const platform::ShareableContent::Window& window, const platform::ShareableContent& content,
    platform::Size size, platform::Pid self) {
    bool known;
    {
        std::lock_guard guard(lock());
        known = seeThrough().count(window.id) > 0;
    }
    if (!known || !window.onScreen || !(window.width > 0)) return std::nullopt;
    // The window must lie wholly inside one display, edges included; one that straddles two
    // displays gets no display request.
    const auto display =
        std::find_if(content.displays.begin(), content.displays.end(), [&](const auto& d) {
            return d.x <= window.x && d.y <= window.y && window.x + window.width <= d.x + d.width &&
                   window.y + window.height <= d.y + d.height;
        });
    if (display == content.displays.end() || !(display->width > 0) || !(display->height > 0))
        return std::nullopt;

    std::vector<platform::Pid> own;
    std::copy_if(content.applications.begin(), content.applications.end(), std::back_inserter(own),
                 [self](platform::Pid pid) { return pid == self; });

    // Scales the display so that the window comes out as wide as the thumbnail, capped at twice
    // `captureWidth` for the whole display. For a display 1600 points wide with `captureWidth`
    // 1600, a window of 800 and a thumbnail of 400, min(2, 0.5) = 0.5 makes the picture 800 wide
    // and the window 400 within it.
    const double scale =
        std::min(2 * display->captureWidth / display->width, size.width / window.width);
    const auto pixels = [scale](double points) {
        const double rounded = std::round(scale * points);
        // The range is tested before the cast because converting a non-finite or oversized double
        // to int is undefined; such values become 2, the smallest side asked for.
        return std::isfinite(rounded) && rounded < 1e9 ? std::max(2, static_cast<int>(rounded)) : 2;
    };
    platform::CaptureConfiguration configuration;
    configuration.width = pixels(display->width);
    configuration.height = pixels(display->height);
    configuration.bestResolution = true;
    configuration.showsCursor = false;

    WindowCut cut;
    cut.rect =
        Rect{(window.x - display->x) / display->width, (window.y - display->y) / display->height,
             window.width / display->width, window.height / display->height};
    // Kept as a share of the window's width so it holds at any picture size: 26 / 800 = 0.0325,
    // which `apply` turns into 6.5 on a view 200 wide.
    cut.corner = cornerRadius / window.width;
    return DisplayCapture{
        platform::CaptureRequest{platform::CaptureFilter::ofDisplay(display->id, std::move(own)),
                                 configuration},
        cut};
}

SharedSurfaceFrame BackdropCapture::cropped(const platform::Surface& source, const WindowCut& cut) {
    // The copy below moves whole pixels of 4 bytes in a single plane, so any other layout is
    // declined.
    if (std::strcmp(platform::Surface::pixelFormat(), "BGRA") != 0 ||
        platform::Surface::planeCount() != 0 || platform::Surface::bytesPerElement() != 4)
        return nullptr;
    const auto crop = OverviewCrop::make(cut.rect, source.width(), source.height());
    if (!crop) return nullptr;
    auto target = platform::Surface::make(crop->width, crop->height);
    if (!target) return nullptr;
    // The size test comes first, so a crop that saves nothing returns before the source is locked.
    if (!(target->allocationSize() < source.allocationSize()) || !source.lockReadOnly())
        return nullptr;
    if (!target->lockForWriting()) {
        source.unlockReadOnly();
        return nullptr;
    }
    // Copied row by row since the two surfaces may have different row strides.
    for (int i = 0; i < crop->height; ++i)
        std::memcpy(target->baseAddress() + static_cast<std::size_t>(i) * target->bytesPerRow(),
                    source.pixel(crop->x, crop->y + i), static_cast<std::size_t>(crop->width) * 4);
    if (auto space = source.colorSpace()) target->setColorSpace(std::move(space));
    target->unlockForWriting();
    source.unlockReadOnly();
    auto frame = std::make_shared<SurfaceFrame>(nullptr, std::move(target));
    // The old cut was relative to the whole display picture, so the crop's own rectangle replaces
    // it. The corner is a share of the window's width and carries over unchanged.
    frame->setCut(WindowCut{crop->contentsRect, cut.corner});
    return frame;
}

SharedSurfaceFrame BackdropCapture::thumbnail(const SharedSurfaceFrame& frame,
                                              platform::WindowNumber window, InputTrace& trace) {
    if (!frame || !frame->cut()) return frame;
    auto result = frame->surface() ? cropped(*frame->surface(), *frame->cut()) : nullptr;
    // A crop that failed or would not save memory falls back to the original frame, and the trace
    // then shows equal byte counts.
    if (!result) result = frame;
    const auto before = frame->surface() ? frame->surface()->allocationSize() : 0;
    const auto after = result->surface() ? result->surface()->allocationSize() : 0;
    trace.log([window, before, after] {
        return "overview backdrop " + std::to_string(window) + ": bytes " + std::to_string(before) +
               " -> " + std::to_string(after);
    });
    return result;
}

void BackdropCapture::apply(const std::optional<WindowCut>& cut, ui::View& view) {
    const bool flipped = view.isFlipped();
    const double boundsWidth = view.bounds().width;
    view.updateLayer([&](ui::Layer& layer) {
        // Resets all three properties, since the layer may still carry an earlier cut.
        if (!cut) {
            layer.contentsRect = ui::ViewRect{0, 0, 1, 1};
            layer.cornerRadius = 0;
            layer.masksToBounds = false;
            return;
        }
        const Rect& r = cut->rect;
        // The cut's y runs down from the top. In an unflipped view the origin is the bottom edge
        // instead: y 0.1 with height 0.5 gives 1 - 0.6 = 0.4.
        layer.contentsRect = ui::ViewRect{r.x, flipped ? r.y : 1 - r.maxY(), r.width, r.height};
        layer.cornerRadius = cut->corner * boundsWidth;
        layer.masksToBounds = true;
    });
}

}  // namespace orvane
