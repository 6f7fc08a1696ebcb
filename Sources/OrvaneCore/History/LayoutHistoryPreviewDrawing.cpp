/*
 * Fits a display's bounds into a drawing area and turns the preview's data into lines of text.
 * Canvas and tiles share one scale, the smaller of the two possible fits, so shapes keep their
 * proportions. Tile rectangles are measured from the canvas's corner, so the canvas origin must be
 * added to place them in the whole area. The text functions build on each other, with columnLines
 * gathering what the smaller ones return, and nothing here keeps state between calls.
 */
#include "History/LayoutHistoryPreviewDrawing.h"

#include <algorithm>

namespace orvane {

double LayoutHistoryPreviewDrawing::scale(const Rect& bounds, double width, double height) {
    // Bounds of 1920 x 1080 in an area of 200 x 108 give min(0.104, 0.1) = 0.1, so the height
    // decides. The floor of 1 keeps an empty side from dividing by zero.
    return std::min(width / std::max(bounds.width, 1.0), height / std::max(bounds.height, 1.0));
}

Rect LayoutHistoryPreviewDrawing::canvas(const Rect& bounds, double width, double height) {
    const double s = scale(bounds, width, height);
    // With the scale of 0.1 above, the canvas is 192 x 108 and starts at x = (200 - 192) / 2 = 4,
    // y = 0.
    const double w = std::max(bounds.width * s, 1.0);
    const double h = std::max(bounds.height * s, 1.0);
    return Rect{(width - w) / 2, (height - h) / 2, w, h};
}

Rect LayoutHistoryPreviewDrawing::tileRect(const Rect& frame, const Rect& bounds, double scale) {
    // Subtracting the bounds' origin first makes this work for displays that do not start at 0, 0.
    return Rect{scale * (frame.x - bounds.x), scale * (frame.y - bounds.y),
                std::max(scale * frame.width, 1.0), std::max(scale * frame.height, 1.0)};
}

std::optional<Rect> LayoutHistoryPreviewDrawing::visibleTileRect(const Rect& frame,
                                                                 const Rect& bounds, double width,
                                                                 double height) {
    const Rect area = canvas(bounds, width, height);
    const Rect tile = tileRect(frame, bounds, scale(bounds, width, height));
    // Clipping at scale 0.1: a frame at x = -100, 300 wide, in bounds starting at 0 becomes a tile
    // from -10 to 20, of which 0 to 20 remains.
    const double left = std::max(tile.x, 0.0);
    const double top = std::max(tile.y, 0.0);
    const double right = std::min(tile.maxX(), area.width);
    const double bottom = std::min(tile.maxY(), area.height);
    // A tile that only touches an edge from outside has no area left and counts as not visible.
    if (right <= left || bottom <= top) return std::nullopt;
    return Rect{left, top, right - left, bottom - top};
}

std::string LayoutHistoryPreviewDrawing::header(const LayoutHistoryPreview::Row& row) {
    return "Workspace " + row.workspaceID + " \u00B7 " + row.displayName;
}

std::string LayoutHistoryPreviewDrawing::diagramTitle(
    const LayoutHistoryPreview::Diagram& diagram) {
    return diagram.shown ? diagram.name + " \u00B7 shown" : diagram.name;
}

std::string LayoutHistoryPreviewDrawing::tileLine(const LayoutHistoryPreview::Tile& tile) {
    std::string line = tileLabel(tile) + " " + tile.app;
    if (tile.tabs.size() >= 2) line += " \u00B7 " + std::to_string(tile.tabs.size()) + " tabs";
    return line;
}

std::optional<std::string> LayoutHistoryPreviewDrawing::hiddenLine(
    const LayoutHistoryPreview::Diagram& diagram) {
    if (diagram.hidden.empty()) return std::nullopt;
    std::string line = "Hidden: ";
    for (std::size_t i = 0; i < diagram.hidden.size(); ++i) {
        if (i > 0) line += ", ";
        line += "#" + std::to_string(diagram.hidden[i]);
    }
    return line;
}

std::vector<std::string> LayoutHistoryPreviewDrawing::columnLines(
    const std::optional<LayoutHistoryPreview::Diagram>& diagram) {
    if (!diagram) return {notPresent};
    std::vector<std::string> lines{diagramTitle(*diagram)};
    for (const auto& tile : diagram->tiles) lines.push_back(tileLine(tile));
    if (auto hidden = hiddenLine(*diagram)) lines.push_back(*hidden);
    return lines;
}

std::optional<std::string> LayoutHistoryPreviewDrawing::drawingPlaceholder(
    const LayoutHistoryPreview::Diagram& diagram) {
    // Only tiles are looked at, so a diagram that has hidden entries but no tiles still gets the
    // placeholder.
    if (!diagram.tiles.empty()) return std::nullopt;
    return std::string(empty);
}

std::string LayoutHistoryPreviewDrawing::tileLabel(const LayoutHistoryPreview::Tile& tile) {
    return "#" + std::to_string(tile.id);
}

}  // namespace orvane
