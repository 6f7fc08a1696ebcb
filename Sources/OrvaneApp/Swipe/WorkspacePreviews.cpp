/*
 * Captures wallpapers, bars and windows and paints them together with cairo. `wallpapers` and
 * `compose` each start a run object that walks its list: `next` starts one capture, the completion
 * keeps the picture and calls `next` again, and the end of the list calls `done`. The completion
 * holds the run, which keeps it alive between steps, and only one step is out at a time, so its
 * fields need no lock. Each capture goes through `captureOnce`, which settles the race between an
 * answer and the time limit. A failed wallpaper costs one display; a failed window ends the whole
 * composition.
 */
#include "Swipe/WorkspacePreviews.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "Animation/LayerPictures.h"
#include "Capture/BackdropCapture.h"
#include "Capture/SurfaceCapture.h"
#include "GlobalQueue.h"
#include "Swipe/WallpaperFallback.h"

namespace orvane::WorkspacePreviews {

// The two limits have to change together; the build stops if only one of them does.
static_assert(WorkspacePreviewLayout::drawingLimit == SurfaceCapture::maximumSide);

namespace {

using Layout = WorkspacePreviewLayout;
using FrameDone = std::function<void(SharedSurfaceFrame)>;

/// One capture whose completion runs once: with the picture, or with null when the service
/// failed or did not answer within `captureLimit`.
void captureOnce(const Services& services, const platform::CaptureRequest& request,
                 FrameDone done) {
    // Shared by the two callbacks that compete to finish a capture, the service's answer and the
    // time limit, which may run on different threads.
    struct Once {
        std::mutex mutex;
        FrameDone done;
        /// The main queue owns the time limit, which owns this: held weakly, so work still
        /// out when the queue goes away is freed with it rather than run.
        std::weak_ptr<WorkItem> limit;
        // Hands `done` to the first caller and leaves null behind, so the later one gets nothing
        // and its frame is dropped. The callback is called by the taker after the lock is
        // released, so it may start further captures freely.
        FrameDone take() {
            std::lock_guard guard(mutex);
            if (auto expiry = limit.lock()) expiry->cancel();
            return std::exchange(done, nullptr);
        }
    };
    auto once = std::make_shared<Once>();
    once->done = std::move(done);
    {
        // Held while `limit` is assigned, because the time limit could fire on the main queue
        // before the assignment is finished and would read the field in `take`.
        std::lock_guard guard(once->mutex);
        once->limit = services.runtime.mainQueue().asyncAfter(
            delayFromSeconds(captureLimit), [once, &runtime = services.runtime] {
                // The failure is delivered on the global queue, since the callback may go on to
                // start the next capture or draw, which would otherwise happen on the main queue.
                if (auto done = once->take())
                    runtime.globalQueue(QualityOfService::utility).async([done] { done(nullptr); });
            });
    }
    // Started only after the limit is stored, so even an immediate answer finds the work item to
    // cancel.
    SurfaceCapture::capture(services.captures, request, [once](SharedSurfaceFrame frame) {
        if (auto done = once->take()) done(std::move(frame));
    });
}

platform::CaptureConfiguration configuration(Layout::PixelSize size) {
    platform::CaptureConfiguration c;
    c.width = size.width;
    c.height = size.height;
    c.showsCursor = false;
    return c;
}

double scaleOf(const Services& services, platform::DisplayID display) {
    auto scale = services.scales.find(display);
    return scale == services.scales.end() ? 1.0 : scale->second;
}

// Adds a closed path and leaves filling or clipping to the caller. The radius is held to half the
// shorter side, so a 100 by 40 rectangle asked for 30 gets 20; otherwise the corner arcs would
// overlap. Cairo joins the four arcs with straight edges by itself, and the new sub-path keeps it
// from drawing a line from an earlier point to the first arc.
void roundedRectangle(cairo_t* cr, const Rect& r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
    const double pi = 3.14159265358979323846;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr, r.x + radius, r.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

ui::ViewRect viewRect(const Rect& r) {
    return ui::ViewRect{r.x, r.y, r.width, r.height};
}

/// Pastes the `cut` pixels of `source` over `into`, stretched; nothing when the cut lies
/// outside the source.
void paste(cairo_t* cr, const platform::Surface& source, Rect cut, const Rect& into) {
    // Trims the cut to the source's pixels. A cut from x = -10 with width 30 becomes 0 to 20, and
    // those 20 pixels are then stretched over the full width of `into`. The check below also keeps
    // the later division by the cut's size from meeting zero.
    const double x0 = std::max(0.0, cut.x), y0 = std::max(0.0, cut.y);
    const double x1 = std::min<double>(source.width(), cut.maxX());
    const double y1 = std::min<double>(source.height(), cut.maxY());
    if (!(x1 > x0 && y1 > y0)) return;
    cut = Rect{x0, y0, x1 - x0, y1 - y0};
    if (!source.lockReadOnly()) return;
    // Cairo reads the pixels in place without copying them, so the surface stays locked until the
    // image is destroyed. The cast only satisfies cairo's signature; the image is used as a source
    // and is not written to.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        const_cast<std::uint8_t*>(source.baseAddress()), CAIRO_FORMAT_ARGB32, source.width(),
        source.height(), source.bytesPerRow());
    cairo_save(cr);
    cairo_rectangle(cr, into.x, into.y, into.width, into.height);
    cairo_clip(cr);
    cairo_translate(cr, into.x, into.y);
    cairo_scale(cr, into.width / cut.width, into.height / cut.height);
    cairo_set_source_surface(cr, image, -cut.x, -cut.y);
    // With padding, smoothing at the picture's border repeats the edge pixels instead of mixing in
    // transparency. A padded source has no end, so the clip above is what confines the paint to
    // `into`.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    source.unlockReadOnly();
}

// Collects wallpapers display by display. The time limit counts for each capture, so three
// displays that do not answer take about three seconds in all.
struct WallpaperRun : std::enable_shared_from_this<WallpaperRun> {
    WallpaperRun(const Services& services, platform::ShareableContent content,
                 std::function<void(Wallpapers)> done)
        : services(services), content(std::move(content)), done(std::move(done)) {}

