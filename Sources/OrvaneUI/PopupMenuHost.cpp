/*
 * Keeps a stack of open menu levels, root first, and turns pointer, key and timer events into
 * pushes and pops on it. Opening a level fits a new view to the screen, hooks it to the host by
 * level index, puts it in a window and takes over the menu's change handler. Releasing a level
 * gives that handler back and hides the window at once, but closes it on a later turn of the main
 * queue, because the request often comes from inside the view being dropped. For the same reason a
 * redrawn level keeps its old view until then.
 */
#include "PopupMenuHost.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace orvane::ui {

namespace {

using platform::MenuItem;
namespace Flag = platform::ModifierFlag;

// The other modifier bits are masked off before comparing, so they neither keep an arrow key from
// counting as plain nor stop a key equivalent from matching.
constexpr std::uint64_t equivalentModifiers =
    Flag::control | Flag::option | Flag::shift | Flag::command;

// Folds only ASCII letters, byte by byte, so the bytes of longer UTF-8 characters pass through
// unchanged and the locale plays no part.
std::string lowercased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

PopupMenuHost::PopupMenuHost(platform::WindowHost& windows, platform::Runtime& runtime,
                             TextSystem& text, const Theme& theme,
                             platform::EventMonitors* monitors, platform::DisplayServer* displays)
    : windows_(windows),
      runtime_(runtime),
      text_(text),
      theme_(theme),
      monitors_(monitors),
      displays_(displays) {}

PopupMenuHost::~PopupMenuHost() {
    for (auto& level : levels_) {
        level.menu->onChange = std::move(level.previousOnChange);
        level.window->close();
    }
}

void PopupMenuHost::popUpContextMenu(std::shared_ptr<platform::Menu> menu, double x, double y) {
    popUp(std::move(menu), x, y, std::nullopt);
}

void PopupMenuHost::popUpMenu(std::shared_ptr<platform::Menu> menu,
                              const platform::ScreenRect& anchor) {
    // Looked up at the anchor's top-left corner, y being up. With no screen known the menu hangs
    // from the anchor's bottom edge, unfitted.
    const auto screen = screenAt(anchor.x, anchor.y + anchor.height);
    if (!screen) return popUpContextMenu(std::move(menu), anchor.x, anchor.y);
    popUp(std::move(menu), anchor.x, anchor.y, Bounds{anchor.y + anchor.height, *screen});
}

std::optional<platform::ScreenRect> PopupMenuHost::screenAt(double x, double y) const {
    if (!displays_) return std::nullopt;
    const auto screens = displays_->screens();
    // Each range leaves out one edge, so a point shared by two screens belongs to one: with
    // screens at y 0 to 900 and 900 to 1800, y 900 goes to the lower.
    for (const auto& screen : screens) {
        const platform::ScreenRect& f = screen.frame;
        // A menu's top may lie on the screen's top edge.
        if (x >= f.x && x < f.x + f.width && y > f.y && y <= f.y + f.height)
            return screen.visibleFrame;
    }
    if (screens.empty()) return std::nullopt;
    return screens.front().visibleFrame;
}

void PopupMenuHost::popUpMenu(std::shared_ptr<platform::Menu> menu,
                              const platform::ScreenRect& anchor,
                              const platform::ScreenRect& screen, std::optional<double> clickTime) {
    popUp(std::move(menu), anchor.x, anchor.y, Bounds{anchor.y + anchor.height, screen});
    // Set after `popUp`, which clears the time left by an earlier opening.
    openedByClickAt_ = clickTime;
}

void PopupMenuHost::popUp(std::shared_ptr<platform::Menu> menu, double x, double top,
                          std::optional<Bounds> bounds) {
    // Comes before the null check, so a null menu just closes what was open.
    close();
    openedByClickAt_.reset();
    if (!menu) return;
    open(std::move(menu), x, top, bounds);
    ++opening_;
    if (monitors_ && !outsideClicks_) {
        // A press in other applications' windows, or on our other panels (which still get
        // theirs), closes the menu, on the next turn: the monitor's own subscription ends
        // then, and a menu that the press opened anew stays.
        const auto mask = platform::maskOf(platform::InputEvent::Type::leftMouseDown) |
                          platform::maskOf(platform::InputEvent::Type::rightMouseDown) |
                          platform::maskOf(platform::InputEvent::Type::otherMouseDown);
        std::weak_ptr<bool> alive = alive_;
        // The opening's number is taken when the press is heard. If the press opens another menu
        // before the queue runs, 4 no longer equals 5 and the close does nothing.
        auto closeLater = [this, alive] {
            runtime_.mainQueue().async([this, alive, opening = opening_] {
                if (alive.lock() && opening == opening_) close();
            });
        };
        outsideClicks_ = monitors_->addGlobalMonitor(
            mask, [this, alive, closeLater](const platform::InputEvent& event) {
                if (!alive.lock()) return;
                // With a recorded click at 12.50, a press stamped 12.50 or earlier is passed over
                // and one at 12.51 closes the menu.
                if (!openedByClickAt_ || event.timestamp > *openedByClickAt_) closeLater();
            });
        outsidePanelClicks_ = monitors_->addLocalMonitor(
            mask, [this, alive, closeLater](const platform::InputEvent& event) {
                bool inMenu = false;
                if (alive.lock())
                    for (const auto& level : levels_)
                        inMenu |= level.window->number() == event.window;
                if (!inMenu) closeLater();
                return std::optional<platform::InputEvent>(event);
            });
    }
}

std::pair<std::shared_ptr<MenuView>, platform::ScreenRect> PopupMenuHost::fitted(
    const std::shared_ptr<platform::Menu>& menu, double x, double top,
    std::optional<Bounds> bounds) {
    auto view = std::make_shared<MenuView>(menu, text_, theme_);
    const double height = view->contentHeight(), width = view->frame().width;
    double shown = height;
    // Bounds given by the caller win over the screen that holds the corner; with neither, the view
    // keeps its full height and the place asked for.
    const auto screen = bounds ? std::optional(bounds->screen) : screenAt(x, top);
    if (screen) {
        const double screenTop = screen->y + screen->height;
        top = std::min(top, screenTop);
        const double below = top - screen->y;
        if (height > below) {
            // For a screen from 0 to 900 and a control from 100 to 130, `below` is 100 and `above`
            // 770. A menu 300 high then has its bottom at 130 and its top at 430; one 1000 high is
            // cut to 770.
            const double above = bounds ? screenTop - bounds->bottomAbove : 0;
            if (bounds && above > below) {
                // Above the control, where there is more room.
                shown = std::min(height, above);
                top = bounds->bottomAbove + shown;
            } else if (bounds) {
                // A top under the screen's bottom edge makes `below` negative, hence the floor at
                // zero.
                shown = std::max(0.0, below);
            } else {
                // Moved up until it fits; taller than the screen, it fills it and scrolls.
                shown = std::min(height, screen->height);
                // On a screen starting at 0, a menu 300 high asked for with its top at 200 gets a
                // top of 300, its bottom on the screen's edge.
                top = screen->y + shown;
            }
        }
        // The left limit is applied last, so a menu wider than the screen keeps its left edge in
        // view.
        x = std::max(screen->x, std::min(x, screen->x + screen->width - width));
    }
    // Must come before the frame is read below, so that the window gets the height the view has
    // settled on.
    view->setVisibleHeight(shown);
    return {view, {x, top - view->frame().height, width, view->frame().height}};
}

// The handlers hold the level's index rather than a pointer, since `levels_` moves its entries as
// it grows. An index can outlive its level, so the methods called here check it first.
void PopupMenuHost::connect(std::size_t level, MenuView& view) {
    std::weak_ptr<bool> alive = alive_;
    view.onHover = [this, alive, level](std::optional<std::size_t> row) {
        if (!alive.lock()) return;
        restOn(level, row);
        hover(level, row);
    };
    view.onChoose = [this, alive, level](std::size_t row) {
        if (alive.lock()) choose(level, row);
    };
    view.onArrow = [this, alive, level](std::optional<int> direction) {
        if (alive.lock()) scrollWhileOnArrow(level, direction);
    };
}

void PopupMenuHost::open(std::shared_ptr<platform::Menu> menu, double x, double top,
                         std::optional<Bounds> bounds) {
    // Runs before the view is made, so that the items it leaves are the ones measured, and before
    // this level's change hook goes in.
    menu->update();
    const std::size_t level = levels_.size();
    auto [view, frame] = fitted(menu, x, top, bounds);
    connect(level, *view);
    auto content = std::make_shared<ViewWindowContent>(view);
    std::weak_ptr<bool> alive = alive_;
    // Every level's window passes its keys to the same handler, which works on the deepest level
    // whichever window got them.
    content->setKeyHook(
        [this, alive](const KeyEvent& event) { return alive.lock() && handleKey(event); });
    auto window = windows_.makeWindow(frame, platform::WindowLevel::popUpMenu);
    window->setHasShadow(true);
    window->setContent(content);
    window->orderFront();
    window->makeKey();
    // A submenu filled later (the layouts, once read) is drawn again as it is now.
    std::function<void()> previous = std::move(menu->onChange);
    menu->onChange = [this, alive, shown = menu.get(), previous] {
        if (previous) previous();
        if (alive.lock()) menuChanged(shown);
    };
    levels_.push_back({std::move(menu), std::move(view), std::move(content), std::move(window),
                       bounds, std::move(previous)});
}

void PopupMenuHost::menuChanged(const platform::Menu* menu) {
    std::size_t level = 0;
    while (level < levels_.size() && levels_[level].menu.get() != menu) ++level;
    if (level == levels_.size()) return;
    // The rows that opened the submenus may be gone or moved, so those levels close first.
    closeLevelsAbove(level);
    // Row numbers may now mean other items, so a tool tip shown or awaited on this level is
    // dropped.
    if (restingOn_ && restingOn_->first == level) restOn(level, std::nullopt);
    Level& shown = levels_[level];
    const platform::ScreenRect before = shown.window->frame();
    const auto highlighted = shown.view->highlighted();
    // The old top edge is passed on, so with room below the level grows downward: a frame at y
    // 300, 200 high, has its top at 500, and a new height of 260 puts it at y 240.
    auto [view, frame] = fitted(shown.menu, before.x, before.y + before.height, shown.bounds);
    connect(level, *view);
    if (highlighted) view->highlight(*highlighted);
    auto content = std::make_shared<ViewWindowContent>(view);
    std::weak_ptr<bool> alive = alive_;
    content->setKeyHook(
        [this, alive](const KeyEvent& event) { return alive.lock() && handleKey(event); });
    shown.window->setFrame(frame);
    shown.window->setContent(content);
    // The old view may be inside its own handler: it goes on the next turn.
    runtime_.mainQueue().async([old = std::move(shown.view), oldContent = shown.content] {});
    shown.view = std::move(view);
    shown.content = std::move(content);
}

void PopupMenuHost::scrollWhileOnArrow(std::size_t level, std::optional<int> direction) {
    arrowTimer_.reset();
    if (!direction || level >= levels_.size()) return;
    std::weak_ptr<bool> alive = alive_;
    auto step = [this, alive, level, by = *direction * MenuView::rowHeight] {
        if (!alive.lock() || level >= levels_.size()) return;
        // The rows slide away from an open submenu, which would be left beside the wrong one.
        closeLevelsAbove(level);
        // On the first, direct call there is no timer yet to stop; a later tick ends the repeats
        // instead.
        if (!levels_[level].view->scrollBy(by)) arrowTimer_.reset();
    };
    step();
    arrowTimer_ = runtime_.repeatingTimer(runtime_.mainQueue(), arrowScrollInterval,
                                          arrowScrollInterval, step);
}

void PopupMenuHost::close() {
    restOn(0, std::nullopt);
    arrowTimer_.reset();
    outsideClicks_.reset();
    outsidePanelClicks_.reset();
    // Both calls check their index against the stack, so closing with nothing open is harmless, as
    // `popUp` needs.
    closeLevelsAbove(0);
    release(0);
}

// `level` itself stays and takes the keyboard back, so the deepest open level is the key one.
void PopupMenuHost::closeLevelsAbove(std::size_t level) {
    release(level + 1);
    if (level < levels_.size()) levels_[level].window->makeKey();
}

void PopupMenuHost::release(std::size_t from) {
    if (from >= levels_.size()) return;
    // The levels' views may be inside their own event handlers: they are hidden now and let
    // go on the next turn.
    auto closing = std::make_shared<std::vector<Level>>(
        std::make_move_iterator(levels_.begin() + static_cast<long>(from)),
        std::make_move_iterator(levels_.end()));
    levels_.erase(levels_.begin() + static_cast<long>(from), levels_.end());
    for (auto& level : *closing) {
        // Given back now, not on the next turn: the same menu may be opened again before then, and
        // `open` would save this level's hook as the earlier handler.
        level.menu->onChange = std::move(level.previousOnChange);
        level.window->orderOut();
    }
    runtime_.mainQueue().async([closing] {
        // Captures no host, so the windows still close if the host is gone by then.
        for (auto& level : *closing) level.window->close();
    });
}

void PopupMenuHost::openSubmenu(std::size_t level, std::size_t row) {
    const MenuItem& item = levels_[level].menu->items()[row];
    if (!item.submenu) return;
    closeLevelsAbove(level);
    // Not to be used after `open`, whose `push_back` may move the levels.
    const Level& parent = levels_[level];
    const platform::ScreenRect frame = parent.window->frame();
    const ViewRect rowRect = parent.view->rowRect(row);
    // Beside the parent, its first row level with the parent's row; on the parent's left
    // when there is no room on its right.
    const double top = frame.y + frame.height - rowRect.y + MenuView::inset;
    // The panels overlap by 2. A parent from 600 to 800 puts its submenu at 798; on a screen
    // ending at 900 one 150 wide would reach 948, so it goes to 602 - 150 = 452.
    double x = frame.x + frame.width - 2;
    if (const auto screen = screenAt(frame.x, frame.y + frame.height)) {
        const double width = std::make_shared<MenuView>(item.submenu, text_, theme_)->frame().width;
        if (x + width > screen->x + screen->width) x = std::max(screen->x, frame.x + 2 - width);
    }
    open(item.submenu, x, top);
}

void PopupMenuHost::hover(std::size_t level, std::optional<std::size_t> row) {
    if (level >= levels_.size()) return;
    // Leaving the rows closes nothing, so the pointer can cross to the submenu's panel.
    if (!row) return;
    const MenuItem& item = levels_[level].menu->items()[*row];
    if (item.submenu) {
        // Compared by menu identity, so moving within the parent row does not rebuild the open
        // submenu.
        const bool shown = levels_.size() > level + 1 && levels_[level + 1].menu == item.submenu;
        if (!shown) openSubmenu(level, *row);
    } else {
        closeLevelsAbove(level);
    }
}

void PopupMenuHost::restOn(std::size_t level, std::optional<std::size_t> row) {
    std::optional<std::pair<std::size_t, std::size_t>> at;
    if (row) at = std::pair{level, *row};
    if (at == restingOn_) return;
    restingOn_ = at;
    hideToolTip();
    if (tipWait_) tipWait_->cancel();
    tipWait_.reset();
    if (!at || level >= levels_.size() || levels_[level].menu->items()[*row].toolTip.empty())
        return;
    std::weak_ptr<bool> alive = alive_;
    tipWait_ = runtime_.mainQueue().asyncAfter(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::duration<double>(toolTipDelay)),
                                               [this, alive, at] {
                                                   // Checked again, so that a wait overtaken by a move
                                                   // to another row shows nothing.
                                                   if (alive.lock() && restingOn_ == at)
                                                       showToolTip(at->first, at->second);
                                               });
}

