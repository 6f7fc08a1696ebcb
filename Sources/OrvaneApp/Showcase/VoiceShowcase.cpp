/*
 * Paints one instant of a spoken-command demo and wraps it as a looping host node. The node calls
 * draw with the loop time, draw sets up the miniature screen, and frame asks VoiceScene for the
 * state at that time. From that state the desktop is painted as a list of layers in the upper part
 * and the strip with key, waveform, check mark and caption below it. Nothing is kept between
 * frames: a picture follows from the time, the example, the trigger and the theme.
 */
#include "VoiceShowcase.h"

#include <algorithm>
#include <cmath>

#include "Backdrop.h"
#include "EmptySlot.h"
#include "InsideStrokes.h"
#include "Placed.h"
#include "Showcase/VoiceScene.h"
#include "ShowcaseScreen.h"
#include "ShowcaseShadows.h"
#include "Symbols.h"

namespace orvane::showcase {

namespace {

// Shared by the window, its icon tile, the tile's shadow and the edge strokes, so their corners
// match.
constexpr double windowRadius = 7;

struct AppLook {
    const char* title;
    const char* symbol;
    SystemTint tint;
};

// Gives the title, symbol name and tint that stand for an app. The switch has no default, and the
// return after it covers a value outside the listed ones with empty strings and blue.
AppLook look(PreviewApp app) {
    switch (app) {
        case PreviewApp::slack:
            return {"Slack", "number", SystemTint::purple};
        case PreviewApp::notion:
            return {"Notion", "doc.text.fill", SystemTint::indigo};
        case PreviewApp::notes:
            return {"Notes", "note.text", SystemTint::orange};
        case PreviewApp::mail:
            return {"Mail", "envelope.fill", SystemTint::blue};
        case PreviewApp::safari:
            return {"Safari", "safari.fill", SystemTint::teal};
    }
    return {"", "", SystemTint::blue};
}

// Centres the glyph's box on the point given. A name the symbol set does not hold draws nothing.
void symbolAt(ShowcaseDrawing& d, const std::string& name, Point centre, double pointSize,
              int weight, const ui::Color& color) {
    if (auto glyph = ui::Symbols::find(name)) {
        const ui::ViewRect box = glyph->box(pointSize);
        glyph->draw(d.canvas, centre.x - box.width / 2, centre.y - box.height / 2, pointSize,
                    weight, color);
    }
}

/// One miniature application window: `focus` lights its tint and draws a ring, `outline`
/// turns it into a bright frame with its content faded out.
void voiceWindow(ShowcaseDrawing& d, const ui::ViewRect& r, PreviewApp app, double focus,
                 double outline) {
    ui::Canvas& c = d.canvas;
    const AppLook a = look(app);
    const ui::Color tint = d.tint(a.tint);
    const double grey = d.dark() ? 0.24 : 0.99;
    // Fades the window's body, buttons and title as the outline grows; the tint, icon tile and
    // edge are drawn whatever its value.
    const double content = 1 - outline;
    if (content > 0) {
        c.continuousRoundedRectPath(r, windowRadius);
        c.fillPath({grey, grey, grey, content});
    }
    c.continuousRoundedRectPath(r, windowRadius);
    // The tint lies over the grey body. Its opacity runs from 0.09 at rest to 0.21 in full focus,
    // and to 0.31 for a full outline without focus.
    c.fillPath(tint.withAlpha(0.09 + 0.12 * focus + 0.22 * outline));
    if (content > 0) {
        const SystemTint buttons[] = {SystemTint::red, SystemTint::yellow, SystemTint::green};
        for (int i = 0; i < 3; ++i) {
            c.ellipsePath({r.x + 6 + i * 7, r.y + 6, 4, 4});
            c.fillPath(d.tint(buttons[i]).withAlpha(0.8 * content));
        }
    }
    // The icon tile over the title, the pair centred and moved down by 3 + 8 · outline.
    const ui::Font titleFont{"DejaVu Sans", 11, 600};
    const auto title = d.text.measure(a.title, titleFont);
    // The stack is the 28-point tile, a gap of 4 and the title. With a title 13 high in a window
    // 100 high it measures 45, so the tile starts 30.5 below the window's top, or 38.5 when
    // outline is 1.
    const double stack = 28 + 4 + title.height;
    const double top = r.y + (r.height - stack) / 2 + 3 + 8 * outline;
    const ui::ViewRect tile{r.x + r.width / 2 - 14, top, 28, 28};
    // Goes to the canvas directly because ShowcaseShadows casts in black and this shadow takes the
    // tint. The mask name is built the same way as there, with the corner radius in device pixels.
    d.canvas.drawShadow("continuous " + std::to_string(windowRadius * c.currentScale()),
                        {tile.x, tile.y + 2, tile.width, tile.height}, 4, tint.withAlpha(0.32),
                        [](ui::Canvas& canvas, const ui::ViewRect& box) {
                            canvas.continuousRoundedRectPath(box, windowRadius);
                        });
    c.continuousRoundedRectPath(tile, windowRadius);
    c.fillPathWithGradient({tile.x, tile.y}, {tile.x, tile.maxY()},
                           {{0, tint.withAlpha(0.8)}, {1, tint}});
    symbolAt(d, a.symbol, {tile.x + 14, tile.y + 14}, 15, 700, ui::Color::white());
    if (content > 0)
        d.text.draw(
            c, a.title, titleFont, d.primary(content),
            {r.x + r.width / 2 - title.width / 2, tile.maxY() + 4, title.width + 1, title.height});
    // As outline goes from 0 to 1, the edge grows from 1 to 2 points and its white from 0.22 to
    // 0.9 opacity.
    InsideStrokes::continuousRoundedRect(c, r, windowRadius, 1 + outline,
                                         ui::Color::white(0.22 + 0.68 * outline));
    // Drawn last, so the focus ring covers the white edge beneath it.
    if (focus > 0) {
        InsideStrokes::continuousRoundedRect(c, r, windowRadius, 2.5, tint.withAlpha(focus));
    }
}

/// A label on a dark capsule centred at `centre`.
void capsuleLabel(ShowcaseDrawing& d, const std::string& text, double pointSize, double insetX,
                  double insetY, double fill, Point centre, double opacity) {
    if (opacity <= 0) return;
    const ui::Font font{"DejaVu Sans", pointSize, 600};
    const auto size = d.text.measure(text, font);
    // The capsule grows with its text: a label measuring 40 by 13 with insets 12 and 3 gives a
    // pill of 64 by 19 with corners of 9.5.
    const double width = size.width + 2 * insetX, height = size.height + 2 * insetY;
    const ui::ViewRect pill{centre.x - width / 2, centre.y - height / 2, width, height};
    ui::Canvas& c = d.canvas;
    c.roundedRectPath(pill, height / 2);
    // The caller's fill strength is multiplied by the label's opacity, so the capsule and its text
    // fade together.
    c.fillPath(ui::Color::black(fill * opacity));
    d.text.draw(c, text, font, ui::Color::white(opacity),
                {pill.x + insetX, pill.y, size.width + 1, height});
}

// Paints the scene's layers in the order VoiceScene lists them, so a later layer covers an earlier
// one. The size is that of the desktop area, without the strip, and layer frames are fractions of
// it.
void desktop(ShowcaseDrawing& d, VoiceExample example, double m, Size size) {
    ui::Canvas& c = d.canvas;
    auto placedWindow = [&](const VoiceScene::Layer& l) {
        Placed placed{l.frame, size, l.lift, l.opacity, l.scale, windowRadius};
        c.save();
        // The layer's vertical shift is applied to the canvas rather than to the frame, and the
        // save and restore around it keep it from reaching the next layer.
        c.translate(0, l.dy);
        placed.draw(d,
                    [&](const ui::ViewRect& r) { voiceWindow(d, r, l.app, l.focus, l.outline); });
        c.restore();
    };
    for (const VoiceScene::Layer& l : VoiceScene::desktop(example, m, size.width)) {
        switch (l.kind) {
            case VoiceScene::Layer::Kind::window:
                placedWindow(l);
                break;
            case VoiceScene::Layer::Kind::workspace: {
                // The translation moves both windows and the name together, so a workspace slides
                // as one piece.
                c.save();
                c.translate(l.dx, 0);
                // Just the app and the frame are filled in here; the other fields keep the
                // defaults of a new Layer, not the values of the workspace layer. On a desktop 300
                // high, the windows reach from 60 to 285 and the name is centred at 30.
                VoiceScene::Layer first;
                first.app = l.app;
                first.frame = {VoiceScene::left.x, 0.2, VoiceScene::left.w, 0.75};
                placedWindow(first);
                VoiceScene::Layer second;
                second.app = l.second;
                second.frame = {VoiceScene::right.x, 0.2, VoiceScene::right.w, 0.75};
                placedWindow(second);
                capsuleLabel(d, l.name, 11, 12, 3, 0.44, {0.5 * size.width, 0.1 * size.height}, 1);
                c.restore();
                break;
            }
            case VoiceScene::Layer::Kind::badge:
                // Centred under the middle of the layer's frame: with x 0.1 and w 0.4 on a desktop
                // 500 wide, the badge sits at 150.
                capsuleLabel(d, "In focus", 10, 9, 3, 0.65,
                             {(l.frame.x + l.frame.w / 2) * size.width, 0.82 * size.height},
                             l.opacity);
                break;
            case VoiceScene::Layer::Kind::emptySlot:
                EmptySlot{l.frame, size, l.amount}.draw(d);
                break;
            case VoiceScene::Layer::Kind::backdrop:
                Backdrop{l.amount}.draw(d, {0, 0, size.width, size.height});
                break;
        }
    }
}

/// The talk-key cap at its left edge, vertically centred on `middle`; gives its width.
double keyCap(ShowcaseDrawing& d, const std::string& text, bool pressed, double x, double middle) {
    ui::Canvas& c = d.canvas;
    const ui::Font font{"DejaVu Sans", 9, 600};
    const auto size = d.text.measure(text, font);
    // The padding is 8 at the sides and 4 above and below, so text of 40 by 11 gives a cap of 56
    // by 19.
    const ui::ViewRect cap{x, middle - size.height / 2 - 4, size.width + 16, size.height + 8};
    c.save();
    // Scaled about the cap's own centre, so a press shrinks it in place.
    scaleAbout(c, {cap.x + cap.width / 2, cap.y + cap.height / 2}, pressed ? 0.94 : 1);
    // A pressed cap gets a weaker, closer shadow, a darker face and an accent edge, which together
    // read as pushed in.
    const ShowcaseShadow shadow =
        pressed ? ShowcaseShadow{0.15, 0.5, 0, 0.5} : ShowcaseShadow{0.35, 2, 0, 2};
    ShowcaseShadows::roundedRect(d, cap, 5, shadow);
    const double face = pressed ? 0.8 : 0.96;
    c.continuousRoundedRectPath(cap, 5);
    c.fillPath({face, face, face, 1});
    if (pressed) {
        InsideStrokes::continuousRoundedRect(c, cap, 5, 1.2, d.accent(0.9));
    }
    d.text.draw(c, text, font, {0.15, 0.15, 0.15, 1},
                {cap.x + 8, cap.y, size.width + 1, cap.height});
    c.restore();
    // The unscaled width is returned, so what follows in the strip does not shift when the key is
    // pressed.
    return cap.width;
}

// Lays the strip out from left to right with x as a running edge: the key cap, the square for the
// waveform or check mark, then the caption in what is left.
void strip(ShowcaseDrawing& d, const VoiceShowcase& showcase, const VoiceScene& scene, double t,
           const ui::ViewRect& r) {
    ui::Canvas& c = d.canvas;
    c.fillRect(r, {0.08, 0.08, 0.08, 0.9});
    const double middle = r.y + r.height / 2;
    double x = r.x + 13;
    x += keyCap(d, VoiceShowcase::keyLabel(showcase.trigger), scene.listening, x, middle) + 9;

    // The waveform and the check mark share an 18-point square.
    const ui::Color mint = d.tint(SystemTint::mint);
    const Point centre{x + 9, middle};
    if (scene.waveformOpacity() > 0) {
        // Five bars of 2 with four gaps of 1.5 make 16, which leaves 1 point free at either side
        // of the square. The bars start 3.5 apart, the first at 8 left of the centre and the last
        // at 6 right of it.
        const double width = 5 * 2 + 4 * 1.5;
        for (int i = 0; i < 5; ++i) {
            // Bars are centred on the strip's middle line, so a change of height spreads up and
            // down alike.
            const double h = scene.barHeight(i, t);
            c.roundedRectPath({centre.x - width / 2 + i * 3.5, middle - h / 2, 2, h}, 1);
            c.fillPath(mint.withAlpha(scene.waveformOpacity()));
        }
    }
    // Tested apart from the waveform, so the two can overlap while one fades into the other.
    if (scene.checkOpacity() > 0) {
        c.save();
        scaleAbout(c, centre, scene.checkScale());
        symbolAt(d, "checkmark.circle.fill", centre, 14, 600, mint.withAlpha(scene.checkOpacity()));
        c.restore();
    }
    // Advances by the full square even when neither mark is visible, which keeps the caption's
    // start fixed.
    x += 18 + 9;

    // The caption on one line: shrunk down to 75 % before its tail is cut.
    const double available = r.maxX() - 13 - x;
    const double opacity = scene.captionOpacity();
    // On a strip too narrow to leave room after the marks, the caption is left out.
    if (available > 0 && opacity > 0) {
        ui::Font font{"DejaVu Sans", 12, 500};
        const double width = d.text.measure(scene.caption, font).width;
        // The size shrinks in proportion to the overflow. Text 200 wide in a space of 160 gets 12
        // · 0.8 = 9.6 points; at 300 wide the ratio of 0.53 is held at 0.75, giving 9 points, and
        // the text is still too long.
        if (width > available) font.pointSize = 12 * std::max(available / width, 0.75);
        d.text.draw(c, scene.caption, font, ui::Color::white(opacity),
                    {x, r.y, available, r.height});
    }
}

}  // namespace

std::string VoiceShowcase::keyLabel(VoiceTrigger trigger) {
    // Off is answered here, so the trigger's own label is used just for real keys.
    if (trigger == VoiceTrigger::off) return "Key off";
    return std::string(label(trigger));
}

void VoiceShowcase::draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const {
    ShowcaseScreen{10}.draw(d, bounds, [&](Size screen) { frame(d, t, screen); });
}

void VoiceShowcase::frame(ShowcaseDrawing& d, double t, Size screen) const {
    // The scene is also told whether the trigger is off, since it then has no key to show held.
    const VoiceScene scene = VoiceScene::at(t, example, trigger == VoiceTrigger::off);
    const auto heights = VoiceScene::heights(screen.height);
    ui::Canvas& c = d.canvas;
    // The desktop has its own clip, so windows that slide or are lifted cannot paint over the
    // strip. A screen too low to leave a desktop skips it and draws the strip alone.
    if (heights.desktop > 0) {
        c.save();
        cairo_rectangle(c.cairo(), 0, 0, screen.width, heights.desktop);
        cairo_clip(c.cairo());
        desktop(d, example, scene.move, {screen.width, heights.desktop});
        c.restore();
    }
    strip(d, *this, scene, t, {0, heights.desktop, screen.width, heights.strip});
}

ui::Node VoiceShowcase::node(ui::BuildContext& context, const std::string& identity,
                             const ShowcaseServices& services) const {
    // The drawing function runs after this call has returned, so it captures a copy instead of
    // this object.
    const VoiceShowcase showcase = *this;
    // The before flag picks the still time and has no part in draw. The closing string joins
    // example, trigger and before or after, the settings that tell one showcase from another, in a
    // form like "2,1,after".
    return showcaseNode(
        context, identity,
        {VoiceScene::duration, before ? VoiceScene::stillBefore : VoiceScene::stillAfter},
        [showcase](ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
            showcase.draw(d, bounds, t);
        },
        services,
        std::to_string(static_cast<int>(example)) + "," +
            std::to_string(static_cast<int>(trigger)) + "," + (before ? "before" : "after"));
}

}  // namespace orvane::showcase