    // Advances `index` before capturing, so a display that fails is passed over rather than tried
    // again. Displays that cannot be keyed or sized are skipped within the loop; the first usable
    // one leaves it, and its completion comes back here for the rest.
    void next() {
        while (index < content.displays.size()) {
            const auto& display = content.displays[index++];
            if (display.uuid.empty()) continue;
            const Rect frame{display.x, display.y, display.width, display.height};
            auto size =
                Layout::captureSize(display.width, display.height, scaleOf(services, display.id));
            if (!size) continue;
            platform::CaptureRequest request{filterFor(display.id, frame), configuration(*size)};
            auto self = shared_from_this();
            return captureOnce(services, request,
                               [self, uuid = display.uuid, frame](SharedSurfaceFrame image) {
                                   self->store(uuid, frame, std::move(image));
                                   self->next();
                               });
        }
        std::move(done)(std::move(result));
    }

    /// The system's wallpaper window of the display; without one, the display less every
    /// window but the desktop's own.
    platform::CaptureFilter filterFor(platform::DisplayID display, const Rect& frame) const {
        // The first match in the service's order wins. The exclusion list is built only when no
        // window matches.
        for (const auto& window : content.windows)
            if (Layout::isWallpaperWindow(window.title, window.ownerBundleID,
                                          Rect{window.x, window.y, window.width, window.height},
                                          frame))
                return platform::CaptureFilter::ofWindow(window.id);
        std::vector<platform::WindowNumber> others;
        for (const auto& window : content.windows)
            if (!window.isDesktop) others.push_back(window.id);
        return platform::CaptureFilter::ofDisplayExcludingWindows(display, std::move(others));
    }

    void store(const std::string& uuid, const Rect& frame, SharedSurfaceFrame image) {
        if (!image || !image->surface()) return;
        // The fallback's size comes from the display's size in points and the picture's own
        // pixels. When it equals the picture's size, both fields share one frame and nothing is
        // redrawn.
        const auto small = WallpaperFallback::size(
            {frame.width, frame.height}, {double(image->width()), double(image->height())});
        const Layout::PixelSize pixels{static_cast<int>(small.width),
                                       static_cast<int>(small.height)};
        SharedSurfaceFrame fallback =
            pixels.width == image->width() && pixels.height == image->height()
                ? image
                : filled(*image, pixels);
        if (!fallback) return;
        result.insert_or_assign(uuid, Wallpaper{std::move(image), std::move(fallback), frame});
    }

