/*
 * Builds a card's chrome and tiles from the layout model and keeps their hover, pin and thumbnail
 * state. The card answers hit tests for its whole area, so pointer events arrive here and are
 * matched to tiles by position, for hovering as for presses. Tiles exist only for windows that
 * have a record, so the tile list can be shorter than the model's.
 */
#include "Overview/OverviewCardView.h"

#include <set>

#include "ViewWindowContent.h"
#include "VisualEffectView.h"

namespace orvane {

// The model is declared before isGroup in the class, so isGroup reads the member after it has been
// filled. Chrome is added before the tiles and so lies beneath them.
OverviewCardView::OverviewCardView(ui::ViewRect frame, OverviewCard model,
                                   const std::vector<WindowRecord>& windows, Activate activate,
                                   OverlayServices& services)
    : View(frame),
      card(std::move(model)),
      onActivate(std::move(activate)),
      isGroup(card.paneID.has_value()),
      services_(services) {
    setAcceptsFirstMouse(true);
    if (isGroup) buildGroupChrome(windows);

    std::map<uint32_t, const WindowRecord*> records;
    // On a repeated window id the first record stays.
    for (const auto& w : windows) records.emplace(w.id, &w);
    const Rect& c = card.frame;
    for (const auto& t : card.tiles) {
        auto it = records.find(t.windowID);
        if (it == records.end()) continue;
        const bool activeTab = isGroup && t.index == card.activeIndex && card.tiles.size() > 1;
        // The model measures y downwards, views upwards. In a card at y 100 and 400 high, a tile
        // at y 140 and 300 high lands at 400 - 40 - 300 = 60 from the bottom.
        const ui::ViewRect tileFrame{t.frame.x - c.x, c.height - (t.frame.y - c.y) - t.frame.height,
                                     t.frame.width, t.frame.height};
        auto tile = std::make_shared<OverviewTileView>(tileFrame, *it->second, activeTab, services);
        addSubview(tile);
        tiles_.push_back(tile);
        // Passes the card's bounds in the tile's own coordinates, hence the subtraction of the
        // tile's origin.
        const ui::ViewRect b = bounds();
        tile->placePinButton({b.x - tileFrame.x, b.y - tileFrame.y, b.width, b.height});
    }
    trackingAreas().push_back({visibleRect(), true, {}});
}

OverviewCardView::~OverviewCardView() = default;

void OverviewCardView::buildGroupChrome(const std::vector<WindowRecord>& windows) {
    const double h = frame().height;
    auto glass =
        std::make_shared<ui::VisualEffectView>(bounds(), ui::VisualEffectView::Material::hudWindow,
                                               ui::VisualEffectView::Blending::withinWindow);
    glass->updateLayer([](ui::Layer& layer) {
        layer.cornerRadius = 18;
        layer.masksToBounds = true;
        layer.borderWidth = 1;
        layer.borderColor = ui::Color::white(0.16);
    });
    glass->setAlpha(0.85);
    glass->setIgnoresHits(true);
    addSubview(glass);

    std::set<int32_t> seen;
    double x = 14;
    for (const auto& w : windows) {
        // One icon per process, for the first six distinct ones. The pid is inserted before the
        // size test, so a seventh makes the set too large and stops further icons.
        if (!seen.insert(w.pid).second || seen.size() > 6) continue;
        auto icon = std::make_shared<ImageView>(ui::ViewRect{x, h - 25, 16, 16});
        icon->setScalesUp(true);
        icon->setImage(services_.iconFor(w.pid));
        addSubview(icon);
        x += 20;
    }
    auto title = std::make_shared<TextLabel>(ui::ViewRect{}, *services_.text);
    title->setText(windows.size() == 1 ? windows.front().appName
                                       : std::to_string(windows.size()) + " tabs");
    title->setFont({"DejaVu Sans", 12, 600});
    title->setTextColor(ui::Color::white(0.8));
    const auto size = title->naturalSize();
    // Starts 4 after the last icon slot, at x 58 with two icons, and centres the text in the top
    // 34 of the card.
    title->setFrame({x + 4, (h - 34) + (34 - size.height) / 2, size.width, size.height});
    addSubview(title);
}

void OverviewCardView::setThumbnailProvider(OverviewTileView::ThumbnailProvider provider) {
    for (auto& tile : tiles_) {
        tile->thumbnailProvider = provider;
        tile->refresh();
    }
}

// The query is kept, and tiles whose answer is unchanged are not redrawn. An empty query unpins
// every tile.
void OverviewCardView::setIsPinned(std::function<bool(uint32_t)> query) {
    isPinned_ = std::move(query);
    for (auto& tile : tiles_) {
        const bool pinned = isPinned_ ? isPinned_(tile->windowID) : false;
        if (pinned == tile->isPinned) continue;
        tile->isPinned = pinned;
        tile->updatePin();
    }
}

std::optional<int32_t> OverviewCardView::pid(uint32_t window) const {
    for (const auto& tile : tiles_)
        if (tile->windowID == window) return tile->record.pid;
    return std::nullopt;
}

std::optional<int64_t> OverviewCardView::modelIndex(uint32_t window) const {
    for (const auto& t : card.tiles)
        if (t.windowID == window) return t.index;
    return std::nullopt;
}

// Hovered tiles are tried first, with their frame enlarged about its centre. Otherwise a pointer
// on the popped-out edge could pick the neighbour beneath and make the hover flip between the two.
// At a scale of 1.1, say, a tile 200 wide would reach 10 further on each side.
OverviewTileView* OverviewCardView::tile(ui::ViewPoint p) const {
    for (const auto& tile : tiles_) {
        if (!tile->isHovered) continue;
        const ui::ViewRect f = tile->frame();
        const double k = OverviewTileView::popScale;
        const double w = f.width * k, h = f.height * k;
        if (ui::ViewRect{f.x + (f.width - w) / 2, f.y + (f.height - h) / 2, w, h}.contains(p.x,
                                                                                           p.y))
            return tile.get();
    }
    for (const auto& tile : tiles_)
        if (tile->frame().contains(p.x, p.y)) return tile.get();
    return nullptr;
}

// The point is in the superview's coordinates, like the frame. Answering with the card rather than
// a tile keeps a whole press in one place.
ui::View* OverviewCardView::hitTest(ui::ViewPoint p) {
    return !isHidden() && frame().contains(p.x, p.y) ? this : nullptr;
}

// Border, pop and pin are updated only for tiles whose hover changed, while the pin button's
// pointer state and onHover follow every move, even within one tile.
void OverviewCardView::moved(ui::ViewPoint p) {
    OverviewTileView* hit = tile(p);
    bool any = false;
    std::optional<uint32_t> hovered;
    for (auto& tile : tiles_) {
        const bool now = tile.get() == hit;
        if (now != tile->isHovered) {
            tile->isHovered = now;
            tile->updateBorder();
            tile->popOut(now);
            tile->updatePin();
        }
        tile->pinButton().setPointerOver(now && tile->pinButton().superview() == tile.get() &&
                                         tile->pinButtonContains(p));
        if (tile->isHovered) {
            any = true;
            if (!hovered) hovered = tile->windowID;
        }
    }
    // Raises the whole card while a tile is hovered, so that the enlarged tile is not covered by a
    // neighbouring card.
    updateLayer([any](ui::Layer& layer) { layer.zPosition = any ? 1 : 0; });
    if (onHover) onHover(hovered);
}

// Reports an empty hover even when no tile was hovered, so listeners must accept repeats.
void OverviewCardView::clearHover() {
    for (auto& tile : tiles_) {
        if (tile->isHovered) {
            tile->isHovered = false;
            tile->updateBorder();
            tile->popOut(false);
            tile->updatePin();
        }
        tile->pinButton().setPointerOver(false);
    }
    updateLayer([](ui::Layer& layer) { layer.zPosition = 0; });
    if (onHover) onHover(std::nullopt);
}

}  // namespace orvane