void PopupMenuHost::showToolTip(std::size_t level, std::size_t row) {
    if (level >= levels_.size() || row >= levels_[level].menu->items().size()) return;
    const Level& shown = levels_[level];
    auto view = std::make_shared<ToolTipView>(shown.menu->items()[row].toolTip, text_, theme_);
    const platform::ScreenRect frame = shown.window->frame();
    // With the window's top at 700 and a row 40 down and 22 high, the tip's top comes to 700 - 62
    // - 2 = 636.
    const ViewRect rowRect = shown.view->rowRect(row);
    const ViewRect size = view->frame();
    // Just below the row, a little in from its left edge (y up: the row's bottom edge).
    const double top = frame.y + frame.height - (rowRect.y + rowRect.height) - 2;
    auto content = std::make_shared<ViewWindowContent>(view);
    auto window =
        windows_.makeWindow({frame.x + rowRect.x + 16, top - size.height, size.width, size.height},
                            platform::WindowLevel::popUpMenu);
    // Lets the pointer reach the rows that the tip covers.
    window->setIgnoresMouse(true);
    window->setContent(content);
    window->orderFront();
    tip_ = Tip{std::move(view), std::move(content), std::move(window)};
}

void PopupMenuHost::hideToolTip() {
    if (!tip_) return;
    auto window = std::move(tip_->window);
    auto content = std::move(tip_->content);
    auto view = std::move(tip_->view);
    tip_.reset();
    window->orderOut();
    runtime_.mainQueue().async([window, content, view] { window->close(); });
}