    // Copies the scales, while the capture service and the runtime inside remain references.
    Services services;
    platform::ShareableContent content;
    std::function<void(Wallpapers)> done;
    std::size_t index = 0;
    Wallpapers result;
};

struct Placed {
    SharedSurfaceFrame image;
    Rect rect;
    bool seeThrough = false;
};

// Captures the windows of one workspace in the order of `spec`, then draws once. `compose` has to
// fill in `scale` and `listedWindows` before the first `next`.
struct ComposeRun : std::enable_shared_from_this<ComposeRun> {
    ComposeRun(const Services& services, WorkspacePreviewSpec spec, Wallpaper wallpaper,
               std::optional<Chrome> chrome, Rect displayFrame, FrameDone done)
        : services(services),
          spec(std::move(spec)),
          wallpaper(std::move(wallpaper)),
          chrome(std::move(chrome)),
          displayFrame(displayFrame),
          done(std::move(done)) {}

    void next() {
        // The number of pictures placed so far doubles as the index of the next window, so
        // `placed` keeps the order of `spec.windows`.
        if (placed.size() == spec.windows.size()) return std::move(done)(draw());
        const auto& window = spec.windows[placed.size()];
        auto listed = listedWindows.find(window.id);
        auto size = Layout::captureSize(window.frame.width, window.frame.height, scale);
        if (listed == listedWindows.end() || !size) return std::move(done)(nullptr);
        platform::CaptureRequest request{platform::CaptureFilter::ofWindow(window.id),
                                         configuration(*size)};
        // The picture is sized from the window's frame alone, which leaves no room for a shadow
        // around it.
        request.configuration.ignoresShadows = true;
        auto self = shared_from_this();
        captureOnce(services, request, [self, window](SharedSurfaceFrame image) {
            if (!image || !image->surface()) return std::move(self->done)(nullptr);
            bool seeThrough;
            {
                // The lock covers just the lookup in the shared set. Measuring the picture's empty
                // share happens after it is released, and only for windows the set does not
                // already name.
                std::lock_guard guard(BackdropCapture::lock());
                seeThrough = BackdropCapture::seeThrough().count(window.id) > 0;
            }
            seeThrough = seeThrough || BackdropCapture::emptyShare(*image->surface()) >
                                           BackdropCapture::seeThroughShare;
            self->placed.push_back(Placed{
                std::move(image), Layout::placement(window.frame, self->displayFrame, self->scale),
                seeThrough});
            self->next();
        });
    }

    // Relies on `compose` having checked the wallpaper's image and surface. Paints from back to
    // front: wallpaper, windows in list order with later ones on top, then the bars.
    SharedSurfaceFrame draw() const {
        const platform::Surface& ground = *wallpaper.image->surface();
        const double width = ground.width(), height = ground.height();
        std::shared_ptr<const ui::Bitmap> blurred;
        // The blur is made once, at the wallpaper's full width, and shared by the see-through
        // windows; without such a window it is skipped.
        if (std::any_of(placed.begin(), placed.end(), [](const Placed& p) { return p.seeThrough; }))
            blurred =
                LayerPictures::blurredBitmap(*wallpaper.image, width, Layout::blurRadius(width));
        const double radius = Layout::cornerRadius(scale);
        return SurfaceCapture::drawing(
            {width, height}, ground.colorSpace(), [&](cairo_t* cr, int w, int h) {
                const ui::ViewRect all{0, 0, double(w), double(h)};
                LayerPictures::paint(cr, ground, all, 1);
                for (const auto& p : placed) {
                    if (p.seeThrough && blurred) {
                        // Saving and restoring confine the rounded clip to this window's patch.
                        // The blurred picture is painted over the whole drawing area, so within
                        // the clip it lines up with the sharp wallpaper around it.
                        cairo_save(cr);
                        roundedRectangle(cr, p.rect, radius);
                        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                        cairo_clip(cr);
                        LayerPictures::paint(cr, *blurred, all, 1);
                        // Darkens the patch by laying a quarter of dark grey over it: a channel at
                        // 0.8 becomes 0.8 × 0.75 + 0.1 × 0.25 = 0.625. It has to precede the
                        // window's own picture, which would be tinted too otherwise.
                        cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.25);
                        cairo_rectangle(cr, p.rect.x, p.rect.y, p.rect.width, p.rect.height);
                        cairo_fill(cr);
                        cairo_restore(cr);
                    }
                    LayerPictures::paint(cr, *p.image->surface(), viewRect(p.rect), 1);
                }
                // Leaves the drawing callback only, so without bars the composed windows are still
                // returned.
                if (!chrome || !chrome->image || !chrome->image->surface()) return;
                const platform::Surface& bars = *chrome->image->surface();
                for (const auto& strip : Layout::strips(chrome->insets, scale, w, h, bars.width()))
                    paste(cr, bars, strip.cut, strip.into);
            });
    }

