/*
 * Builds the rows of a layout-history preview as declarative hosts stacked in a scrolling
 * document, adding them only as scrolling uncovers them. The constructor sets up the scroll view
 * and its bounds observer, and both the constructor and the observer call the build step. That
 * step wraps a row in a host, measures it, places it under the previous one and then resizes the
 * document. A row becomes three equal columns of text around a custom-drawn diagram, whose closure
 * runs later with the canvas. Built hosts are kept, so rows are appended strictly in order.
 */
#include "LayoutPreview/LayoutHistoryPreviewView.h"

#include <algorithm>
#include <cmath>

#include "History/LayoutHistoryPreviewDrawing.h"

namespace orvane::ui {

namespace {

using Drawing = LayoutHistoryPreviewDrawing;
using Diagram = LayoutHistoryPreview::Diagram;

TextFont caption(std::optional<int> weight = std::nullopt) {
    return TextFont::styled(TextStyle::caption, weight);
}

/// A tile's label: caption 2 with monospaced digits, shrinking to 70 % before its tail is cut.
void drawLabel(Canvas& canvas, TextSystem& text, const std::string& label, const ViewRect& tile,
               const Color& color) {
    // The font is resolved and measured at full size first, because the shrink factor comes from
    // that natural width. A label 100 wide on a tile 80 wide is scaled by 0.8; on a tile 50 wide
    // the 70 % floor applies, and the capped width below leaves the text only 50.
    TextFont style = TextFont::styled(TextStyle::caption2);
    style.monospacedDigits = true;
    Font font = style.resolve();
    const double natural = text.measure(label, font).width;
    // The second test keeps the division away from a zero width.
    if (natural > tile.width && natural > 0)
        font.pointSize *= std::max(Drawing::labelMinimumScale, tile.width / natural);
    // Measured again because the point size may have changed; centring on the old width would push
    // a shrunken label to the left.
    const TextSize size = text.measure(label, font);
    const double width = std::min(size.width, tile.width);
    text.draw(canvas, label, font, color,
              {tile.x + (tile.width - width) / 2, tile.y, std::ceil(width), tile.height});
}

/// The drawing of one diagram in the area a column offers.
DrawFunction diagramDrawing(Diagram diagram, const Theme& theme, TextSystem& text) {
    // The diagram is moved into the closure, so the drawing owns its data. The theme and text
    // system are held by reference and must still exist whenever the closure runs.
    return [diagram = std::move(diagram), &theme, &text](Canvas& canvas, const ViewRect& area,
                                                         const Environment&) {
        const Color secondary = theme.color("secondaryLabelColor").value_or(Color::black(0.5));
        const Color accent = theme.accent().value_or(Color::systemBlue());
        // Scale and placement are computed from the same bounds and area, so tiles scaled by one
        // fit the rectangle given by the other. Both are worked out at each drawing, which lets
        // the diagram follow a changed area.
        const double scale = Drawing::scale(diagram.bounds, area.width, area.height);
        const Rect place = Drawing::canvas(diagram.bounds, area.width, area.height);
        const ViewRect stack{area.x + place.x, area.y + place.y, place.width, place.height};
        // The outer save and clip keep everything inside the diagram's rectangle, and the matching
        // restore after the loop hands the canvas back unclipped.
        canvas.save();
        cairo_rectangle(canvas.cairo(), stack.x, stack.y, stack.width, stack.height);
        cairo_clip(canvas.cairo());
        // Multiplying the alpha, rather than replacing it, preserves any transparency the theme
        // colour already has.
        Color background = secondary;
        background.alpha *= Drawing::backgroundOpacity;
        canvas.fillRect(stack, background);
        if (auto placeholder = Drawing::drawingPlaceholder(diagram)) {
            const Font font = caption().resolve();
            const double width = std::min(text.measure(*placeholder, font).width, stack.width);
            text.draw(
                canvas, *placeholder, font, secondary,
                {stack.x + (stack.width - width) / 2, stack.y, std::ceil(width), stack.height});
        }
        Color fill = accent;
        fill.alpha *= Drawing::tileFillOpacity;
        // In tile order: the staged window, last, lies on top.
        for (const auto& tile : diagram.tiles) {
            // Tile rectangles are relative to the diagram's own corner, so the stack's origin is
            // added to reach canvas coordinates.
            const Rect r = Drawing::tileRect(tile.frame, diagram.bounds, scale);
            const ViewRect rect{stack.x + r.x, stack.y + r.y, r.width, r.height};
            // Each tile gets its own nested clip, so its label cannot run into a neighbour. The
            // restore at the end of the pass must stay paired with this save, or the clips would
            // pile up and later tiles would vanish.
            canvas.save();
            cairo_rectangle(canvas.cairo(), rect.x, rect.y, rect.width, rect.height);
            cairo_clip(canvas.cairo());
            canvas.continuousRoundedRectPath(rect, Drawing::tileCornerRadius);
            canvas.fillPath(fill);
            canvas.continuousRoundedRectPath(rect, Drawing::tileCornerRadius);
            canvas.strokePathInside(1, accent);
            drawLabel(canvas, text, Drawing::tileLabel(tile), rect, accent);
            canvas.restore();
        }
        canvas.restore();
    };
}

Node column(const char* title, const std::optional<Diagram>& diagram, double width,
            const Theme& theme, TextSystem& text) {
    std::vector<Node> children;
    children.push_back(Node::text(title, caption(FontWeight::semibold)));
    // A state without a diagram still yields a column, with its title and a short note, so the
    // other columns keep their places.
    if (diagram) {
        children.push_back(Node::text(Drawing::diagramTitle(*diagram), caption())
                               .foreground(Paint::secondary())
                               .lineLimit(1));
        // The drawing node receives a copy of the diagram, so it does not depend on the optional
        // passed in here.
        children.push_back(Node::custom(diagramDrawing(*diagram, theme, text))
                               .frame(width, Drawing::drawingHeight)
                               .identifier(std::string("drawing.") + title));
        for (const auto& tile : diagram->tiles)
            children.push_back(Node::text(Drawing::tileLine(tile), caption()));
        if (auto hidden = Drawing::hiddenLine(*diagram))
            children.push_back(Node::text(*hidden, caption()).foreground(Paint::secondary()));
    } else {
        children.push_back(Node::text(Drawing::notPresent, caption())
                               .foreground(Paint::secondary())
                               .identifier("notPresent"));
    }
    // The fixed width holds the column at its share even when its text is shorter.
    return Node::vstack(std::move(children), HorizontalAlignment::leading, Drawing::lineSpacing)
        .frame(Node::Frame{width, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, Alignment::topLeading()});
}

/// One row: the header, the three columns and the divider.
Node rowNode(const LayoutHistoryPreview::Row& row, double columnWidth, const Theme& theme,
             TextSystem& text) {
    return Node::vstack(
               {Node::text(Drawing::header(row), TextFont::styled(TextStyle::headline)),
                Node::hstack(
                    {column(Drawing::currentTitle, row.current, columnWidth, theme, text),
                     column(Drawing::savedTitle, row.saved, columnWidth, theme, text),
                     column(Drawing::restoredTitle, row.restored, columnWidth, theme, text)},
                    VerticalAlignment::top, Drawing::columnSpacing),
                Node::divider()},
               HorizontalAlignment::leading, Drawing::rowSpacing)
        .frame(Node::Frame{std::nullopt, std::nullopt, std::nullopt, infinity, std::nullopt,
                           std::nullopt, Alignment::topLeading()});
}

}  // namespace

/// The flipped document the rows stand in, one host view each.
class LayoutHistoryPreviewView::Document final : public View {
  public:
    Document() { setFlipped(true); }
};

LayoutHistoryPreviewView::LayoutHistoryPreviewView(std::vector<LayoutHistoryPreview::Row> rows,
                                                   DeclarativeHost::Services services,
                                                   ViewRect frame)
    : View(frame), rows_(std::move(rows)), services_(services) {
    setFlipped(true);
    scroll_ = std::make_shared<ScrollView>(ViewRect{0, 0, frame.width, frame.height});
    scroll_->hasVerticalScroller = true;
    document_ = std::make_shared<Document>();
    // The document starts with no height; the build step gives it one once rows have been
    // measured.
    document_->setFrame({0, 0, frame.width, 0});
    scroll_->setDocumentView(document_);
    addSubview(scroll_);
    // A scroll moves the content view's bounds, and this observer then builds the rows that came
    // into view.
    scroll_->contentView().addBoundsObserver([this] { buildVisibleRows(); });
    buildVisibleRows();
}

// Can be called repeatedly: it continues after the last built row and leaves existing hosts alone.
// When nothing new is visible it only sets the document's frame again.
void LayoutHistoryPreviewView::buildVisibleRows() {
    const double width = std::max(0.0, frame().width - Drawing::trailingInset);
    const double visibleBottom = scroll_->contentView().origin().y + frame().height;
    const Theme& theme = services_.theme;
    TextSystem& text = services_.text;
    // The number of hosts is also the index of the next row. The first row is built even if the
    // view has no height, so that there is a measured height to estimate from.
    while (hosts_.size() < rows_.size() && (hosts_.empty() || builtBottom_ < visibleBottom)) {
        const LayoutHistoryPreview::Row& row = rows_[hosts_.size()];
        // Three columns have two gaps between them: with a width of 620 and a spacing of 10, each
        // gets (620 - 20) / 3 = 200. A very narrow view gives zero, not a negative width.
        const double columnWidth = std::max(0.0, (width - 2 * Drawing::columnSpacing) / 3);
        // The row is copied into the host's build function, which can therefore run again without
        // reaching back into the list.
        auto host = std::make_unique<DeclarativeHost>(
            services_, [row, columnWidth, &theme, &text](BuildContext&) {
                return rowNode(row, columnWidth, theme, text);
            });
        const double top = hosts_.empty() ? 0 : builtBottom_ + Drawing::rowSpacing;
        // Rounding up keeps a fractional text height from being cut off at the bottom.
        const double height = std::ceil(host->fittingSize(width).height);
        host->setSize(width, height);
        host->view()->setFrame({0, top, width, height});
        document_->addSubview(host->view());
        builtBottom_ = top + height;
        hosts_.push_back(std::move(host));
    }
    // The rows not yet built count at the built rows' mean height, so that the scroller can
    // reach them; the document grows to its true height as they are built.
    const std::size_t rest = rows_.size() - hosts_.size();
    // With two rows built down to 210, a spacing of 10 and three rows left, the mean is 105 and
    // the document becomes 210 + 3 * (105 + 10) = 555 high. With no rows at all the height is 0.
    const double mean = hosts_.empty() ? 0 : builtBottom_ / double(hosts_.size());
    document_->setFrame(
        {0, 0, frame().width, builtBottom_ + double(rest) * (mean + Drawing::rowSpacing)});
}

}  // namespace orvane::ui
