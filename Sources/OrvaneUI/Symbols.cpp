/*
 * Keeps a table of drawing recipes keyed by name and paints them at a requested place, size,
 * weight and colour. The first lookup builds the table; a match is copied out, and drawing that
 * copy scales the canvas to one unit per em before running its recipe. Recipes therefore work in
 * fractions of an em and inherit colour, line width, caps and joins. Some helpers only append to
 * the current path and others paint at once, which decides whether a recipe must still stroke or
 * fill after calling them.
 */
#include "Symbols.h"

#include <cmath>
#include <map>
#include <string>

namespace orvane::ui {

void Symbol::draw(Canvas& canvas, double x, double y, double pointSize, int weight,
                  const Color& color) const {
    cairo_t* cr = canvas.cairo();
    // The matching restore undoes the transform, colour and line settings, and also whatever dash,
    // clip, operator or width the recipe sets, so recipes need not clean up after themselves.
    cairo_save(cr);
    canvas.setColor(color);
    // Translation comes before scaling so that x and y stay in the caller's units; the other way
    // round they would be multiplied by the point size.
    cairo_translate(cr, x, y);
    cairo_scale(cr, pointSize, pointSize);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Regular (400) strokes are 0.09 em; each step of 100 adds or takes 0.015 em.
    const double stroke = std::max(0.03, 0.09 + (weight - 400) / 100.0 * 0.015);
    // Set after the scale, so the width is in ems and grows with the symbol. Weight 700 gives
    // 0.135 and weight 100 gives 0.045; the floor of 0.03 is reached only at weight 0 or below.
    cairo_set_line_width(cr, stroke);
    draw_(cr, stroke);
    cairo_restore(cr);
}

namespace {

/// Starts a group for a symbol that cuts a shape out of its own fill. The group takes the
/// clip's extents, so it is clipped to the symbol's em box first: unclipped, it is as large as
/// what the canvas may draw in (a whole window being drawn again), cleared and composited for
/// every such symbol. The clip lasts until `Symbol::draw` restores the state.
void pushGroupInBox(cairo_t* cr) {
    // The box is one em square, whatever the symbol's aspect, so this suits symbols of aspect 1.
    // In a symbol 1.2 em wide the right-hand 0.2 em would be cut off.
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_clip(cr);
    // Pushing a group also saves the graphics state, so the recipe must pop the group before it
    // returns; otherwise the restore in `Symbol::draw` would not match its own save.
    cairo_push_group(cr);
}

// Appends a separate subpath and paints nothing. Lines gathered this way and stroked together are
// covered once where they cross, so a translucent colour does not get darker there.
void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

// Appends a closed outline for the caller to fill or stroke. `r` may be at most half the shorter
// side; at exactly half, as in "mic.fill", the ends become semicircles.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new subpath, the first arc would be joined by a straight line to any current
    // point. Between the corners that same joining is wanted: it draws the four sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void pin(cairo_t* cr, double stroke, bool filled) {
    // Head, collar and needle of a push pin, upright.
    cairo_move_to(cr, 0.30, 0.08);
    cairo_line_to(cr, 0.70, 0.08);
    cairo_line_to(cr, 0.64, 0.40);
    cairo_line_to(cr, 0.78, 0.58);
    cairo_line_to(cr, 0.22, 0.58);
    cairo_line_to(cr, 0.36, 0.40);
    cairo_close_path(cr);
    // Preserving the path lets the outline be stroked in both variants, so the filled pin has the
    // same outer size and rounded corners as the hollow one.
    if (filled) cairo_fill_preserve(cr);
    cairo_stroke(cr);
    line(cr, 0.5, 0.58, 0.5, 0.94);
    // The needle is thinner than the outline, 0.072 em at regular weight. The width is read when
    // stroking, so it can be set after the line is added.
    cairo_set_line_width(cr, stroke * 0.8);
    cairo_stroke(cr);
}

// Fills at once, unlike the helpers that only add to the path, so any path pending before the call
// would be filled with the star.
void star4(cairo_t* cr, double cx, double cy, double r) {
    // A four-pointed star: points on the axes, waist at a fifth of the radius.
    const double w = r * 0.22;
    cairo_move_to(cr, cx, cy - r);
    // Both control points of each curve coincide, pulling the side inwards without reaching them:
    // halfway along, the curve is (6w + r) / 8, about 0.29 of the radius, from either axis.
    cairo_curve_to(cr, cx + w, cy - w, cx + w, cy - w, cx + r, cy);
    cairo_curve_to(cr, cx + w, cy + w, cx + w, cy + w, cx, cy + r);
    cairo_curve_to(cr, cx - w, cy + w, cx - w, cy + w, cx - r, cy);
    cairo_curve_to(cr, cx - w, cy - w, cx - w, cy - w, cx, cy - r);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Only appends to the path, so the caller strokes it with the shaft. The two arms lie at 45
// degrees to the direction, which may be diagonal as long as its length is 1. For a tip at (0.72,
// 0.5) pointing right with size 0.18, the arms end at (0.54, 0.68) and (0.54, 0.32).
void arrowHead(cairo_t* cr, double x, double y, double dx, double dy, double size) {
    // An open head at (x, y) pointing along (dx, dy), a unit axis.
    cairo_move_to(cr, x - dx * size - dy * size, y - dy * size + dx * size);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x - dx * size + dy * size, y - dy * size - dx * size);
}

/// A filled rounded square with the number cut out of it.
void numberSquare(cairo_t* cr, int number) {
    roundRect(cr, 0.06, 0.06, 0.88, 0.88, 0.2);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const std::string text = std::to_string(number);
    // Two digits get a smaller size so that they fit the same square.
    cairo_set_font_size(cr, text.size() > 1 ? 0.5 : 0.62);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Centres the ink rather than the advance box, so the bearings are taken off. Ink 0.4 wide
    // with a bearing of 0.05 starts from 0.25 and covers 0.3 to 0.7. The vertical bearing is
    // normally negative, which moves the baseline below the middle.
    cairo_move_to(cr, 0.5 - e.width / 2 - e.x_bearing, 0.5 - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

// The transparent comparator lets `find` look up a `string_view` without building a string first.
const std::map<std::string, Symbol, std::less<>>& table() {
    // Built once, on the first call, and never deleted, so references into it stay valid even
    // while other static objects are destroyed at exit.
    static const auto* symbols = [] {
        auto* m = new std::map<std::string, Symbol, std::less<>>;
        auto add = [&](std::string name, double aspect, Symbol::Draw draw) {
            // `emplace` leaves an existing entry alone, so if a name were added twice the first
            // recipe would stay.
            m->emplace(name, Symbol(name, aspect, std::move(draw)));
        };
        add("xmark", 1, [](cairo_t* cr, double) {
            line(cr, 0.2, 0.2, 0.8, 0.8);
            line(cr, 0.8, 0.2, 0.2, 0.8);
            cairo_stroke(cr);
        });
        add("plus", 1, [](cairo_t* cr, double) {
            line(cr, 0.5, 0.14, 0.5, 0.86);
            line(cr, 0.14, 0.5, 0.86, 0.5);
            cairo_stroke(cr);
        });
        add("minus", 1, [](cairo_t* cr, double) {
            line(cr, 0.14, 0.5, 0.86, 0.5);
            cairo_stroke(cr);
        });
        // The box is 0.6 em wide, and the points at 0.15 and 0.45 lie evenly about its middle at
        // 0.3, which makes the right chevron an exact mirror image.
        add("chevron.left", 0.6, [](cairo_t* cr, double) {
            cairo_move_to(cr, 0.45, 0.15);
            cairo_line_to(cr, 0.15, 0.5);
            cairo_line_to(cr, 0.45, 0.85);
            cairo_stroke(cr);
        });
        add("chevron.right", 0.6, [](cairo_t* cr, double) {
            cairo_move_to(cr, 0.15, 0.15);
            cairo_line_to(cr, 0.45, 0.5);
            cairo_line_to(cr, 0.15, 0.85);
            cairo_stroke(cr);
        });
        add("macwindow", 1.2, [](cairo_t* cr, double) {
            // In a box 1.2 em wide, the frame runs from 0.08 to 1.12, leaving the same margin on
            // both sides; the title line below ends on the frame's edges.
            roundRect(cr, 0.08, 0.14, 1.04, 0.72, 0.1);
            line(cr, 0.08, 0.34, 1.12, 0.34);
            cairo_stroke(cr);
        });
        add("macwindow.on.rectangle", 1.2, [](cairo_t* cr, double) {
            roundRect(cr, 0.3, 0.08, 0.82, 0.56, 0.08);
            cairo_stroke(cr);
            roundRect(cr, 0.08, 0.36, 0.82, 0.56, 0.08);
            cairo_stroke(cr);
        });
        // An app icon's rounded square drawn in dashes: an app that is not there.
        add("app.dashed", 1, [](cairo_t* cr, double stroke) {
            // Dashes scale with the stroke to keep their look at every weight. Round caps add half
            // a stroke to each end, so the visible gap is 0.4 of a stroke, not 1.4: at regular
            // weight 0.036 em instead of 0.126.
            const double dashes[] = {stroke * 1.6, stroke * 1.4};
            cairo_set_dash(cr, dashes, 2, 0);
            roundRect(cr, 0.1, 0.1, 0.8, 0.8, 0.2);
            cairo_stroke(cr);
        });
        add("rectangle.split.2x1", 1.2, [](cairo_t* cr, double) {
            roundRect(cr, 0.08, 0.14, 1.04, 0.72, 0.1);
            line(cr, 0.6, 0.14, 0.6, 0.86);
            cairo_stroke(cr);
        });
        add("rectangle.center.inset.filled", 1.2, [](cairo_t* cr, double) {
            roundRect(cr, 0.08, 0.14, 1.04, 0.72, 0.1);
            cairo_stroke(cr);
            roundRect(cr, 0.32, 0.32, 0.56, 0.36, 0.05);
            cairo_fill(cr);
        });
        add("pin", 1, [](cairo_t* cr, double stroke) { pin(cr, stroke, false); });
        add("pin.fill", 1, [](cairo_t* cr, double stroke) { pin(cr, stroke, true); });
        add("eye.slash", 1.2, [](cairo_t* cr, double) {
            cairo_move_to(cr, 0.08, 0.5);
            // The lids stop well short of their control points: the upper one peaks at (2 × 0.5 +
            // 6 × 0.12) / 8 = 0.215, and the lower one mirrors it at 0.785.
            cairo_curve_to(cr, 0.35, 0.12, 0.85, 0.12, 1.12, 0.5);
            cairo_curve_to(cr, 0.85, 0.88, 0.35, 0.88, 0.08, 0.5);
            cairo_close_path(cr);
            cairo_stroke(cr);
            // The stroke above has emptied the path, so this arc starts afresh, with no line
            // leading to it from the lids.
            cairo_arc(cr, 0.6, 0.5, 0.14, 0, 2 * M_PI);
            cairo_fill(cr);
            line(cr, 0.2, 0.1, 1.0, 0.9);
            cairo_stroke(cr);
        });
        add("circle.fill", 1, [](cairo_t* cr, double) {
            cairo_arc(cr, 0.5, 0.5, 0.4, 0, 2 * M_PI);
            cairo_fill(cr);
        });
        // The palette's rows.
        add("magnifyingglass", 1, [](cairo_t* cr, double) {
            cairo_arc(cr, 0.42, 0.42, 0.28, 0, 2 * M_PI);
            cairo_stroke(cr);
            // The handle starts about 0.297 from the lens's centre, within the stroke of the ring
            // of radius 0.28, so the two join without a gap.
            line(cr, 0.63, 0.63, 0.88, 0.88);
            cairo_stroke(cr);
        });
        // Names run from "1.square.fill" to "50.square.fill"; any other number is unknown to
        // `find`. The number is captured by value because the recipe outlives the loop.
        for (int n = 1; n <= 50; ++n)
            add(std::to_string(n) + ".square.fill", 1,
                [n](cairo_t* cr, double) { numberSquare(cr, n); });
        add("square.grid.2x2.fill", 1, [](cairo_t* cr, double) {
            for (double x : {0.08, 0.54})
                for (double y : {0.08, 0.54}) roundRect(cr, x, y, 0.38, 0.38, 0.08);
            cairo_fill(cr);
        });
        add("rectangle.3.group", 1.2, [](cairo_t* cr, double) {
            // The gaps between the tiles are 0.08 both across (0.58 to 0.66) and down (0.46 to
            // 0.54).
            roundRect(cr, 0.08, 0.14, 0.5, 0.72, 0.08);
            roundRect(cr, 0.66, 0.14, 0.46, 0.32, 0.08);
            roundRect(cr, 0.66, 0.54, 0.46, 0.32, 0.08);
            cairo_stroke(cr);
        });
        add("arrow.right.square", 1, [](cairo_t* cr, double) {
            roundRect(cr, 0.08, 0.08, 0.84, 0.84, 0.18);
            line(cr, 0.28, 0.5, 0.72, 0.5);
            arrowHead(cr, 0.72, 0.5, 1, 0, 0.18);
            cairo_stroke(cr);
        });
        add("arrow.left.square", 1, [](cairo_t* cr, double) {
            roundRect(cr, 0.08, 0.08, 0.84, 0.84, 0.18);
            line(cr, 0.72, 0.5, 0.28, 0.5);
            arrowHead(cr, 0.28, 0.5, -1, 0, 0.18);
            cairo_stroke(cr);
        });
        add("wand.and.stars", 1, [](cairo_t* cr, double) {
            line(cr, 0.12, 0.88, 0.6, 0.4);
            cairo_stroke(cr);
            star4(cr, 0.72, 0.26, 0.16);
            star4(cr, 0.34, 0.22, 0.1);
            star4(cr, 0.82, 0.64, 0.1);
        });
        add("arrow.uturn.backward", 1, [](cairo_t* cr, double) {
            cairo_move_to(cr, 0.2, 0.36);
            cairo_line_to(cr, 0.62, 0.36);
            // The arc starts at (0.62, 0.36), where the line ended, and bulges right to (0.62,
            // 0.8), level with the next point. Moving its centre or radius alone would add a
            // slanted joining line.
            cairo_arc(cr, 0.62, 0.58, 0.22, -M_PI / 2, M_PI / 2);
            cairo_line_to(cr, 0.4, 0.8);
            arrowHead(cr, 0.2, 0.36, -1, 0, 0.16);
            cairo_stroke(cr);
        });
        add("arrow.uturn.backward.circle", 1, [](cairo_t* cr, double) {
            cairo_arc(cr, 0.5, 0.5, 0.42, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_move_to(cr, 0.3, 0.4);
            cairo_line_to(cr, 0.58, 0.4);
            // The same joint on a smaller scale: centre 0.53 and radius 0.13 put the arc's ends at
            // 0.4 and 0.66, the heights of the two lines.
            cairo_arc(cr, 0.58, 0.53, 0.13, -M_PI / 2, M_PI / 2);
            cairo_line_to(cr, 0.44, 0.66);
            arrowHead(cr, 0.3, 0.4, -1, 0, 0.1);
            cairo_stroke(cr);
        });
        add("mic.fill", 1, [](cairo_t* cr, double) {
            roundRect(cr, 0.34, 0.06, 0.32, 0.56, 0.16);
            cairo_fill(cr);
            // With y down, falling from π to 0 passes through the bottom, so the cradle hangs
            // below the capsule; `cairo_arc` would go over the top. Its lowest point, 0.42 + 0.26
            // = 0.68, is where the stem begins.
            cairo_arc_negative(cr, 0.5, 0.42, 0.26, M_PI, 0);
            cairo_stroke(cr);
            line(cr, 0.5, 0.68, 0.5, 0.9);
            line(cr, 0.34, 0.9, 0.66, 0.9);
            cairo_stroke(cr);
        });
        add("character.bubble", 1, [](cairo_t* cr, double) {
            roundRect(cr, 0.08, 0.1, 0.84, 0.62, 0.2);
            cairo_stroke(cr);
            cairo_move_to(cr, 0.3, 0.72);
            cairo_line_to(cr, 0.22, 0.92);
            cairo_line_to(cr, 0.46, 0.72);
            cairo_stroke(cr);
            cairo_move_to(cr, 0.36, 0.58);
            cairo_line_to(cr, 0.5, 0.24);
            cairo_line_to(cr, 0.64, 0.58);
            // The crossbar's ends lie on the letter's legs, which at height 0.46 are about 0.09
            // either side of the middle; changing the legs means moving these too.
            line(cr, 0.41, 0.46, 0.59, 0.46);
            cairo_stroke(cr);
        });
        add("gearshape", 1, [](cairo_t* cr, double) {
            // Eight teeth, 45 degrees apart, start on the centre line of the ring stroked below
            // and reach out to 0.44. The first runs from (0.8, 0.5) to (0.94, 0.5).
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                line(cr, 0.5 + std::cos(a) * 0.3, 0.5 + std::sin(a) * 0.3, 0.5 + std::cos(a) * 0.44,
                     0.5 + std::sin(a) * 0.44);
            }
            cairo_stroke(cr);
            cairo_arc(cr, 0.5, 0.5, 0.3, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_arc(cr, 0.5, 0.5, 0.12, 0, 2 * M_PI);
            cairo_stroke(cr);
        });
        add("plus.square", 1, [](cairo_t* cr, double) {
            roundRect(cr, 0.08, 0.08, 0.84, 0.84, 0.18);
            line(cr, 0.5, 0.28, 0.5, 0.72);
            line(cr, 0.28, 0.5, 0.72, 0.5);
            cairo_stroke(cr);
        });
        add("arrow.up.and.down.and.arrow.left.and.right", 1, [](cairo_t* cr, double) {
            line(cr, 0.5, 0.08, 0.5, 0.92);
            line(cr, 0.08, 0.5, 0.92, 0.5);
            arrowHead(cr, 0.5, 0.08, 0, -1, 0.14);
            arrowHead(cr, 0.5, 0.92, 0, 1, 0.14);
            arrowHead(cr, 0.08, 0.5, -1, 0, 0.14);
            arrowHead(cr, 0.92, 0.5, 1, 0, 0.14);
            cairo_stroke(cr);
        });
        // The ask row: three four-pointed stars.
        add("sparkles", 1, [](cairo_t* cr, double) {
            star4(cr, 0.42, 0.56, 0.34);
            star4(cr, 0.8, 0.22, 0.16);
            star4(cr, 0.82, 0.82, 0.12);
        });
        // The freeze switch: three crossing bars with a chevron at each of the six ends.
        add("snowflake", 1, [](cairo_t* cr, double) {
            for (int i = 0; i < 3; ++i) {
                // The bars stand at 90, 150 and 210 degrees; each passes through the centre, so
                // three of them make six arms.
                const double a = M_PI / 3 * i + M_PI / 2;
                const double dx = std::cos(a) * 0.42, dy = std::sin(a) * 0.42;
                line(cr, 0.5 - dx, 0.5 - dy, 0.5 + dx, 0.5 + dy);
                for (double end : {-1.0, 1.0}) {
                    const double ux = std::cos(a) * end, uy = std::sin(a) * end;
                    // The direction is negated so that each tip points at the centre and its arms
                    // open outwards. From a tip at 0.3 they reach 0.3 + 0.12 = 0.42 along the bar,
                    // level with its end.
                    arrowHead(cr, 0.5 + ux * 0.3, 0.5 + uy * 0.3, -ux, -uy, 0.12);
                }
            }
            cairo_stroke(cr);
        });
        // The unplugged display: a circle with a bolt lying across it.
        add("bolt.horizontal.circle", 1, [](cairo_t* cr, double) {
            cairo_arc(cr, 0.5, 0.5, 0.42, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_move_to(cr, 0.2, 0.56);
            cairo_line_to(cr, 0.46, 0.36);
            // The outline passes through the centre twice, making two triangles that meet there at
            // a point. Stroking after the fill thickens that joint and rounds the corners.
            cairo_line_to(cr, 0.5, 0.5);
            cairo_line_to(cr, 0.8, 0.44);
            cairo_line_to(cr, 0.54, 0.64);
            cairo_line_to(cr, 0.5, 0.5);
            cairo_close_path(cr);
            cairo_fill_preserve(cr);
            cairo_stroke(cr);
        });
        // The calculator: a plus over a slash over a minus.
        add("plus.forwardslash.minus", 1, [](cairo_t* cr, double) {
            line(cr, 0.27, 0.1, 0.27, 0.44);
            line(cr, 0.1, 0.27, 0.44, 0.27);
            line(cr, 0.74, 0.14, 0.26, 0.86);
            line(cr, 0.56, 0.73, 0.9, 0.73);
            cairo_stroke(cr);
        });
        // The voice demos' apps and the voice gallery's rows.
        add("number", 1, [](cairo_t* cr, double) {
            line(cr, 0.4, 0.12, 0.3, 0.88);
            line(cr, 0.7, 0.12, 0.6, 0.88);
            // The level bars are shifted by 0.04 against each other to follow the lean of the
            // upright ones.
            line(cr, 0.14, 0.36, 0.9, 0.36);
            line(cr, 0.1, 0.64, 0.86, 0.64);
            cairo_stroke(cr);
        });
        add("doc.text.fill", 0.8, [](cairo_t* cr, double stroke) {
            roundRect(cr, 0.08, 0.06, 0.64, 0.88, 0.1);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_set_line_width(cr, stroke * 0.8);
            // The rows lie at 0.4, 0.56 and 0.72 and share one stroke.
            for (int i = 0; i < 3; ++i) line(cr, 0.22, 0.4 + i * 0.16, 0.58, 0.4 + i * 0.16);
            cairo_stroke(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        });
        add("note.text", 1, [](cairo_t* cr, double stroke) {
            roundRect(cr, 0.1, 0.12, 0.8, 0.76, 0.12);
            cairo_stroke(cr);
            cairo_set_line_width(cr, stroke * 0.8);
            for (int i = 0; i < 3; ++i)
                line(cr, 0.26, 0.36 + i * 0.15, 0.74 - i * 0.1, 0.36 + i * 0.15);
            cairo_stroke(cr);
        });
        add("envelope.fill", 1.3, [](cairo_t* cr, double stroke) {
            roundRect(cr, 0.06, 0.18, 1.18, 0.64, 0.1);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_set_line_width(cr, stroke * 0.8);
            cairo_move_to(cr, 0.12, 0.24);
            // The flap's point is at 0.65, half the aspect of 1.3.
            cairo_line_to(cr, 0.65, 0.56);
            cairo_line_to(cr, 1.18, 0.24);
            cairo_stroke(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        });
        // A compass: a disc with a needle cut out of it.
        add("safari.fill", 1, [](cairo_t* cr, double) {
            // Clipping uses the whole current path, so a leftover shape would be added to the box
            // that the group is clipped to.
            cairo_new_path(cr);
            pushGroupInBox(cr);
            cairo_arc(cr, 0.5, 0.5, 0.44, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_move_to(cr, 0.72, 0.28);
            cairo_line_to(cr, 0.56, 0.56);
            cairo_line_to(cr, 0.28, 0.72);
            cairo_line_to(cr, 0.44, 0.44);
            cairo_close_path(cr);
            cairo_fill(cr);
            // Popping also restores the state saved by the push, which drops the clear operator.
            // The paint below therefore composites the finished disc instead of erasing the box.
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        });
        add("briefcase.fill", 1.1, [](cairo_t* cr, double) {
            roundRect(cr, 0.34, 0.12, 0.42, 0.26, 0.08);
            cairo_stroke(cr);
            // The body starts at 0.3 and covers the lower part of the handle, which reaches 0.38;
            // only the handle's top stays visible.
            roundRect(cr, 0.06, 0.3, 0.98, 0.58, 0.1);
            cairo_fill(cr);
        });
        add("bubble.left.and.bubble.right.fill", 1.2, [](cairo_t* cr, double) {
            roundRect(cr, 0.04, 0.1, 0.7, 0.5, 0.2);
            cairo_move_to(cr, 0.16, 0.56);
            cairo_line_to(cr, 0.12, 0.74);
            cairo_line_to(cr, 0.34, 0.58);
            cairo_fill(cr);
            roundRect(cr, 0.46, 0.42, 0.7, 0.44, 0.18);
            cairo_move_to(cr, 1.04, 0.82);
            cairo_line_to(cr, 1.08, 0.96);
            cairo_line_to(cr, 0.88, 0.84);
            cairo_fill(cr);
        });
        add("rectangle.split.2x1.fill", 1.2, [](cairo_t* cr, double) {
            roundRect(cr, 0.04, 0.14, 0.52, 0.72, 0.1);
            roundRect(cr, 0.64, 0.14, 0.52, 0.72, 0.1);
            cairo_fill(cr);
        });
        add("play.fill", 1, [](cairo_t* cr, double) {
            cairo_move_to(cr, 0.2, 0.08);
            cairo_line_to(cr, 0.88, 0.5);
            cairo_line_to(cr, 0.2, 0.92);
            cairo_close_path(cr);
            cairo_fill(cr);
        });
        add("arrow.clockwise", 1, [](cairo_t* cr, double) {
            cairo_new_path(cr);
            // Leaves an opening of 0.7 radians, about 40 degrees, around the top. The arc runs
            // clockwise and stops 0.2 radians before the top, near the back edge of the arrowhead,
            // whose tip is at 0.18, the ring's highest level.
            cairo_arc(cr, 0.5, 0.54, 0.36, -M_PI / 2 + 0.5, -M_PI / 2 + 2 * M_PI - 0.2);
            cairo_stroke(cr);
            cairo_move_to(cr, 0.42, 0.02);
            cairo_line_to(cr, 0.62, 0.18);
            cairo_line_to(cr, 0.42, 0.34);
            cairo_close_path(cr);
            cairo_fill(cr);
        });
        // The settings window: its badges, its sidebar and its pages.
        add("checkmark.circle.fill", 1, [](cairo_t* cr, double stroke) {
            // The tick is cut out of the disc in a group of its own, so nothing under the
            // symbol is cut.
            pushGroupInBox(cr);
            // The disc has to be filled before the operator changes, since clearing only removes
            // what the group already holds.
            cairo_arc(cr, 0.5, 0.5, 0.44, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_set_line_width(cr, stroke * 1.2);
            cairo_move_to(cr, 0.3, 0.52);
            cairo_line_to(cr, 0.44, 0.66);
            cairo_line_to(cr, 0.71, 0.36);
            cairo_stroke(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        });
        // The welcome window: the layout cards' empty badge and the Accessibility card.
        add("circle", 1, [](cairo_t* cr, double) {
            cairo_arc(cr, 0.5, 0.5, 0.42, 0, 2 * M_PI);
            cairo_stroke(cr);
        });
        add("accessibility", 1, [](cairo_t* cr, double) {
            // A figure with open arms inside a ring.
            cairo_arc(cr, 0.5, 0.5, 0.44, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_arc(cr, 0.5, 0.27, 0.07, 0, 2 * M_PI);
            cairo_fill(cr);
            line(cr, 0.25, 0.4, 0.75, 0.4);
            line(cr, 0.5, 0.4, 0.5, 0.58);
            line(cr, 0.5, 0.58, 0.37, 0.78);
            line(cr, 0.5, 0.58, 0.63, 0.78);
            cairo_stroke(cr);
        });
        add("gearshape.fill", 1, [](cairo_t* cr, double) {
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                cairo_save(cr);
                cairo_translate(cr, 0.5, 0.5);
                cairo_rotate(cr, a);
                // Points are transformed as they are added, and the path is not part of the saved
                // state, so each tooth stays where it was turned after the restore. Teeth start at
                // 0.28, inside the body's radius of 0.33, so no seam shows.
                cairo_rectangle(cr, 0.28, -0.08, 0.18, 0.16);
                cairo_restore(cr);
            }
            cairo_fill(cr);
            cairo_arc(cr, 0.5, 0.5, 0.33, 0, 2 * M_PI);
            // The inner circle runs the opposite way, so under the default winding rule the two
            // cancel and leave a hole. The line joining the circles is retraced when the fill
            // closes the path, and so adds no area.
            cairo_arc_negative(cr, 0.5, 0.5, 0.12, 2 * M_PI, 0);
            cairo_fill(cr);
        });
        // An open hand with a stroke drawn beside it.
        add("hand.draw.fill", 1, [](cairo_t* cr, double stroke) {
            roundRect(cr, 0.34, 0.42, 0.42, 0.46, 0.14);
            cairo_fill(cr);
            cairo_set_line_width(cr, stroke * 1.1);
            // Fingers start at 0.46, inside the palm, whose top is at 0.42. The outer two reach up
            // to 0.24 and the middle two to 0.16.
            for (int i = 0; i < 4; ++i)
                line(cr, 0.39 + i * 0.11, 0.46, 0.39 + i * 0.11,
                     0.16 + (i == 0 || i == 3 ? 0.08 : 0));
            line(cr, 0.36, 0.62, 0.2, 0.48);
            cairo_stroke(cr);
            cairo_move_to(cr, 0.06, 0.9);
            cairo_curve_to(cr, 0.18, 0.72, 0.26, 0.98, 0.4, 0.92);
            cairo_stroke(cr);
        });
        // Seven bars, tallest in the middle.
        add("waveform", 1, [](cairo_t* cr, double) {
            const double heights[] = {0.2, 0.44, 0.66, 0.84, 0.58, 0.36, 0.16};
            // Bars are 0.12 apart from 0.14 to 0.86 and centred on 0.5; the tallest spans 0.08 to
            // 0.92.
            for (int i = 0; i < 7; ++i)
                line(cr, 0.14 + i * 0.12, 0.5 - heights[i] / 2, 0.14 + i * 0.12,
                     0.5 + heights[i] / 2);
            cairo_stroke(cr);
        });
        // Two screens, the front one lower right.
        add("display.2", 1.2, [](cairo_t* cr, double) {
            roundRect(cr, 0.06, 0.12, 0.7, 0.46, 0.06);
            cairo_stroke(cr);
            // Filled after the back screen's outline, so it hides the corner it overlaps. The foot
            // below is centred on 0.78, the middle of this screen.
            roundRect(cr, 0.42, 0.34, 0.72, 0.46, 0.06);
            cairo_fill(cr);
            line(cr, 0.7, 0.9, 0.86, 0.9);
            cairo_stroke(cr);
        });
        // A warning: a rounded triangle's outline around an exclamation mark.
        add("exclamationmark.triangle", 1.1, [](cairo_t* cr, double stroke) {
            cairo_move_to(cr, 0.55, 0.1);
            cairo_line_to(cr, 1.0, 0.88);
            cairo_line_to(cr, 0.1, 0.88);
            cairo_close_path(cr);
            cairo_stroke(cr);
            cairo_set_line_width(cr, stroke * 1.1);
            line(cr, 0.55, 0.38, 0.55, 0.62);
            cairo_stroke(cr);
            // The dot's radius follows the weight: 0.063 em at regular, so it is a little wider
            // than the bar of 0.099 above it.
            cairo_arc(cr, 0.55, 0.75, stroke * 0.7, 0, 2 * M_PI);
            cairo_fill(cr);
        });
        // The pop-up picker's sign: a chevron up over a chevron down.
        add("chevron.up.chevron.down", 0.6, [](cairo_t* cr, double) {
            cairo_move_to(cr, 0.1, 0.36);
            cairo_line_to(cr, 0.3, 0.16);
            cairo_line_to(cr, 0.5, 0.36);
            cairo_move_to(cr, 0.1, 0.64);
            cairo_line_to(cr, 0.3, 0.84);
            cairo_line_to(cr, 0.5, 0.64);
            cairo_stroke(cr);
        });
        add("checkmark", 1, [](cairo_t* cr, double) {
            cairo_move_to(cr, 0.16, 0.54);
            cairo_line_to(cr, 0.4, 0.78);
            cairo_line_to(cr, 0.84, 0.22);
            cairo_stroke(cr);
        });
        // A disc with a bar cut out of it, in a group of its own so nothing under it is cut.
        add("minus.circle.fill", 1, [](cairo_t* cr, double stroke) {
            pushGroupInBox(cr);
            cairo_arc(cr, 0.5, 0.5, 0.44, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            // The bar is wider than a normal stroke, 0.108 em at regular weight, as is the tick in
            // "checkmark.circle.fill".
            cairo_set_line_width(cr, stroke * 1.2);
            line(cr, 0.28, 0.5, 0.72, 0.5);
            cairo_stroke(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        });
        return m;
    }();
    return *symbols;
}

}  // namespace

// Names must match exactly, including case. The result is a copy with its own recipe, so the
// caller can keep it without referring to the table.
std::optional<Symbol> Symbols::find(std::string_view name) {
    const auto& t = table();
    auto it = t.find(name);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> Symbols::names() {
    std::vector<std::string> out;
    // Names come out in the map's character order, not in numeric order or the order they were
    // added: "10.square.fill" precedes "2.square.fill".
    for (const auto& [name, symbol] : table()) out.push_back(name);
    return out;
}

}  // namespace orvane::ui
