/*
 * Animates a card's tiles between their places in the Overview and their windows' places on
 * screen. Both directions look up each window's screen frame, bring it into card coordinates and
 * turn it into a layer transform, so the tiles' own frames never change. Where no transform can be
 * made, the way in falls back to a small staggered growth and the way out leaves the tile alone.
 */
#include <algorithm>

#include "Overview/OverviewCardView.h"
#include "ViewWindowContent.h"

namespace orvane {

// Needs the card to be in a window. The overlap test is strict, so a frame that merely touches the
// panel's edge yields none.
std::optional<ui::ViewRect> OverviewCardView::cardRect(const platform::ScreenRect& s) const {
    ui::ViewWindowContent* content = windowContent();
    auto window = content ? content->window() : nullptr;
    if (!window) return std::nullopt;
    const platform::ScreenRect w = window->frame();
    const bool meets =
        s.x < w.x + w.width && w.x < s.x + s.width && s.y < w.y + w.height && w.y < s.y + s.height;
    if (!meets) return std::nullopt;
    // Converts two opposite corners and then takes minimum and distance, so the result has a
    // positive size even if the conversion flips an axis.
    const ui::ViewPoint a = convert({s.x - w.x, s.y - w.y}, nullptr);
    const ui::ViewPoint b = convert({s.x + s.width - w.x, s.y + s.height - w.y}, nullptr);
    return ui::ViewRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                        std::abs(b.y - a.y)};
}

namespace {

/// The transform that puts `tile` over `r` (card coordinates), none when it cannot fly.
std::optional<ui::LayerTransform> flight(const OverviewTileView& tile,
                                         const std::optional<ui::ViewRect>& r) {
    // An empty tile frame would divide by zero in the scales below. For a tile 200 wide at x 50
    // and a target 800 wide at x 150, the shift is 100 and the scale 4.
    const ui::ViewRect f = tile.frame();
    if (!r || !tile.superview() || f.width <= 0 || f.height <= 0) return std::nullopt;
    return ui::originAnchoredTransform(r->x - f.x, r->y - f.y, r->width / f.width,
                                       r->height / f.height, f.width, f.height);
}

}  // namespace

void OverviewCardView::animateIn(const ScreenFrames& sources) {
    bool flew = false;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        auto& tile = tiles_[i];
        auto it = sources.find(tile->windowID);
        auto start = flight(*tile, it == sources.end() ? std::nullopt : cardRect(it->second));
        if (start) {
            ui::LayerAnimation fly;
            fly.property = ui::LayerProperty::transform;
            fly.from = *start;
            fly.to = ui::LayerTransform{};
            fly.timing = ui::Spring{1, 260, 26};
            fly.fillMode = ui::FillMode::backwards;
            services_.layers.add(tile, "appear", fly);
            tile->fadeCaption(true, 0.204, 0.16);
            flew = true;
            continue;
        }
        ui::LayerAnimation grow;
        grow.property = ui::LayerProperty::transformScale;
        grow.from = 0.92;
        grow.to = 1.0;
        // Tiles start 0.012 s apart, so the sixth waits 0.06 s. The backwards fill holds it at
        // 0.92 meanwhile; without it the tile would show at full size and then jump.
        grow.delay = static_cast<double>(i) * 0.012;
        grow.duration = 0.24;
        grow.fillMode = ui::FillMode::backwards;
        grow.timing = ui::TimingCurve{0.2, 0.9, 0.25, 1};
        services_.layers.add(tile, "appear", grow);
    }
    if (!flew || !isGroup) return;
    // Fades only the first child that is not a tile. That is the glass, because buildGroupChrome
    // adds it before the icons and title.
    for (const auto& child : subviews()) {
        if (std::find(tiles_.begin(), tiles_.end(), child) != tiles_.end()) continue;
        ui::LayerAnimation fade;
        fade.from = 0.0;
        fade.to = 1.0;
        fade.delay = 0.153;
        fade.duration = 0.187;
        fade.fillMode = ui::FillMode::backwards;
        services_.layers.add(child, "appear", fade);
        break;
    }
}

bool OverviewCardView::animateOut(const ScreenFrames& targets) {
    bool flew = false;
    for (auto& tile : tiles_) {
        auto it = targets.find(tile->windowID);
        auto end = flight(*tile, it == targets.end() ? std::nullopt : cardRect(it->second));
        if (!end) continue;
        ui::LayerAnimation fly;
        fly.property = ui::LayerProperty::transform;
        // Starts from the transform the layer has now, so a tile that is already transformed does
        // not jump back first.
        fly.from = tile->layer().transform;
        fly.to = *end;
        fly.duration = 0.26;
        fly.timing = ui::TimingCurve{0.3, 0, 0.2, 1};
        // Both settings keep the tile over its window once the 0.26 s are over, instead of letting
        // it snap back to its place in the card.
        fly.fillMode = ui::FillMode::forwards;
        fly.removedOnCompletion = false;
        services_.layers.add(tile, "appear", fly);
        tile->fadeCaption(false, 0, 0.08);
        flew = true;
    }
    return flew;
}

}  // namespace orvane
