/*
 * Draws one moment of the demo from the scene for the loop time; the host's two tints pass through
 * to the icons, windows and tab pills. The tiles lie under the dimming, and the icons, the
 * floating window, the settings window in flight and the pointer follow above it in that order, so
 * the pointer stays on top. The two windows are optional in the scene and are drawn only while it
 * gives them.
 */
#include "FloatingAppsShowcase.h"

#include <algorithm>

#include "Backdrop.h"
#include "MiniWindow.h"
#include "Placed.h"
#include "Pointer.h"
#include "Showcase/FloatingAppsScene.h"
#include "Showcase/TileLayout.h"
#include "ShowcaseScreen.h"
#include "ShowcaseShadows.h"
#include "Symbols.h"

namespace orvane::showcase {

void FloatingAppsShowcase::draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const {
    ShowcaseScreen{10}.draw(d, bounds, [&](Size screen) { frame(d, t, screen); });
}

void FloatingAppsShowcase::frame(ShowcaseDrawing& d, double t, Size screen) const {
    const auto scene = FloatingAppsScene::at(t);
    for (int i = 0; i < 3; ++i) {
        const MiniWindow window{d.tint(TileLayout::accents[i]), true, {}, 0, 0};
        Placed{TileLayout::all[i], screen}.draw(d,
                                                [&](const ui::ViewRect& r) { window.draw(d, r); });
    }
    Backdrop{scene.backdrop}.draw(d, {0, 0, screen.width, screen.height});
    AppIcon{"plus.forwardslash.minus", calculator, FloatingAppsScene::calculatorIcon, screen,
            scene.calculatorIconShown}
        .draw(d);
    AppIcon{"gearshape.fill", settings, FloatingAppsScene::settingsIcon, screen,
            scene.settingsIconShown}
        .draw(d);
    if (const auto& w = scene.calculatorWindow) {
        // Once settings has joined, pill 0 is the calculator and pill 1 settings, and the heading
        // takes the tint of the active one. Before that the window has a single calculator pill.
        const MiniWindow window = w->hasSettingsTab
                                      ? MiniWindow{w->settingsActive ? settings : calculator,
                                                   false,
                                                   {calculator, settings},
                                                   w->settingsActive ? 1 : 0,
                                                   0}
                                      : MiniWindow{calculator, false, {calculator}, 0, 0};
        Placed{w->frame, screen, w->lift, w->opacity, w->scale}.draw(
            d, [&](const ui::ViewRect& r) { window.draw(d, r); });
    }
    if (const auto& f = scene.settingsInFlight) {
        const MiniWindow window{settings, false, {settings}, 0, 0};
        Placed{f->frame, screen, 1, f->opacity}.draw(
            d, [&](const ui::ViewRect& r) { window.draw(d, r); });
    }
    Pointer{scene.pointer, screen, scene.click, scene.pointerOpacity}.draw(d);
}

void AppIcon::draw(ShowcaseDrawing& d) const {
    const double shownValue = std::max(shown, 0.0);
    if (shownValue <= 0) return;
    const PointRect r = frame.inPoints(size);
    const Point centre = r.centre();
    // The tile is a square on the frame's width; the frame's height only helps to set the centre.
    const ui::ViewRect tile{centre.x - r.width / 2, centre.y - r.width / 2, r.width, r.width};
    ui::Canvas& c = d.canvas;
    // Only a value below 1 needs the group for its fade. A value above 1, such as 1.1, is drawn
    // directly and a little larger than the frame, at a scale of 0.6 + 0.4 · 1.1 = 1.04.
    const bool group = shownValue < 1;
    if (group) c.beginGroup({tile.x - 8, tile.y - 8, tile.width + 16, tile.height + 16});
    c.save();
    scaleAbout(c, centre, 0.6 + 0.4 * shownValue);
    const double radius = 0.24 * r.width;
    ShowcaseShadows::roundedRect(d, tile, radius, {0.25, 3, 0, 1});
    c.continuousRoundedRectPath(tile, radius);
    c.fillPathWithGradient({tile.x, tile.y}, {tile.x, tile.maxY()},
                           {{0, tint.withAlpha(tint.alpha * 0.85)}, {1, tint}});
    // If the symbol is not found, the tile is drawn without a glyph.
    if (auto glyph = ui::Symbols::find(symbol)) {
        const double pointSize = 0.5 * r.width;
        const ui::ViewRect box = glyph->box(pointSize);
        glyph->draw(c, centre.x - box.width / 2, centre.y - box.height / 2, pointSize, 600,
                    ui::Color::white());
    }
    c.restore();
    if (group) c.endGroup(shownValue);
}

}  // namespace orvane::showcase