    Services services;
    WorkspacePreviewSpec spec;
    Wallpaper wallpaper;
    std::optional<Chrome> chrome;
    Rect displayFrame;
    FrameDone done;
    double scale = 1;
    std::unordered_map<platform::WindowNumber, platform::ShareableContent::Window> listedWindows;
    std::vector<Placed> placed;
};

}  // namespace

SharedSurfaceFrame filled(const SurfaceFrame& frame, Layout::PixelSize pixels) {
    const auto& source = frame.surface();
    if (!source || source->width() < 1 || source->height() < 1) return nullptr;
    const double w = source->width(), h = source->height();
    return SurfaceCapture::drawing(
        {double(pixels.width), double(pixels.height)}, source->colorSpace(),
        [&](cairo_t* cr, int width, int height) {
            // The larger ratio fills both sides, and the surplus hangs over evenly. A 400 by 300
            // source in 200 by 200 gets max(0.5, 0.667), is drawn about 267 by 200 from x = -33,
            // and loses a strip at the left and right.
            const double s = std::max(width / w, height / h);
            LayerPictures::paint(
                cr, *source, ui::ViewRect{(width - s * w) / 2, (height - s * h) / 2, s * w, s * h},
                1);
        });
}

void wallpapers(const Services& services, std::function<void(Wallpapers)> done) {
    auto content = services.captures.shareableContent();
    if (!content) return done({});
    // No variable keeps the run; the completion of its pending capture does. Without a display to
    // capture, `done` is called before this returns.
    std::make_shared<WallpaperRun>(services, std::move(*content), std::move(done))->next();
}

void chrome(const Services& services, const platform::CaptureRequest& request,
            Layout::Insets insets, std::function<void(std::optional<Chrome>)> done) {
    captureOnce(services, request, [insets, done = std::move(done)](SharedSurfaceFrame image) {
        if (!image || !image->surface()) return done(std::nullopt);
        done(Chrome{std::move(image), insets});
    });
}

void compose(const Services& services, const WorkspacePreviewSpec& spec, const Wallpaper& wallpaper,
             const std::optional<Chrome>& chrome, const Rect& displayFrame,
             std::function<void(SharedSurfaceFrame)> done) {
    // Checked before anything is captured, so these failures answer on the calling thread. The
    // width test also protects the division that gives `scale`.
    if (spec.windows.empty() || !wallpaper.image || !wallpaper.image->surface() ||
        !(displayFrame.width > 0) || !services.captures.windowPicturesShowHiddenParts())
        return done(nullptr);
    auto content = services.captures.shareableContent();
    if (!content) return done(nullptr);
    // The run takes its own copies, because the captures may answer after the caller's references
    // have ended.
    auto run = std::make_shared<ComposeRun>(services, spec, wallpaper, chrome, displayFrame,
                                            std::move(done));
    // Taken from the picture rather than from `services.scales`, so windows land on the
    // wallpaper's real pixels: 2880 pixels over a 1440-point display give 2.
    run->scale = wallpaper.image->width() / displayFrame.width;
    // Desktop windows are left out, so a spec that names one fails just like one that names an
    // unlisted window.
    for (const auto& window : content->windows)
        if (!window.isDesktop) run->listedWindows.emplace(window.id, window);
    run->next();
}

}  // namespace orvane::WorkspacePreviews
