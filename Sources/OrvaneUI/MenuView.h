#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Menu.h"
#include "TextSystem.h"
#include "Theme.h"
#include "View.h"

namespace orvane::ui {

/// One level of a drawn menu: a row per item of a menu model (check mark column, symbol,
/// title, key equivalent at the right edge), disabled rows dimmed, separators and section
/// headers, and one highlighted row that the pointer or the arrow keys move. Shorter than its
/// rows (`setVisibleHeight`), it scrolls: with the wheel, with the arrow keys' highlight, and
/// with an arrow at each end that has rows beyond it. The model must not change while the
/// view shows it. Main thread only.
class MenuView final : public View {
  public:
    static constexpr double rowHeight = 22, separatorHeight = 9, headerHeight = 20, inset = 5,
                            checkColumn = 22, symbolColumn = 20, keyGap = 28, trailing = 14,
                            submenuColumn = 14, minimumWidth = 160, cornerRadius = 6,
                            scrollArrowHeight = 18;
    static constexpr double fontSize = 13;

    MenuView(std::shared_ptr<const platform::Menu> menu, TextSystem& text, const Theme& theme);

    const platform::Menu& menu() const { return *menu_; }
    /// The row at a point of this view, separators and headers included; none under an
    /// arrow.
    std::optional<std::size_t> rowAt(ViewPoint p) const;
    /// A row's rectangle in this view (flipped: y down from the top), as scrolled.
    ViewRect rowRect(std::size_t row) const;

    /// The height of all the rows.
    double contentHeight() const { return contentHeight_; }
    /// Shows at most `height` of the rows (never more than they need).
    void setVisibleHeight(double height);
    /// How far the rows are scrolled up (0 at the top).
    double scrollOffset() const { return offset_; }
    /// Scrolls by `delta` points (positive: towards the end), held to the rows; false when
    /// it could not move.
    bool scrollBy(double delta);
    /// The arrow at a point: -1 the top one, 1 the bottom one; none where no arrow shows.
    std::optional<int> arrowAt(ViewPoint p) const;
    bool isChoosable(std::size_t row) const;

    std::optional<std::size_t> highlighted() const { return highlighted_; }
    void highlight(std::optional<std::size_t> row);
    /// Moves the highlight to the next choosable row down (`step` 1) or up (-1), wrapping.
    void moveHighlight(int step);

    /// The pointer rests on a row (or has left every row: none).
    std::function<void(std::optional<std::size_t>)> onHover;
    /// The user released the button over a choosable row.
    std::function<void(std::size_t)> onChoose;
    /// The pointer came onto an arrow (its direction) or left it (none).
    std::function<void(std::optional<int>)> onArrow;

    bool mouse(const MouseEvent& event) override;
    bool scrollWheel(const MouseEvent& event) override;
    void draw(Canvas& canvas) override;

    /// The key equivalent as the row shows it: the chord's display form with the key in upper
    /// case ("Alt+1", "Ctrl+Alt+T", "Super+,"); empty without a key.
    static std::string keyEquivalentText(const platform::MenuItem& item);

  private:
    /// The row's top among all the rows, unscrolled.
    double rowTop(std::size_t row) const;
    double maximumOffset() const { return std::max(0.0, contentHeight_ - frame().height); }
    /// Scrolls just enough for the row to show between the arrows.
    void scrollToShow(std::size_t row);
    double heightOf(const platform::MenuItem& item) const;
    Font font(int weight = 400) const { return Font{"DejaVu Sans", fontSize, weight}; }

    std::shared_ptr<const platform::Menu> menu_;
    TextSystem& text_;
    const Theme& theme_;
    std::optional<std::size_t> highlighted_;
    double contentHeight_ = 0;
    double offset_ = 0;
    std::optional<int> arrow_;
};

}  // namespace orvane::ui
