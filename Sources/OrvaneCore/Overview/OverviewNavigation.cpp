/*
 * Chooses which window is selected among the tiles, either confirming a selection or moving it one
 * step in a direction. The starting tile is looked up first, with the top left one as the
 * fallback, and its neighbours are then ranked by their centres. The tiles are read in place, and
 * a window number is returned, so the caller keeps the selection between calls.
 */
#include "Overview/OverviewNavigation.h"

#include <cmath>
#include <tuple>

namespace orvane {

namespace {

// Needs at least one tile. Height decides first, so a tile slightly higher wins over one further
// left; the window number makes equal positions unambiguous.
const OverviewTile& topLeft(const std::vector<OverviewTile>& tiles) {
    const OverviewTile* best = &tiles.front();
    for (const OverviewTile& tile : tiles) {
        if (std::tuple(tile.frame.y, tile.frame.x, tile.windowID) <
            std::tuple(best->frame.y, best->frame.x, best->windowID))
            best = &tile;
    }
    return *best;
}

}  // namespace

std::optional<uint32_t> OverviewNavigation::selection(const std::vector<OverviewTile>& tiles,
                                                      std::optional<uint32_t> from,
                                                      std::optional<Direction> moving) {
    if (tiles.empty()) return std::nullopt;
    const OverviewTile* current = nullptr;
    if (from) {
        for (const OverviewTile& tile : tiles) {
            if (tile.windowID == *from) {
                current = &tile;
                break;
            }
        }
    }
    // Also covers a selected window that has since disappeared; a requested move then starts from
    // the top left tile.
    if (!current) current = &topLeft(tiles);
    if (!moving) return current->windowID;

    const Rect& here = current->frame;
    struct Candidate {
        const OverviewTile* tile;
        bool aligned;
        double distance;
    };
    std::optional<Candidate> best;
    for (const OverviewTile& tile : tiles) {
        if (tile.windowID == current->windowID) continue;
        const double dx = tile.frame.midX() - here.midX();
        const double dy = tile.frame.midY() - here.midY();
        double primary = 0;
        bool aligned = false;
        switch (*moving) {
            case Direction::left:
            case Direction::right:
                primary = *moving == Direction::left ? -dx : dx;
                // True when the two tiles overlap vertically: at heights of 100 each, centres 80
                // apart overlap, while 100 apart merely touch and do not count.
                aligned = std::abs(dy) < (here.height + tile.frame.height) / 2;
                break;
            case Direction::up:
            case Direction::down:
                primary = *moving == Direction::up ? -dy : dy;
                aligned = std::abs(dx) < (here.width + tile.frame.width) / 2;
                break;
        }
        // Drops tiles level with or behind the start, so a move cannot go backwards.
        if (!(primary > 0)) continue;
        // The distance stays squared, which ranks the same as the true one. Moving right, an
        // aligned tile 500 away beats an unaligned one at 100 across and 300 down.
        const Candidate candidate{&tile, aligned, dx * dx + dy * dy};
        // Aligned first, then nearer, then the smaller window number; ties keep the first.
        if (!best || std::tuple(!candidate.aligned, candidate.distance, tile.windowID) <
                         std::tuple(!best->aligned, best->distance, best->tile->windowID))
            best = candidate;
    }
    // With nothing in that direction the selection stays put; it does not wrap around.
    return best ? best->tile->windowID : current->windowID;
}

}  // namespace orvane
