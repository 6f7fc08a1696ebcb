/*
 * Places items of differing proportions on a grid of equal cells, builds cards and tiles from it,
 * and works out the pixel size of a window capture. Both builders, gridCards and explodedTiles,
 * reduce their input to a list of aspects and hand it to grid, which returns one rectangle per
 * aspect in the same order, so results are matched to windows by position. The capture sizing is
 * independent of the grid.
 */
#include <algorithm>
#include <cmath>

#include "Overview/OverviewLayout.h"

namespace orvane {

namespace {

/// A pixel side in the capture bounds; a side that is not a number is the smallest.
int capturePixels(double side, bool round) {
    // std::clamp would hand NaN back unchanged, and converting NaN to int is undefined, so it is
    // caught first.
    if (std::isnan(side)) return OverviewLayout::minimumCapturePixels;
    // Clamping has to come before the cast, since a double beyond the range of int has no defined
    // conversion; an infinite side becomes 16384 here.
    const double clamped = std::clamp<double>(side, OverviewLayout::minimumCapturePixels,
                                              OverviewLayout::maximumCapturePixels);
    return static_cast<int>(round ? std::round(clamped) : std::trunc(clamped));
}

bool isUsableSide(double side) {
    return std::isfinite(side) && side > 0;
}

}  // namespace

std::vector<Rect> OverviewLayout::grid(const std::vector<double>& aspects, const Rect& rect,
                                       double spacing) {
    std::vector<Rect> rects;
    const std::size_t n = aspects.size();
    if (n == 0) return rects;
    double sum = 0;
    for (double aspect : aspects) sum += aspect;
    double average = sum / static_cast<double>(n);
    // Windows all recorded 0 wide (or nonsense) would make every size 0 / 0.
    if (!std::isfinite(average) || !(average > 0)) average = 1;

    // Rounded up: 5 items in 3 columns take (5 + 2) / 3 = 2 rows.
    auto rowsFor = [&](std::size_t k) { return (n + k - 1) / k; };
    auto cellWidth = [&](std::size_t k) {
        const double columns = static_cast<double>(k);
        return (rect.width - spacing * (columns - 1)) / columns;
    };
    auto cellHeight = [&](std::size_t k) {
        const double rows = static_cast<double>(rowsFor(k));
        return (rect.height - spacing * (rows - 1)) / rows;
    };
    // Area of an item of average shape with k columns. For 3 items of aspect 1, spacing 10 and a
    // 320 x 100 rectangle, the widths are about 26.7 for 1 column, 45 for 2 and 100 for 3, so 3
    // columns win.
    auto score = [&](std::size_t k) {
        const double w = std::min(average * cellHeight(k), cellWidth(k));
        return w * (w / average);
    };

    std::size_t columns = 1;
    double bestScore = score(1);
    for (std::size_t k = 2; k <= n; ++k) {
        const double candidate = score(k);
        // The strict comparison lets a tie keep the smaller column count.
        if (bestScore < candidate) {
            columns = k;
            bestScore = candidate;
        }
    }
    const std::size_t rows = rowsFor(columns);
    const double cellH = cellHeight(columns);
    // Cells shrink to the average shape, so the block can be smaller than the rectangle; x0 and y0
    // centre what is left over.
    const double cw = std::min(average * cellH, cellWidth(columns));
    const double ch = std::min(cw / average, cellH);
    const double x0 = rect.x + (rect.width - (spacing * static_cast<double>(columns - 1) +
                                              cw * static_cast<double>(columns))) /
                                   2;
    const double y0 =
        rect.y +
        (rect.height - (spacing * static_cast<double>(rows - 1) + ch * static_cast<double>(rows))) /
            2;
    const std::size_t lastRowItems = n - (rows - 1) * columns;

    rects.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t row = i / columns;
        const std::size_t col = i - row * columns;
        const std::size_t itemsInRow = row == rows - 1 ? lastRowItems : columns;
        // Half a cell step per missing item: 2 items in a row of 3 columns move right by (cw +
        // spacing) / 2.
        const double shift = static_cast<double>(columns - itemsInRow) * (cw + spacing) / 2;
        const double aspect = aspects[i];
        // Fits the cell width first, then the height if the item comes out too tall: aspect 1 in a
        // 200 x 100 cell gives h = 200, so it becomes 100 x 100, centred by an offset of 50. The
        // floor on the aspect keeps the division defined for an item 0 wide.
        double h = cw / std::max(aspect, minimumGridAspect);
        double w = cw;
        if (h > ch) {
            h = ch;
            w = ch * aspect;
        }
        rects.push_back(Rect{x0 + shift + (cw + spacing) * static_cast<double>(col) + (cw - w) / 2,
                             y0 + (ch + spacing) * static_cast<double>(row) + (ch - h) / 2, w, h});
    }
    return rects;
}

std::vector<OverviewTile> OverviewLayout::explodedTiles(const std::vector<uint32_t>& ids,
                                                        double aspect, const Rect& card) {
    // The floors of 1 keep the inner area positive in a card smaller than its own header and
    // padding.
    const Rect inner{card.x + groupPadding, card.y + groupHeaderHeight,
                     std::max(card.width - 2 * groupPadding, 1.0),
                     std::max(card.height - groupHeaderHeight - groupPadding, 1.0)};
    const std::vector<Rect> rects =
        grid(std::vector<double>(ids.size(), aspect), inner, tileSpacing);
    std::vector<OverviewTile> tiles;
    tiles.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        tiles.push_back(OverviewTile{ids[i], static_cast<int64_t>(i), rects[i]});
    return tiles;
}

std::vector<OverviewCard> OverviewLayout::gridCards(const std::vector<const WindowRecord*>& windows,
                                                    const Rect& canvas) {
    std::vector<double> aspects;
    aspects.reserve(windows.size());
    // The records are dereferenced unchecked, so the list must hold no null; the height floor
    // avoids a division by zero.
    for (const WindowRecord* window : windows)
        aspects.push_back(window->frame.width / std::max(window->frame.height, 1.0));
    const std::vector<Rect> rects = grid(aspects, canvas, cardSpacing);
    std::vector<OverviewCard> cards;
    cards.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const uint32_t id = windows[i]->id;
        // The tile fills the whole card, without the header and padding that explodedTiles leaves
        // free.
        cards.push_back(
            OverviewCard{std::nullopt, {id}, 0, rects[i], {OverviewTile{id, 0, rects[i]}}});
    }
    return cards;
}

OverviewLayout::PixelSize OverviewLayout::captureSize(Size window, Size tile) {
    if (!std::isfinite(tile.width) || !std::isfinite(tile.height))
        return PixelSize{minimumCapturePixels, minimumCapturePixels};
    if (isUsableSide(window.width) && isUsableSide(window.height)) {
        // The larger ratio makes the picture cover the tile: a 1000 x 500 window on a 300 x 300
        // tile takes max(0.3, 0.6) and gives 600 x 300.
        const double scale = std::max(tile.width / window.width, tile.height / window.height);
        return PixelSize{capturePixels(window.width * scale, true),
                         capturePixels(window.height * scale, true)};
    }
    return PixelSize{capturePixels(tile.width, false), capturePixels(tile.height, false)};
}

}  // namespace orvane
