/*
 * Finds where to draw a symbol so that its painted pixels, not its box, sit centred in a square
 * canvas. `image` returns a picture drawn on demand; each draw asks `place` for the placement at
 * the canvas's current scale. `place` renders trial sizes through `paintedCentre`, which reduces
 * the pixels to two coverage lists for `extentCentre`. Drawing and `placement` share one `State`,
 * so a placement measured through either is reused by the other.
 */
#include "Overlays/CenteredSymbol.h"

#include <cmath>

namespace orvane {
namespace {

// Halves away from zero, as the placement rules are written.
double roundAway(double v) {
    return std::round(v);
}

}  // namespace

CenteredSymbol::CenteredSymbol(Source source) : state_(std::make_shared<State>()) {
    state_->source = source
                         ? std::move(source)
                         : Source([](const std::string& name) { return ui::Symbols::find(name); });
}

ui::SharedImage CenteredSymbol::image(const std::string& name, double pointSize, int weight,
                                      double canvas,
                                      std::optional<std::string> accessibilityDescription) {
    const Key key{name, pointSize, weight, canvas};
    if (auto it = state_->images.find(key); it != state_->images.end()) return it->second;
    if (!state_->source(name)) return nullptr;
    // The state caches the image and the image owns this handler, so a strong pointer here would
    // form a cycle that never frees. An image that outlives the state's owner reports false and
    // draws nothing.
    std::weak_ptr<State> weak = state_;
    auto image = std::make_shared<ui::Image>(
        canvas, canvas, ui::Image::DrawHandler([weak, key](ui::Canvas& c) {
            auto state = weak.lock();
            if (!state) return false;
            const double scale = c.currentScale() > 0 ? c.currentScale() : 2;
            auto placed = place(*state, key, scale);
            if (!placed) return false;
            auto symbol = state->source(std::get<0>(key));
            if (!symbol) return false;
            const double side = std::get<3>(key);
            const double height = symbol->box(placed->pointSize).height;
            // The placement is y up; the canvas draws y down from the top-left.
            symbol->draw(c, placed->x, side - (placed->y + height), placed->pointSize,
                         std::get<2>(key), ui::Color::black());
            return true;
        }));
    image->setTemplate(true);
    image->setAccessibilityDescription(std::move(accessibilityDescription));
    state_->images[key] = image;
    return image;
}

std::optional<CenteredSymbol::Placement> CenteredSymbol::placement(const std::string& name,
                                                                   double pointSize, int weight,
                                                                   double canvas, double scale) {
    return place(*state_, Key{name, pointSize, weight, canvas}, scale);
}

// Only a found placement is cached: a key whose symbol is missing or paints nothing is tried again
// on the next call.
std::optional<CenteredSymbol::Placement> CenteredSymbol::place(State& state, const Key& key,
                                                               double scale) {
    if (auto it = state.placements.find({key, scale}); it != state.placements.end())
        return it->second;
    const auto& [name, pointSize, weight, canvas] = key;
    std::optional<Placement> best;
    double bestResidual = 0;
    for (double nudge : sizeNudges) {
        auto symbol = state.source(name);
        const double size = pointSize + nudge;
        if (!symbol || size <= 0) continue;
        const ui::ViewRect box = symbol->box(size);
        // The box is first centred on whole pixels: a 15.5 wide box in a 20 canvas at scale 2
        // gives 4.5 pixels, rounded to 5, so x0 is 2.5 points.
        const double x0 = roundAway(scale * (canvas - box.width) * 0.5) / scale;
        const double y0 = roundAway(scale * (canvas - box.height) * 0.5) / scale;
        auto painted = paintedCentre(state, *symbol, size, weight, x0, y0, canvas, scale);
        if (!painted) continue;
        const double dx = scale * canvas * 0.5 - painted->first;
        const double dy = scale * canvas * 0.5 - painted->second;
        // Only whole-pixel shifts are applied, so the fraction left over is the error. A dx of 1.3
        // moves the symbol by 1 pixel and leaves 0.3; the worse axis counts.
        const double residual =
            std::max(std::fabs(dx - roundAway(dx)), std::fabs(dy - roundAway(dy)));
        const Placement candidate{size, x0 + roundAway(dx) / scale, y0 + roundAway(dy) / scale};
        // A later size must win by more than 0.01 pixel, so near ties keep the size tried earlier,
        // the requested one first.
        if (!best || residual < bestResidual - 0.01) {
            best = candidate;
            bestResidual = residual;
        }
        // Less than a tenth of a pixel off is good enough, which spares the renders for the
        // remaining sizes.
        if (residual < 0.1) break;
    }
    if (!best) return std::nullopt;
    state.placements[{key, scale}] = *best;
    return best;
}

// Renders the symbol once in black and answers its painted centre in pixels, with y counted from
// the bottom as in `Placement`. The result is empty when the bitmap would have no side or nothing
// visible is painted.
std::optional<std::pair<double, double>> CenteredSymbol::paintedCentre(
    State& state, const ui::Symbol& symbol, double pointSize, int weight, double x, double y,
    double canvas, double scale) {
    const double sideValue = roundAway(canvas * scale);
    if (sideValue <= 0) return std::nullopt;
    const int side = static_cast<int>(sideValue);
    ++state.measurements;
    ui::Bitmap bitmap(side, side);
    {
        ui::Canvas c(bitmap);
        c.scale(scale, scale);
        const double height = symbol.box(pointSize).height;
        symbol.draw(c, x, canvas - (y + height), pointSize, weight, ui::Color::black());
    }
    std::vector<double> columns(static_cast<std::size_t>(side), 0),
        rows(static_cast<std::size_t>(side), 0);
    for (int r = 0; r < side; ++r) {
        for (int col = 0; col < side; ++col) {
            const double a = bitmap.alpha(col, r);
            auto& cv = columns[static_cast<std::size_t>(col)];
            auto& rv =
                rows[static_cast<std::size_t>(side - 1 - r)];  // rows counted from the bottom
            // A column or row is as covered as its strongest pixel, so one thin stroke is enough
            // to extend the painted extent.
            cv = std::max(cv, a);
            rv = std::max(rv, a);
        }
    }
    auto cx = extentCentre(columns);
    auto cy = extentCentre(rows);
    if (!cx || !cy) return std::nullopt;
    return std::pair{*cx, *cy};
}

std::optional<double> CenteredSymbol::extentCentre(const std::vector<double>& coverage) {
    std::optional<std::size_t> first, last;
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        if (coverage[i] > 0.02) {
            if (!first) first = i;
            last = i;
        }
    }
    if (!first) return std::nullopt;
    // Coverage {0, 0.5, 1, 0.25} starts at 1.5 and ends at 3.25, so its centre is 2.375. A single
    // covered pixel at index 2 gives 2.5, its own middle, whatever its coverage.
    const double start = double(*first) + (1 - coverage[*first]);
    const double end = double(*last) + coverage[*last];
    return (start + end) / 2;
}

}  // namespace orvane
