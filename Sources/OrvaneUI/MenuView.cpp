#include "MenuView.h"

#include <algorithm>
#include <cmath>

#include "Input/ShortcutLabels.h"
#include "Symbols.h"

namespace orvane::ui {

namespace {

using platform::MenuItem;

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
    double titles = 0, keys = 0, height = 2 * inset;
    for (const auto& item : menu_->items()) {
        height += heightOf(item);
        if (item.isSeparator) continue;
        titles = std::max(titles, text_.measure(item.title, font()).width);
        keys = std::max(keys, text_.measure(keyEquivalentText(item), font()).width);
    }
    const double width = checkColumn + symbolColumn + titles + (keys > 0 ? keyGap + keys : 0) +
                         submenuColumn + trailing;
    setFrame({0, 0, std::ceil(std::max(width, minimumWidth)), height});
}

double MenuView::heightOf(const MenuItem& item) const {
    if (item.isSeparator) return separatorHeight;
    return item.isSectionHeader ? headerHeight : rowHeight;
}

double MenuView::rowTop(std::size_t row) const {
    double y = inset;
    for (std::size_t i = 0; i < row; ++i) y += heightOf(menu_->items()[i]);
    return y;
}

ViewRect MenuView::rowRect(std::size_t row) const {
    return {0, rowTop(row), frame().width, heightOf(menu_->items()[row])};
}

std::optional<std::size_t> MenuView::rowAt(ViewPoint p) const {
    if (p.x < 0 || p.x >= frame().width) return std::nullopt;
    double y = inset;
    for (std::size_t i = 0; i < menu_->items().size(); ++i) {
        const double h = heightOf(menu_->items()[i]);
        if (p.y >= y && p.y < y + h) return i;
        y += h;
    }
    return std::nullopt;
}

bool MenuView::isChoosable(std::size_t row) const {
    return row < menu_->items().size() && menu_->isEnabled(menu_->items()[row]);
}

void MenuView::highlight(std::optional<std::size_t> row) {
    if (row && !isChoosable(*row)) row.reset();
    if (row == highlighted_) return;
    highlighted_ = row;
    setNeedsDisplay();
}

void MenuView::moveHighlight(int step) {
    const auto count = static_cast<long>(menu_->items().size());
    if (count == 0) return;
    long row = highlighted_ ? static_cast<long>(*highlighted_) : (step > 0 ? -1 : count);
    for (long tried = 0; tried < count; ++tried) {
        row = ((row + step) % count + count) % count;
        if (isChoosable(static_cast<std::size_t>(row))) {
            highlight(static_cast<std::size_t>(row));
            return;
        }
    }
}

bool MenuView::mouse(const MouseEvent& event) {
    const auto row = rowAt(event.location);
    switch (event.kind) {
        case MouseEvent::Kind::moved:
        case MouseEvent::Kind::dragged:
        case MouseEvent::Kind::entered:
            highlight(row);
            if (onHover) onHover(row && isChoosable(*row) ? row : std::nullopt);
            return true;
        case MouseEvent::Kind::down:
            return true;
        case MouseEvent::Kind::up:
            if (row && isChoosable(*row) && onChoose) onChoose(*row);
            return true;
        case MouseEvent::Kind::exited:
            return true;
    }
    return false;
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
    for (std::size_t i = 0; i < menu_->items().size(); ++i) {
        const MenuItem& item = menu_->items()[i];
        const ViewRect row = rowRect(i);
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
        x += symbolColumn;
        const std::string key = keyEquivalentText(item);
        const double keyWidth = key.empty() ? 0 : text_.measure(key, font()).width;
        const double right = row.width - trailing - submenuColumn;
        text_.draw(canvas, item.title, font(), ink,
                   {x, row.y, std::max(0.0, right - x - (keyWidth > 0 ? keyWidth + keyGap : 0)),
                    row.height});
        if (keyWidth > 0)
            text_.draw(canvas, key, font(), lit ? ink : dimmed,
                       {right - keyWidth, row.y, keyWidth + 1, row.height});
        if (item.submenu)
            text_.draw(
                canvas, "\u25B8", font(), ink,
                {row.width - trailing - submenuColumn + 4, row.y, submenuColumn, row.height});
    }
}

std::string MenuView::keyEquivalentText(const MenuItem& item) {
    if (item.keyEquivalent.empty()) return {};
    return ShortcutLabels::chord(
        ShortcutLabels::modifiersFromEventFlags(item.keyEquivalentModifierMask),
        keyName(item.keyEquivalent));
}

}  // namespace orvane::ui
