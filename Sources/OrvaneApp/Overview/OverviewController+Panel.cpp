/*
 * Moves the keyboard selection among the tiles of one display, or presses the selected tile when
 * no direction is given. It collects the shown tiles, finds the current one, lets
 * OverviewNavigation choose the next from the layout model, and maps that answer back to a view.
 */
#include "Overview/OverviewController.h"

namespace orvane {

void OverviewController::navigate(const std::string& displayUUID,
                                  std::optional<OverviewNavigation::Direction> direction) {
    if (!isVisible_) return;
    auto panel = panels_.find(displayUUID);
    auto stage = stages_.find(displayUUID);
    // A stage with a palette has no tile navigation.
    if (panel == panels_.end() || stage == stages_.end() || stage->second.palette) return;
    const auto& cards = stage->second.cards;
    std::vector<OverviewTileView*> tiles;
    for (const auto& card : cards)
        for (const auto& tile : card->tiles()) tiles.push_back(tile.get());

    // Keyboard focus wins over hover; the first hovered tile counts only when no tile holds focus.
    std::optional<uint32_t> current;
    if (OverviewTileView* focused = panel->second->focusedTile();
        focused && focused->keyboardFocused)
        current = focused->windowID;
    else
        for (OverviewTileView* tile : tiles)
            if (tile->isHovered) {
                current = tile->windowID;
                break;
            }

    // Model tiles without a view are left out, so the choice cannot land on a window that is not
    // shown.
    std::vector<OverviewTile> candidates;
    for (const auto& card : cards)
        for (const auto& tile : card->card.tiles)
            if (std::any_of(tiles.begin(), tiles.end(), [&](OverviewTileView* view) {
                    return view->windowID == tile.windowID;
                }))
                candidates.push_back(tile);
    const auto next = OverviewNavigation::selection(candidates, current, direction);
    if (!next) return;
    auto target = std::find_if(tiles.begin(), tiles.end(),
                               [&](OverviewTileView* view) { return view->windowID == *next; });
    if (target == tiles.end()) return;
    OverviewTileView* tile = *target;
    if (!direction) {
        if (tile->onPress) tile->onPress();
        return;
    }
    // Hover is cleared before focus moves, so two tiles are not highlighted at once.
    for (const auto& card : cards) {
        const auto& views = card->tiles();
        if (std::any_of(views.begin(), views.end(), [](const auto& v) { return v->isHovered; }))
            card->clearHover();
    }
    // The focus mark is set only if the window accepts the tile as first responder.
    if (panel->second->makeFirstResponder(tile)) {
        tile->keyboardFocused = true;
        tile->updateBorder();
    }
}

}  // namespace orvane