void PopupMenuHost::choose(std::size_t level, std::size_t row) {
    if (level >= levels_.size()) return;
    const platform::Menu& menu = *levels_[level].menu;
    const MenuItem& item = menu.items()[row];
    if (item.submenu) {
        openSubmenu(level, row);
        levels_.back().view->moveHighlight(1);
        return;
    }
    // A disabled item, or one without an action, leaves the menu open.
    if (!menu.isEnabled(item) || !item.action) return;
    // Copied because `item` refers into a level that `close` takes down before the action runs.
    MenuItem chosen = item;
    close();
    runtime_.mainQueue().async([chosen = std::move(chosen)] { chosen.action(chosen); });
}

bool PopupMenuHost::handleKey(const KeyEvent& event) {
    if (levels_.empty()) return false;
    if (!event.down) return true;
    const std::size_t deepest = levels_.size() - 1;
    MenuView& view = *levels_[deepest].view;
    const bool plain = (event.modifiers & equivalentModifiers) == 0;
    if (plain) {
        switch (event.keyCode) {
            case KeyCode::down:
                view.moveHighlight(1);
                return true;
            case KeyCode::up:
                view.moveHighlight(-1);
                return true;
            case KeyCode::right:
                if (auto row = view.highlighted();
                    row && levels_[deepest].menu->items()[*row].submenu) {
                    openSubmenu(deepest, *row);
                    levels_.back().view->moveHighlight(1);
                }
                return true;
            case KeyCode::left:
                // Drops just the deepest level: with levels 0 to 2 open, `closeLevelsAbove(1)`
                // removes level 2. At the root, Left does nothing.
                if (deepest > 0) closeLevelsAbove(deepest - 1);
                return true;
            case KeyCode::returnKey:
            case KeyCode::keypadEnter:
            case KeyCode::space:
                if (auto row = view.highlighted()) choose(deepest, *row);
                return true;
            case KeyCode::escape:
                close();
                return true;
            default:
                break;
        }
    }
    chooseKeyEquivalent(event);
    // The keyboard belongs to the menu while it is open.
    return true;
}

