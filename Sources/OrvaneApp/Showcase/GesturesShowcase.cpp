/*
 * Draws two miniature workspaces for one loop time over a dimmed background, each with its shadow
 * and followed by its caption, then the name pill and the hand. The swipe between workspaces and
 * the Overview cards share this one path: the scene gives each workspace an offset, a scale, a
 * shadow and a `card` value, and only these numbers differ between the two.
 */
#include "GesturesShowcase.h"

#include <algorithm>
#include <string>

#include "Backdrop.h"
#include "Fingers.h"
#include "InsideStrokes.h"
#include "MiniWindow.h"
#include "Placed.h"
#include "Showcase.h"
#include "Showcase/GesturesScene.h"
#include "Showcase/TileLayout.h"
#include "ShowcaseScreen.h"
#include "ShowcaseShadows.h"

namespace orvane::showcase {

namespace {

/// One miniature workspace (not the desktop model's): its wallpaper and windows, with the
/// corners and border of an Overview card as `card` goes to 1.
struct Workspace {
    int index = 0;
    Size screen;
    double card = 0;

    // The radius is 6 points for a plain workspace, 11 halfway and 16 for a full card. The shadow
    // in `frame` takes the same value, so both outlines match.
    double cornerRadius() const { return 6 + 10 * card; }

    void draw(ShowcaseDrawing& d) const {
        ui::Canvas& c = d.canvas;
        const ui::ViewRect all{0, 0, screen.width, screen.height};
        c.save();
        c.continuousRoundedRectPath(all, cornerRadius());
        // The clip keeps the windows inside the rounded corners. It also uses up the current path,
        // so the same path is built again for the wallpaper. The restore lifts the clip before the
        // border is stroked.
        cairo_clip(c.cairo());
        c.continuousRoundedRectPath(all, cornerRadius());
        Showcase::fillWallpaper(c, all);
        auto window = [&](const UnitRect& frame, SystemTint tint) {
            const MiniWindow w{d.tint(tint), true, {}, 0, 0};
            Placed{frame, screen}.draw(d, [&](const ui::ViewRect& r) { w.draw(d, r); });
        };
        if (index == 0) {
            for (int i = 0; i < 3; ++i) window(TileLayout::all[i], TileLayout::accents[i]);
        } else {
            // In unit coordinates the first window ends at 0.025 + 0.6 = 0.625 and a gap of 0.02
            // follows. The second ends at 0.645 + 0.33 = 0.975, which leaves the same margin of
            // 0.025 as on the left.
            window({0.025, 0.05, 0.6, 0.9}, SystemTint::green);
            window({0.645, 0.05, 0.33, 0.9}, SystemTint::pink);
        }
        c.restore();
        if (card > 0) {
            InsideStrokes::continuousRoundedRect(c, all, cornerRadius(), 1,
                                                 ui::Color::white(0.16 * card));
        }
    }
};

/// The name pill shown after a switch, at the screen's centre.
struct WorkspaceLabel {
    std::string text;
    Size screen;
    double opacity = 0;

    void draw(ShowcaseDrawing& d) const {
        const double shown = std::max(opacity, 0.0);
        if (shown <= 0) return;
        const ui::Font font{"DejaVu Sans", 11, 600};
        const auto size = d.text.measure(text, font);
        const double width = size.width + 24, height = size.height + 10;
        const Point centre{screen.width / 2, screen.height / 2};
        const ui::ViewRect pill{centre.x - width / 2, centre.y - height / 2, width, height};
        ui::Canvas& c = d.canvas;
        // Shadow, pill and text fade as one picture. The group reaches 12 points past the pill on
        // each side to take in the shadow.
        const bool group = shown < 1;
        if (group) c.beginGroup({pill.x - 12, pill.y - 12, pill.width + 24, pill.height + 24});
        c.save();
        scaleAbout(c, centre, 0.92 + 0.08 * shown);
        ShowcaseShadows::capsule(d, pill, {0.3, 6, 0, 2});
        c.roundedRectPath(pill, height / 2);
        c.fillPath({0.09, 0.09, 0.09, 0.9});
        c.strokeRoundedRect(pill, height / 2, 0.5, ui::Color::white(0.14));
        d.text.draw(c, text, font, ui::Color::white(),
                    {pill.x + 12, pill.y, size.width + 1, height});
        c.restore();
        if (group) c.endGroup(shown);
    }
};

/// The caption under an Overview card, centred at the screen's centre before the scene
/// moves it.
struct CardLabel {
    std::string text;
    Size screen;
    double opacity = 0;

    void draw(ShowcaseDrawing& d) const {
        const double shown = std::max(opacity, 0.0);
        if (shown <= 0) return;
        const ui::Font font{"DejaVu Sans", 9.5, 500};
        const auto size = d.text.measure(text, font);
        // A single text needs no group, so its opacity goes straight into the colour. The cap
        // holds it at 0.9 when the scene's value rises above 1.
        d.text.draw(d.canvas, text, font, ui::Color::white(0.9 * std::min(shown, 1.0)),
                    {screen.width / 2 - size.width / 2, screen.height / 2 - size.height / 2,
                     size.width + 1, size.height});
    }
};

}  // namespace

void GesturesShowcase::draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const {
    ShowcaseScreen{10}.draw(d, bounds, [&](Size screen) { frame(d, t, screen); });
}

void GesturesShowcase::frame(ShowcaseDrawing& d, double t, Size screen) const {
    const auto scene = GesturesScene::at(t, screen);
    ui::Canvas& c = d.canvas;
    Backdrop{scene.backdrop}.draw(d, {0, 0, screen.width, screen.height});
    const Point centre{screen.width / 2, screen.height / 2};
    for (int i = 0; i < 2; ++i) {
        const auto& placement = scene.workspaces[i];
        const Workspace workspace{i, screen, placement.card};
        c.save();
        // The offset comes before the scaling and is therefore in unscaled screen points: 100
        // moves the workspace by 100 at any scale.
        c.translate(placement.offset.x, placement.offset.y);
        scaleAbout(c, centre, placement.scale);
        // The shadow is drawn outside the workspace's own clip, which would cut it off, and before
        // the workspace, so that it lies beneath.
        ShowcaseShadows::roundedRect(d, {0, 0, screen.width, screen.height},
                                     workspace.cornerRadius(), placement.shadow);
        workspace.draw(d);
        c.restore();
        c.save();
        // The caption has its own offset and no scaling, so its text keeps its size while the card
        // shrinks.
        c.translate(placement.captionOffset.x, placement.captionOffset.y);
        CardLabel{"Workspace " + std::to_string(i + 1), screen, scene.captionOpacity}.draw(d);
        c.restore();
    }
    WorkspaceLabel{scene.pillText, screen, scene.pillOpacity}.draw(d);
    // The hand stays fully pressed and shows no ripple, since this demo has swipes and no taps.
    Fingers{scene.hand, screen, 4, 1.0, 0, scene.handOpacity}.draw(d);
}

}  // namespace orvane::showcase
