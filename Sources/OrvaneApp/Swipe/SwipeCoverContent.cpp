/*
 * Draws a swipe's stage into a window buffer, by direct row copies when the layers are merely
 * shifted sideways and through the view tree otherwise. Each render first records a flat list of
 * numbers describing the layers, and the display check compares a fresh list with that record. The
 * direct path tracks which pixel columns the pictures covered, then paints the remaining ones
 * black if the root has a background. The stage is locked anew on each call, so a stage that has
 * gone away yields an empty list and no drawing.
 */
#include "Swipe/SwipeCoverContent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane {

namespace {

using Stage = InteractiveSwipeController::Stage;

double shiftOf(const ui::View& view) {
    return view.layer().transform.translateX;
}

// True when the layer differs from its resting place by a horizontal translation at most. Scaling,
// vertical movement, transparency, hiding or a mask would need real compositing, which a row copy
// can't do.
bool plainShift(const ui::View& view) {
    const auto& t = view.layer().transform;
    return t.scaleX == 1 && t.scaleY == 1 && t.translateY == 0 && !view.isHidden() &&
           view.alpha() == 1 && view.layer().opacity == 1 && !view.layer().mask;
}

/// A picture layer the copy can draw: the display's size, its picture the buffer's size.
bool copyable(const ui::View* view, const SharedSurfaceFrame& picture,
              const platform::PixelBuffer& buffer, const ui::View& root) {
    // An absent view has nothing to draw and so doesn't rule out the direct path.
    if (!view) return true;
    if (!plainShift(*view) || view->frame().y != 0 || view->frame().width != root.frame().width ||
        view->frame().height != root.frame().height)
        return false;
    // A layer without contents is skipped by `render`, so the size of its picture doesn't matter.
    if (!view->layer().contents) return true;
    return picture && picture->surface() && picture->width() == buffer.width &&
           picture->height() == buffer.height;
}

/// Copies `picture` into `buffer` with its left edge at pixel column `x`; the columns it
/// covers go into `covered`.
void copy(const platform::Surface& picture, platform::PixelBuffer& buffer, long x,
          std::vector<bool>& covered) {
    // Clips the picture to the buffer. With a buffer and picture both 100 wide and x = -30,
    // columns 0 to 70 are written, read from picture column 30 onwards; with x = 100 the range is
    // empty and nothing is copied.
    const long from = std::max(0L, x), to = std::min<long>(buffer.width, x + picture.width());
    if (from >= to || !picture.lockReadOnly()) return;
    const auto bytes = static_cast<std::size_t>(to - from) * 4;
    // Runs over the buffer's height without clipping, which relies on `copyable` having matched
    // the picture's height to it.
    for (int y = 0; y < buffer.height; ++y)
        std::memcpy(buffer.bytes.data() + static_cast<std::size_t>(y) * buffer.stride +
                        static_cast<std::size_t>(from) * 4,
                    picture.baseAddress() + static_cast<std::size_t>(y) * picture.bytesPerRow() +
                        static_cast<std::size_t>(from - x) * 4,
                    bytes);
    picture.unlockReadOnly();
    // Marked only after a copy took place: columns of a picture that couldn't be locked still
    // count as uncovered and get the background.
    std::fill(covered.begin() + from, covered.begin() + to, true);
}

}  // namespace

SwipeCoverContent::SwipeCoverContent(std::weak_ptr<const Stage> stage,
                                     std::shared_ptr<ui::View> root)
    : stage_(std::move(stage)), views_(std::move(root)) {}

// Flattens the stage into numbers so that two moments compare with a plain vector comparison.
// Contents and pictures enter by address, so swapping one for another object shows up, but new
// pixels inside the same object do not. A property that starts to affect drawing must be added
// here, or changing it alone won't trigger a redraw.
std::vector<double> SwipeCoverContent::state() const {
    auto stage = stage_.lock();
    if (!stage) return {};
    auto layer = [](const std::shared_ptr<ui::View>& view, const SharedSurfaceFrame& picture,
                    std::vector<double>& out) {
        // A missing view adds one entry instead of thirteen, so a layer appearing or vanishing
        // changes the list's length.
        if (!view) return out.push_back(-1);
        const auto& t = view->layer().transform;
        out.insert(
            out.end(),
            {view->frame().x, view->frame().y, view->frame().width, view->frame().height,
             t.translateX, t.translateY, t.scaleX, t.scaleY, view->alpha(), view->layer().opacity,
             view->isHidden() ? 1.0 : 0.0,
             static_cast<double>(reinterpret_cast<std::uintptr_t>(view->layer().contents.get())),
             static_cast<double>(reinterpret_cast<std::uintptr_t>(picture.get()))});
    };
    std::vector<double> out;
    const auto& background = stage->root->layer().backgroundColor;
    out.push_back(background ? background->alpha : -1);
    layer(stage->root, nullptr, out);
    layer(stage->strip, nullptr, out);
    layer(stage->old, stage->oldPicture, out);
    layer(stage->incoming, stage->incomingPicture, out);
    return out;
}

bool SwipeCoverContent::needsDisplay() const {
    return state() != rendered_;
}

void SwipeCoverContent::render(platform::PixelBuffer& buffer) {
    // Recorded before the early return, so a frame that draws nothing still counts as rendered and
    // isn't requested again until the state changes.
    rendered_ = state();
    auto stage = stage_.lock();
    if (!stage || buffer.width <= 0 || buffer.height <= 0) return;
    const ui::View& root = *stage->root;
    const auto& background = root.layer().backgroundColor;
    // The conditions mirror what the direct path leaves out: `place` ignores the strip's own frame
    // x, the fill knows only black, and any other subview of the root would go undrawn.
    const bool fast = plainShift(root) && plainShift(*stage->strip) &&
                      stage->strip->frame().x == 0 &&
                      (!background || *background == ui::Color::black()) &&
                      copyable(stage->old.get(), stage->oldPicture, buffer, root) &&
                      copyable(stage->incoming.get(), stage->incomingPicture, buffer, root) &&
                      root.subviews().size() == 1 && root.subviews().front() == stage->strip;
    if (!fast) return views_.render(buffer);

    const double scale = buffer.scale, strip = shiftOf(*stage->strip);
    std::vector<bool> covered(static_cast<std::size_t>(buffer.width), false);
    auto place = [&](const ui::View& view) {
        // Sums the shifts in points and rounds once, after scaling: at scale 2, a strip shift of
        // -100.3 with the view at 0 gives -200.6, so pixel column -201.
        return std::lround((strip + view.frame().x + shiftOf(view)) * scale);
    };
    // The strip draws `old` first and `incoming` over it.
    if (stage->oldPicture && stage->old->layer().contents)
        copy(*stage->oldPicture->surface(), buffer, place(*stage->old), covered);
    if (stage->incoming && stage->incomingPicture && stage->incoming->layer().contents)
        copy(*stage->incomingPicture->surface(), buffer, place(*stage->incoming), covered);
    // Without a background, the uncovered columns keep whatever the buffer already held.
    if (!background) return;
    const std::uint8_t black[4] = {0, 0, 0, 255};
    for (int x = 0; x < buffer.width; ++x) {
        if (covered[static_cast<std::size_t>(x)]) continue;
        for (int y = 0; y < buffer.height; ++y)
            std::memcpy(buffer.bytes.data() + static_cast<std::size_t>(y) * buffer.stride +
                            static_cast<std::size_t>(x) * 4,
                        black, 4);
    }
}

}  // namespace orvane