bool PopupMenuHost::chooseKeyEquivalent(const KeyEvent& event) {
    if (event.characters.empty()) return false;
    const std::string typed = lowercased(event.characters);
    const std::uint64_t held = event.modifiers & equivalentModifiers;
    // Goes from the deepest level to the root, so a submenu's item wins over a parent's with the
    // same equivalent.
    for (std::size_t level = levels_.size(); level-- > 0;) {
        const auto& items = levels_[level].menu->items();
        for (std::size_t row = 0; row < items.size(); ++row) {
            const MenuItem& item = items[row];
            if (item.keyEquivalent.empty() || item.submenu) continue;
            if (lowercased(item.keyEquivalent) != typed) continue;
            // The four modifiers must match exactly: Shift-Command-S does not choose an item set
            // to Command-S.
            if ((item.keyEquivalentModifierMask & equivalentModifiers) != held) continue;
            if (!levels_[level].menu->isEnabled(item)) continue;
            choose(level, row);
            // Returns at once, since `choose` may have closed the levels that `items` refers into.
            return true;
        }
    }
    return false;
}

// The pointers are borrowed: a view is let go soon after its level closes or is redrawn.
std::vector<MenuView*> PopupMenuHost::views() const {
    std::vector<MenuView*> views;
    for (const auto& level : levels_) views.push_back(level.view.get());
    return views;
}

std::vector<std::shared_ptr<platform::Window>> PopupMenuHost::windows() const {
    std::vector<std::shared_ptr<platform::Window>> windows;
    for (const auto& level : levels_) windows.push_back(level.window);
    return windows;
}

}  // namespace orvane::ui
