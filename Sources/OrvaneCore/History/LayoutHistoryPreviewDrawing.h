#pragma once

#include <optional>
#include <string>
#include <vector>

#include "History/LayoutHistoryPreview.h"
#include "Model/Rect.h"

namespace orvane {

/// The geometry and texts of the layout-history preview's view, free of any toolkit: where a
/// diagram's drawing and its tiles go in the space a column offers, and every line the view
/// shows. Lengths are in points; rectangles grow downward like the model's, so a window at
/// the top of its display is drawn at the top of the diagram.
struct LayoutHistoryPreviewDrawing {
    static constexpr double drawingHeight = 108;
    static constexpr double rowSpacing = 10;
    static constexpr double trailingInset = 12;
    static constexpr double columnSpacing = 14;
    static constexpr double lineSpacing = 4;
    static constexpr double tileCornerRadius = 3;
    static constexpr double tileFillOpacity = 0.28;
    static constexpr double backgroundOpacity = 0.12;
    /// The tile label shrinks to this share of its size before it is cut off.
    static constexpr double labelMinimumScale = 0.7;

    static constexpr const char* currentTitle = "Current";
    static constexpr const char* savedTitle = "Saved";
    static constexpr const char* restoredTitle = "After restore";
    static constexpr const char* notPresent = "Not present";
    static constexpr const char* empty = "Empty";

    /// Display points to drawing points, the bounds fitted into `width` x `height`; a zero
    /// side of the bounds counts as 1 point.
    static double scale(const Rect& bounds, double width, double height);
    /// The drawing of the bounds, at least 1 x 1, centred in the `width` x `height` area
    /// (origin at that area's top-left corner).
    static Rect canvas(const Rect& bounds, double width, double height);
    /// A tile's rectangle from the canvas's top-left corner, at least 1 x 1; it may lie
    /// partly or wholly outside the canvas.
    static Rect tileRect(const Rect& frame, const Rect& bounds, double scale);
    /// What of the tile shows once cut at the canvas's edges (canvas-relative); none when
    /// nothing does.
    static std::optional<Rect> visibleTileRect(const Rect& frame, const Rect& bounds, double width,
                                               double height);

    /// "Workspace <id> · <display name>".
    static std::string header(const LayoutHistoryPreview::Row& row);
    /// The workspace's name, with " · shown" when the display shows it.
    static std::string diagramTitle(const LayoutHistoryPreview::Diagram& diagram);
    /// "#4021 Notes", and " · 3 tabs" when the window is one of several tabs.
    static std::string tileLine(const LayoutHistoryPreview::Tile& tile);
    /// "Hidden: #4022, #4023"; none without hidden tabs.
    static std::optional<std::string> hiddenLine(const LayoutHistoryPreview::Diagram& diagram);
    /// The text lines of one column below its title, in order: the diagram's title, its tile
    /// lines and its hidden line; "Not present" alone without a diagram.
    static std::vector<std::string> columnLines(
        const std::optional<LayoutHistoryPreview::Diagram>& diagram);
    /// "Empty" in the middle of a drawing without tiles; none otherwise.
    static std::optional<std::string> drawingPlaceholder(
        const LayoutHistoryPreview::Diagram& diagram);
    /// "#4021", the label drawn on the tile.
    static std::string tileLabel(const LayoutHistoryPreview::Tile& tile);
};

}  // namespace orvane
