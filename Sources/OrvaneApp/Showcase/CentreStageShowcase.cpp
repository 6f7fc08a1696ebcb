/*
 * Draws one moment of the demo from a scene worked out afresh for the loop time, so nothing is
 * kept between frames. Paint order gives the depth: the two outer tiles and the dashed slot, then
 * the dimming over them, then the moving window, then the hand.
 */
#include "CentreStageShowcase.h"

#include "Backdrop.h"
#include "EmptySlot.h"
#include "Fingers.h"
#include "MiniWindow.h"
#include "Placed.h"
#include "Showcase/CentreStageScene.h"
#include "Showcase/TileLayout.h"
#include "ShowcaseScreen.h"

namespace orvane::showcase {

void CentreStageShowcase::draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const {
    ShowcaseScreen{10}.draw(d, bounds, [&](Size screen) { frame(d, t, screen); });
}

void CentreStageShowcase::frame(ShowcaseDrawing& d, double t, Size screen) const {
    const auto scene = CentreStageScene::at(t, size);
    ui::Canvas& c = d.canvas;
    const ui::ViewRect all{0, 0, screen.width, screen.height};

    // The tiles and the slot scale together about the screen's centre. The restore ends that
    // scaling, so the dimming still covers the whole screen and the moving window keeps its own
    // frame.
    c.save();
    scaleAbout(c, {screen.width / 2, screen.height / 2}, scene.tilesScale);
    for (int i : {0, 2}) {
        const MiniWindow window{d.tint(TileLayout::accents[i]), true, {}, 0, 0};
        Placed{TileLayout::all[i], screen}.draw(d,
                                                [&](const ui::ViewRect& r) { window.draw(d, r); });
    }
    EmptySlot{TileLayout::all[1], screen, scene.centre}.draw(d);
    c.restore();

    Backdrop{scene.dim}.draw(d, all);

    const ui::Color accent = d.tint(TileLayout::accents[1]);
    const MiniWindow moving{accent, true, {accent, d.tint(SystemTint::gray)}, 0, scene.centre};
    Placed{scene.movingWindow, screen, scene.centre}.draw(
        d, [&](const ui::ViewRect& r) { moving.draw(d, r); });

    Fingers{scene.fingersAt, screen, 4, scene.pressed, scene.ripple, scene.fingersOpacity}.draw(d);
}

}  // namespace orvane::showcase
