/*
 * Fits a miniature screen into the offered space, clips to its rounded outline, and paints the
 * wallpaper and then the caller's content in the screen's own coordinates.
 */
#include "ShowcaseScreen.h"

#include "Showcase.h"
#include "Showcase/ShowcaseScreenLayout.h"

namespace orvane::showcase {

void ShowcaseScreen::draw(ShowcaseDrawing& d, const ui::ViewRect& offered,
                          const std::function<void(Size)>& content) const {
    const PointRect frame = ShowcaseScreenLayout::screenFrame({offered.width, offered.height});
    const ui::ViewRect screen{0, 0, frame.width, frame.height};
    ui::Canvas& c = d.canvas;
    c.save();
    c.translate(offered.x + frame.x, offered.y + frame.y);
    c.save();
    c.continuousRoundedRectPath(screen, cornerRadius);
    cairo_clip(c.cairo());
    // cairo_clip clears the current path, so the outline is set again before the wallpaper is
    // painted.
    c.continuousRoundedRectPath(screen, cornerRadius);
    Showcase::fillWallpaper(c, screen);
    content({frame.width, frame.height});
    c.restore();
    // Stroked after the inner restore has dropped the clip, but still under the translation to the
    // screen's origin.
    strokeInside(c, screen, cornerRadius, 1, d.primary(0.12));
    c.restore();
}

}  // namespace orvane::showcase
