#include "Symbols.h"

#include <cmath>
#include <map>

namespace orvane::ui {

void Symbol::draw(Canvas& canvas, double x, double y, double pointSize, int weight,
                  const Color& color) const {
    cairo_t* cr = canvas.cairo();
    cairo_save(cr);
    canvas.setColor(color);
    cairo_translate(cr, x, y);
    cairo_scale(cr, pointSize, pointSize);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Regular (400) strokes are 0.09 em; each step of 100 adds or takes 0.015 em.
    const double stroke = std::max(0.03, 0.09 + (weight - 400) / 100.0 * 0.015);
    cairo_set_line_width(cr, stroke);
    draw_(cr, stroke);
    cairo_restore(cr);
}

namespace {

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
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
    if (filled) cairo_fill_preserve(cr);
    cairo_stroke(cr);
    line(cr, 0.5, 0.58, 0.5, 0.94);
    cairo_set_line_width(cr, stroke * 0.8);
    cairo_stroke(cr);
}

const std::map<std::string, Symbol, std::less<>>& table() {
    static const auto* symbols = [] {
        auto* m = new std::map<std::string, Symbol, std::less<>>;
        auto add = [&](std::string name, double aspect, Symbol::Draw draw) {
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
            cairo_curve_to(cr, 0.35, 0.12, 0.85, 0.12, 1.12, 0.5);
            cairo_curve_to(cr, 0.85, 0.88, 0.35, 0.88, 0.08, 0.5);
            cairo_close_path(cr);
            cairo_stroke(cr);
            cairo_arc(cr, 0.6, 0.5, 0.14, 0, 2 * M_PI);
            cairo_fill(cr);
            line(cr, 0.2, 0.1, 1.0, 0.9);
            cairo_stroke(cr);
        });
        add("circle.fill", 1, [](cairo_t* cr, double) {
            cairo_arc(cr, 0.5, 0.5, 0.4, 0, 2 * M_PI);
            cairo_fill(cr);
        });
        return m;
    }();
    return *symbols;
}

}  // namespace

std::optional<Symbol> Symbols::find(std::string_view name) {
    const auto& t = table();
    auto it = t.find(name);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> Symbols::names() {
    std::vector<std::string> out;
    for (const auto& [name, symbol] : table()) out.push_back(name);
    return out;
}

}  // namespace orvane::ui
