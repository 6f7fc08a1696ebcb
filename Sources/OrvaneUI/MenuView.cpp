/*
 * Lays out, scrolls, hit-tests and paints one menu level. The constructor measures the items once
 * and fixes the content height and the width; after that the frame height and the scroll offset
 * decide which rows show. Row positions are not stored but summed from the item heights on each
 * call, and painting and hit-testing use the same sums, so they agree. Pointer events become a
 * highlight, a scroll step or a callback, and the owner acts on the callbacks.
 */
#include "MenuView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Input/ShortcutLabels.h"
#include "Symbols.h"

namespace orvane::ui {

namespace {

using platform::MenuItem;

// Gives the four private-use code points, which have no printable form, a readable name. Other
// keys have only ASCII a to z raised, byte by byte; the bytes of a multi-byte UTF-8 character lie
// outside that range and pass through unchanged.
std::string keyName(const std::string& key) {
    if (key == "\uF700") return "Up";
    if (key == "\uF701") return "Down";
    if (key == "\uF702") return "Left";
    if (key == "\uF703") return "Right";
    std::string upper = key;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

MenuView::MenuView(std::shared_ptr<const platform::Menu> menu, TextSystem& text, const Theme& theme)
    : menu_(std::move(menu)), text_(text), theme_(theme) {
    setFlipped(true);
    // Starts with the padding above and below: three plain rows and a separator give 10 + 66 + 9 =
    // 85.
    double titles = 0, keys = 0, height = 2 * inset;
    for (const auto& item : menu_->items()) {
        height += heightOf(item);
        if (item.isSeparator) continue;
        titles = std::max(titles, text_.measure(item.title, font()).width);
        keys = std::max(keys, text_.measure(keyEquivalentText(item), font()).width);
    }
    // The key column and its gap take room only if some item has a key. With titles up to 100 wide
    // the sum is 22 + 20 + 100 + 14 + 14 = 170; keys up to 40 wide add 28 + 40 and make it 238.
    const double width = checkColumn + symbolColumn + titles + (keys > 0 ? keyGap + keys : 0) +
                         submenuColumn + trailing;
    contentHeight_ = height;
    setFrame({0, 0, std::ceil(std::max(width, minimumWidth)), height});
}

// The frame must change before the offset is clamped, because maximumOffset() reads the frame's
// height. With 300 of content scrolled to 100 in a height of 200, growing to 250 leaves a maximum
// of 50, and the offset is pulled back to it.
void MenuView::setVisibleHeight(double height) {
    const ViewRect now = frame();
    setFrame({now.x, now.y, now.width, std::max(0.0, std::min(height, contentHeight_))});
    offset_ = std::clamp(offset_, 0.0, maximumOffset());
    setNeedsDisplay();
}

bool MenuView::scrollBy(double delta) {
    const double next = std::clamp(offset_ + delta, 0.0, maximumOffset());
    // The exact comparison works because the clamp returns the bound itself once the offset is at
    // an end.
    if (next == offset_) return false;
    offset_ = next;
    setNeedsDisplay();
    return true;
}

std::optional<int> MenuView::arrowAt(ViewPoint p) const {
    if (p.x < 0 || p.x >= frame().width) return std::nullopt;
    // Each arrow owns a strip across the full width, and only while rows are hidden beyond it. The
    // top strip is tested first, so it wins where a very low view makes the two overlap.
    if (offset_ > 0 && p.y >= 0 && p.y < scrollArrowHeight) return -1;
    if (offset_ < maximumOffset() && p.y >= frame().height - scrollArrowHeight &&
        p.y < frame().height)
        return 1;
    return std::nullopt;
}

// In a view 200 high at offset 0, row 10 of plain rows spans 225 to 247, past the 182 where the
// lower arrow starts. The offset becomes 247 + 18 - 200 = 65 and the row ends right above the
// arrow. The first row scrolls to 0 instead, which also brings back the top padding and removes
// the upper arrow.
void MenuView::scrollToShow(std::size_t row) {
    if (maximumOffset() <= 0 || row >= menu_->items().size()) return;
    const double top = rowTop(row), bottom = top + heightOf(menu_->items()[row]);
    // Room for the arrows that would show once scrolled there.
    if (top - offset_ < scrollArrowHeight && offset_ > 0)
        offset_ = std::max(0.0, top <= inset ? 0.0 : top - scrollArrowHeight);
    else if (bottom - offset_ > frame().height - scrollArrowHeight && offset_ < maximumOffset())
        offset_ = std::min(maximumOffset(), bottom + scrollArrowHeight - frame().height);
    setNeedsDisplay();
}

double MenuView::heightOf(const MenuItem& item) const {
    if (item.isSeparator) return separatorHeight;
    return item.isSectionHeader ? headerHeight : rowHeight;
}

// Precondition: `row` is at most the item count, as the heights before it are read unchecked.
double MenuView::rowTop(std::size_t row) const {
    double y = inset;
    for (std::size_t i = 0; i < row; ++i) y += heightOf(menu_->items()[i]);
    return y;
}

ViewRect MenuView::rowRect(std::size_t row) const {
    return {0, rowTop(row) - offset_, frame().width, heightOf(menu_->items()[row])};
}

std::optional<std::size_t> MenuView::rowAt(ViewPoint p) const {
    // Arrows are ruled out before the offset is applied, since they stay fixed while the rows move
    // beneath them.
    if (p.x < 0 || p.x >= frame().width || arrowAt(p)) return std::nullopt;
    p.y += offset_;
    double y = inset;
    for (std::size_t i = 0; i < menu_->items().size(); ++i) {
        const double h = heightOf(menu_->items()[i]);
        // Half-open spans give a shared edge to the lower row, so no point belongs to two rows.
        // The padding at either end belongs to none.
        if (p.y >= y && p.y < y + h) return i;
        y += h;
    }
    return std::nullopt;
}

bool MenuView::isChoosable(std::size_t row) const {
    return row < menu_->items().size() && menu_->isEnabled(menu_->items()[row]);
}

void MenuView::highlight(std::optional<std::size_t> row) {
    // A row that cannot be chosen clears the highlight instead of leaving the old one in place.
    if (row && !isChoosable(*row)) row.reset();
    if (row == highlighted_) return;
    highlighted_ = row;
    setNeedsDisplay();
}

void MenuView::moveHighlight(int step) {
    const auto count = static_cast<long>(menu_->items().size());
    if (count == 0) return;
    // Without a highlight the search starts just outside the list, so the first step lands on row
    // 0 going down or on the last row going up.
    long row = highlighted_ ? static_cast<long>(*highlighted_) : (step > 0 ? -1 : count);
    // At most one full round: if no row is choosable, the highlight stays as it was.
    for (long tried = 0; tried < count; ++tried) {
        // The remainder keeps the sign of its left side in C++, hence the second addition: from
        // row 0 of 5 a step of -1 gives -1, then 4.
        row = ((row + step) % count + count) % count;
        if (isChoosable(static_cast<std::size_t>(row))) {
            highlight(static_cast<std::size_t>(row));
            scrollToShow(static_cast<std::size_t>(row));
            return;
        }
    }
}

bool MenuView::mouse(const MouseEvent& event) {
    const auto row = rowAt(event.location);
    const auto arrow = arrowAt(event.location);
    // Reports only changes of arrow, so moving about on one arrow calls `onArrow` once. The new
    // value is stored before the callback runs.
    auto pointAt = [&](std::optional<int> now) {
        if (now == arrow_) return;
        arrow_ = now;
        if (onArrow) onArrow(now);
    };
    switch (event.kind) {
        case MouseEvent::Kind::moved:
        case MouseEvent::Kind::dragged:
        case MouseEvent::Kind::entered:
            pointAt(arrow);
            // Over an arrow `row` is empty, so this also drops the highlight there.
            highlight(row);
            if (onHover) onHover(row && isChoosable(*row) ? row : std::nullopt);
            return true;
        case MouseEvent::Kind::down:
            // The arrow's sign is the direction, so a press scrolls one plain row towards it.
            if (arrow) scrollBy(*arrow * rowHeight);
            return true;
        case MouseEvent::Kind::up:
            // Where the press began does not matter, so dragging onto a row and releasing there
            // chooses it.
            if (row && isChoosable(*row) && onChoose) onChoose(*row);
            return true;
        case MouseEvent::Kind::exited:
            pointAt(std::nullopt);
            return true;
    }
    return false;
}

bool MenuView::scrollWheel(const MouseEvent& event) {
    if (maximumOffset() <= 0) return false;
    // A step up shows the rows above.
    scrollBy(-event.deltaY * rowHeight);
    return true;
}

void MenuView::draw(Canvas& canvas) {
    const Color background = theme_.color("windowBackgroundColor").value_or(Color::white());
    const Color label = theme_.color("labelColor").value_or(Color::black());
    const Color dimmed = theme_.color("secondaryLabelColor").value_or(Color::black(0.5));
    const Color separator = theme_.color("separatorColor").value_or(Color::black(0.1));
    const Color selected = theme_.accent().value_or(Color::systemBlue());
    const ViewRect all{0, 0, frame().width, frame().height};
    canvas.fillRoundedRect(all, cornerRadius, background);
    canvas.strokeRoundedRect(all, cornerRadius, 1, separator);
    const bool arrowAbove = offset_ > 0, arrowBelow = offset_ < maximumOffset();
    // The rows get only the space between the visible arrows. The clip cuts a partly covered row
    // at that edge, and rows wholly outside are skipped before any text is measured.
    const double rowsTop = arrowAbove ? scrollArrowHeight : 0;
    const double rowsBottom = frame().height - (arrowBelow ? scrollArrowHeight : 0);
    canvas.save();
    cairo_rectangle(canvas.cairo(), 0, rowsTop, all.width, std::max(0.0, rowsBottom - rowsTop));
    cairo_clip(canvas.cairo());
    for (std::size_t i = 0; i < menu_->items().size(); ++i) {
        const MenuItem& item = menu_->items()[i];
        const ViewRect row = rowRect(i);
        if (row.maxY() <= rowsTop || row.y >= rowsBottom) continue;
        if (item.isSeparator) {
            canvas.fillRect({inset, row.y + row.height / 2, row.width - 2 * inset, 1}, separator);
            continue;
        }
        if (item.isSectionHeader) {
            text_.draw(canvas, item.title, font(700), dimmed,
                       {inset + 4, row.y, row.width - 2 * inset, row.height});
            continue;
        }
        const bool lit = highlighted_ == i;
        if (lit)
            canvas.fillRoundedRect({inset, row.y, row.width - 2 * inset, row.height}, 4, selected);
        const Color ink = lit ? Color::white() : (menu_->isEnabled(item) ? label : dimmed);
        if (item.state == MenuItem::State::on) {
            text_.draw(canvas, "\u2713", font(), ink, {inset + 4, row.y, checkColumn, row.height});
        }
        double x = checkColumn;
        if (item.symbolName) {
            if (auto symbol = Symbols::find(*item.symbolName))
                symbol->draw(canvas, x, row.y + (row.height - 13) / 2, 13, 400, ink);
        }
        // The symbol column is added even without a symbol, which keeps the titles aligned.
        x += symbolColumn;
        const std::string key = keyEquivalentText(item);
        const double keyWidth = key.empty() ? 0 : text_.measure(key, font()).width;
        // In a row 200 wide, `right` is 172. A key 40 wide starts at 132, and the title, starting
        // at 42, gets 172 - 42 - 68 = 62.
        const double right = row.width - trailing - submenuColumn;
        text_.draw(canvas, item.title, font(), ink,
                   {x, row.y, std::max(0.0, right - x - (keyWidth > 0 ? keyWidth + keyGap : 0)),
                    row.height});
        // The extra unit of width keeps rounding from shortening a key drawn at its measured
        // width.
        if (keyWidth > 0)
            text_.draw(canvas, key, font(), lit ? ink : dimmed,
                       {right - keyWidth, row.y, keyWidth + 1, row.height});
        if (item.submenu)
            text_.draw(
                canvas, "\u25B8", font(), ink,
                {row.width - trailing - submenuColumn + 4, row.y, submenuColumn, row.height});
    }
    // The clip has to go first, as the arrows lie outside it.
    canvas.restore();
    // The arrows over the rows they hide.
    const double arrowWidth = text_.measure("\u25B2", font()).width;
    if (arrowAbove)
        text_.draw(canvas, "\u25B2", font(), label,
                   {(all.width - arrowWidth) / 2, 0, arrowWidth + 1, scrollArrowHeight});
    if (arrowBelow)
        text_.draw(canvas, "\u25BC", font(), label,
                   {(all.width - arrowWidth) / 2, rowsBottom, arrowWidth + 1, scrollArrowHeight});
}

// Used both for measuring and for painting, so the reserved column fits what is drawn.
std::string MenuView::keyEquivalentText(const MenuItem& item) {
    if (item.keyEquivalent.empty()) return {};
    return ShortcutLabels::chord(
        ShortcutLabels::modifiersFromEventFlags(item.keyEquivalentModifierMask),
        keyName(item.keyEquivalent));
}

}  // namespace orvane::ui
