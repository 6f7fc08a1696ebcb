#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "DisplayServer.h"
#include "EventMonitors.h"
#include "KeyEvent.h"
#include "MenuHost.h"
#include "MenuView.h"
#include "Runtime.h"
#include "ToolTipView.h"
#include "ViewWindowContent.h"
#include "Window.h"

namespace orvane::ui {

/// Menus drawn by the toolkit in our own panels at the pop-up menu level: one panel per
/// open level, the deepest one key (the keyboard is ours while a menu is open). The menu's
/// `needsUpdate` runs at each opening (a submenu's when it opens). The pointer highlights
/// rows and opens submenus on hover; Up and Down move the highlight, Right opens a
/// submenu, Left closes one, Return chooses, Escape closes, and a typed key equivalent
/// chooses its item. A click outside every panel closes the menu. A chosen item's action
/// runs on the next turn of the main queue, after the menu has closed. Each level is placed
/// inside the visible frame of the screen it opens on, and one longer than that screen
/// scrolls; a level whose menu reports a change (`Menu::changed`) is drawn again from it.
/// The window host, runtime, text system, theme, monitors and displays must outlive it.
/// Main thread only.
class PopupMenuHost final : public MenuHost {
  public:
    /// How long the pointer rests on a row before its tool tip shows (seconds).
    static constexpr double toolTipDelay = 1.0;

    /// How often a level scrolls by a row while the pointer rests on one of its arrows.
    static constexpr double arrowScrollInterval = 0.05;

    /// Without `displays` the levels are not fitted to a screen.
    PopupMenuHost(platform::WindowHost& windows, platform::Runtime& runtime, TextSystem& text,
                  const Theme& theme, platform::EventMonitors* monitors,
                  platform::DisplayServer* displays = nullptr);
    ~PopupMenuHost() override;
    PopupMenuHost(const PopupMenuHost&) = delete;
    PopupMenuHost& operator=(const PopupMenuHost&) = delete;

    /// Opens `menu` with its top-left corner at `x`, `y` (screen space, y up), closing any
    /// menu that was open.
    void popUpContextMenu(std::shared_ptr<platform::Menu> menu, double x, double y) override;
    /// Opens `menu` below `anchor`, or above it when there is more room there on the screen
    /// that holds it.
    void popUpMenu(std::shared_ptr<platform::Menu> menu, const platform::ScreenRect& anchor);
    /// Opens `menu` below `anchor` (screen space, y up), left edges aligned, or above it
    /// when it would reach below `screen` (a panel at the bottom), moved sideways to stay
    /// inside `screen` (a tray at its right end). Presses stamped at or before `clickTime`
    /// (the click that opened it, on the input events' clock, heard late) leave it open.
    void popUpMenu(std::shared_ptr<platform::Menu> menu, const platform::ScreenRect& anchor,
                   const platform::ScreenRect& screen,
                   std::optional<double> clickTime = std::nullopt);
    bool isOpen() const { return !levels_.empty(); }
    /// Closes every level; no action runs.
    void close();
    /// A key while the menu is open, as its panels get it; true when the menu took it.
    bool handleKey(const KeyEvent& event);
    /// The tool tip shown for the row the pointer rests on; null when none shows.
    const ToolTipView* toolTip() const { return tip_ ? tip_->view.get() : nullptr; }
    /// The open levels' views and panels, the root first.
    std::vector<MenuView*> views() const;
    std::vector<std::shared_ptr<platform::Window>> windows() const;

  private:
    /// Where a level may go: inside `screen`, and when there is no room below its top,
    /// with its bottom on `bottomAbove`.
    struct Bounds {
        double bottomAbove;
        platform::ScreenRect screen;
    };
    struct Level {
        std::shared_ptr<platform::Menu> menu;
        std::shared_ptr<MenuView> view;
        std::shared_ptr<ViewWindowContent> content;
        std::shared_ptr<platform::Window> window;
        /// Where the level was asked to fit, kept for its redrawing.
        std::optional<Bounds> bounds;
        /// What heard the menu's changes before this level did; given back when it closes.
        std::function<void()> previousOnChange;
    };
    void popUp(std::shared_ptr<platform::Menu> menu, double x, double top,
               std::optional<Bounds> bounds);
    /// Opens a level with its top-left corner at `x`, `top`, moved to fit `bounds` (or the
    /// screen that holds that corner).
    void open(std::shared_ptr<platform::Menu> menu, double x, double top,
              std::optional<Bounds> bounds = std::nullopt);
    /// The view of a level and its frame on the screen, fitted as `open` fits it.
    std::pair<std::shared_ptr<MenuView>, platform::ScreenRect> fitted(
        const std::shared_ptr<platform::Menu>& menu, double x, double top,
        std::optional<Bounds> bounds);
    /// The visible frame of the screen holding the point, else the main screen's; none
    /// without displays.
    std::optional<platform::ScreenRect> screenAt(double x, double y) const;
    /// Hooks a level's view to the host.
    void connect(std::size_t level, MenuView& view);
    /// The level's menu changed: its view is made again from it, in place.
    void menuChanged(const platform::Menu* menu);
    /// Scrolls the level while the pointer rests on one of its arrows (none: stops).
    void scrollWhileOnArrow(std::size_t level, std::optional<int> direction);
    void openSubmenu(std::size_t level, std::size_t row);
    void closeLevelsAbove(std::size_t level);
    /// Takes the levels from `from` up off the screen.
    void release(std::size_t from);
    void hover(std::size_t level, std::optional<std::size_t> row);
    /// Starts the wait for the tool tip of the row the pointer is on (none: no row), or
    /// keeps it while the pointer stays on the same row.
    void restOn(std::size_t level, std::optional<std::size_t> row);
    void showToolTip(std::size_t level, std::size_t row);
    void hideToolTip();
    void choose(std::size_t level, std::size_t row);
    /// The item whose key equivalent the event types, searched through every open level.
    bool chooseKeyEquivalent(const KeyEvent& event);

    platform::WindowHost& windows_;
    platform::Runtime& runtime_;
    TextSystem& text_;
    const Theme& theme_;
    platform::EventMonitors* monitors_;
    platform::DisplayServer* displays_;
    std::vector<Level> levels_;
    std::optional<platform::Subscription> arrowTimer_;
    struct Tip {
        std::shared_ptr<ToolTipView> view;
        std::shared_ptr<ViewWindowContent> content;
        std::shared_ptr<platform::Window> window;
    };
    std::optional<Tip> tip_;
    /// The row the pointer rests on, and the wait for its tool tip.
    std::optional<std::pair<std::size_t, std::size_t>> restingOn_;
    std::shared_ptr<WorkItem> tipWait_;
    std::optional<platform::Subscription> outsideClicks_;
    std::optional<platform::Subscription> outsidePanelClicks_;
    /// Counts openings, so that a close asked for one opening spares the next.
    std::uint64_t opening_ = 0;
    /// Presses up to this time (input events' clock) came before the opening.
    std::optional<double> openedByClickAt_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane::ui
