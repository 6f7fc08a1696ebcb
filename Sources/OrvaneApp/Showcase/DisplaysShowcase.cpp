/*
 * Draws the desk with its two screens, three windows and status pill for one loop time. The frame
 * lays the desk out from the canvas size, asks the scene for that moment's frames and opacities on
 * this desk, and paints the screens first, then the windows, then the pill. The windows are placed
 * against the whole canvas and not against one screen, which is what lets them cross from one
 * screen to the other.
 */
#include "DisplaysShowcase.h"

#include <algorithm>

#include "InsideStrokes.h"
#include "MiniWindow.h"
#include "Placed.h"
#include "Showcase.h"
#include "Showcase/DisplaysScene.h"
#include "Symbols.h"

namespace orvane::showcase {

void DisplaysShowcase::draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const {
    d.canvas.save();
    d.canvas.translate(bounds.x, bounds.y);
    frame(d, t, {bounds.width, bounds.height});
    d.canvas.restore();
}

void DisplaysShowcase::frame(ShowcaseDrawing& d, double t, Size size) const {
    const Desk desk(size);
    const auto scene = DisplaysScene::at(t, desk);
    DeskScreen{desk.monitor, scene.off, true}.draw(d);
    DeskScreen{desk.laptop, 0, false}.draw(d);

    const ui::Color orangeColor = d.tint(orange), greenColor = d.tint(green);
    // The look switches in one step, without a fade: with tabs the window takes the orange of
    // window C for its heading and its first, active pill, and its own green moves to the second
    // pill.
    const MiniWindow a = scene.windowATabbed
                             ? MiniWindow{orangeColor, true, {orangeColor, greenColor}, 0, 0}
                             : MiniWindow{greenColor, true, {}, 0, 0};
    Placed{scene.windowA, size}.draw(d, [&](const ui::ViewRect& r) { a.draw(d, r); });
    const MiniWindow b{d.tint(blue), true, {}, 0, 0};
    Placed{scene.windowB, size, scene.hop}.draw(d, [&](const ui::ViewRect& r) { b.draw(d, r); });
    const MiniWindow c{orangeColor, true, {}, 0, 0};
    Placed{scene.windowC, size, scene.hop, scene.windowCOpacity}.draw(
        d, [&](const ui::ViewRect& r) { c.draw(d, r); });

    StatusPill{scene.connected, scene.pillChange}.draw(d, desk.pillCentre());
}

void DeskScreen::draw(ShowcaseDrawing& d) const {
    ui::Canvas& c = d.canvas;
    const ui::ViewRect bezel = viewRect(rect);
    c.continuousRoundedRectPath(bezel, 7);
    c.fillPath({0.12, 0.12, 0.12, 1});
    const ui::ViewRect screen{rect.x + 2.5, rect.y + 2.5, rect.width - 5, rect.height - 5};
    c.continuousRoundedRectPath(screen, 5);
    Showcase::fillWallpaper(c, screen);
    // The cover goes over the wallpaper, so at an `off` of 1 the screen is 82 % black and a trace
    // of the picture stays. If the symbol is not found, the screen is only darkened.
    if (off > 0) {
        c.continuousRoundedRectPath(screen, 5);
        c.fillPath(ui::Color::black(0.82 * off));
        if (auto bolt = ui::Symbols::find("bolt.horizontal.circle")) {
            const double pointSize = 0.18 * rect.height;
            const ui::ViewRect box = bolt->box(pointSize);
            const Point centre = rect.centre();
            bolt->draw(c, centre.x - box.width / 2, centre.y - box.height / 2, pointSize, 300,
                       ui::Color::white(0.55 * off));
        }
    }
    InsideStrokes::continuousRoundedRect(c, bezel, 7, 0.75, ui::Color::white(0.18));

    const double cx = rect.centre().x, bottom = rect.maxY();
    if (stand) {
        const double neckWidth = 0.1 * rect.width, neckHeight = 0.12 * rect.height;
        c.fillRect({cx - neckWidth / 2, bottom, neckWidth, neckHeight}, {0.55, 0.55, 0.55, 1});
        const double footWidth = 0.26 * rect.width;
        // The foot starts 1.5 points above the neck's lower end, so the two overlap and no gap can
        // show.
        c.fillRoundedRect({cx - footWidth / 2, bottom + neckHeight - 1.5, footWidth, 3}, 1.5,
                          {0.62, 0.62, 0.62, 1});
    } else {
        // Square on top, continuous corners below: the lower half of a bar twice as tall.
        const double width = 1.14 * rect.width;
        const ui::ViewRect bar{cx - width / 2, bottom, width, 4};
        // The bar's path starts 4 points above the screen's lower edge. Without the clip its upper
        // half would cover the bottom of the screen, which is already painted.
        c.save();
        cairo_rectangle(c.cairo(), bar.x, bar.y, bar.width, bar.height);
        cairo_clip(c.cairo());
        c.continuousRoundedRectPath({bar.x, bar.y - 4, bar.width, 8}, 4);
        c.fillPath({0.62, 0.62, 0.62, 1});
        c.restore();
    }
}

void StatusPill::draw(ShowcaseDrawing& d, Point centre) const {
    const ui::Font font{"DejaVu Sans", 9.5, 500};
    struct State {
        const char* text;
        ui::Color dot;
        double width;
    };
    auto state = [&](bool on) {
        const char* text = on ? "Monitor connected" : "Monitor unplugged";
        return State{text, d.tint(on ? SystemTint::green : SystemTint::orange),
                     d.text.measure(text, font).width};
    };
    // The state being left is simply the opposite of `connected`, so no earlier state has to be
    // stored.
    const State now = state(connected), before = state(!connected);
    const double k = std::clamp(change, 0.0, 1.0);
    // The height comes from one fixed word, so it is the same for both states and does not move
    // during the fade.
    const double textHeight = d.text.measure("Monitor", font).height;
    // The width slides from the old text's to the new one's. With texts of 80 and 90 points and k
    // = 0.5 the text takes 85, and the pill is 9 + 6 + 5 + 85 + 9 = 114 points wide.
    const double textWidth = before.width + (now.width - before.width) * k;
    const double width = 9 + 6 + 5 + textWidth + 9, height = std::max(6.0, textHeight) + 7;
    const ui::ViewRect pill{centre.x - width / 2, centre.y - height / 2, width, height};
    ui::Canvas& c = d.canvas;
    c.fillRoundedRect(pill, height / 2, d.primary(0.07));
    // Both states are drawn over each other from the pill's left edge, the dot 9 points in and the
    // text 9 + 6 + 5 = 20 points in, so the dot changes colour in place.
    for (const auto& [s, alpha] : {std::pair{before, 1 - k}, std::pair{now, k}}) {
        if (alpha <= 0) continue;
        c.ellipsePath({pill.x + 9, centre.y - 3, 6, 6});
        c.fillPath(s.dot.withAlpha(s.dot.alpha * alpha));
        const ui::Color secondary = d.secondary();
        d.text.draw(c, s.text, font, secondary.withAlpha(secondary.alpha * alpha),
                    {pill.x + 20, pill.y, s.width + 1, height});
    }
}

}  // namespace orvane::showcase
