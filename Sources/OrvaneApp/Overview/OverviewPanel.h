#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Concurrency/Scheduler.h"
#include "KeyEvent.h"
#include "Overview/OverviewNavigation.h"
#include "ViewWindowContent.h"
#include "Window.h"

namespace orvane {

class OverviewTileView;

/// One display's Overview window: a borderless panel of ours at the pop-up menu level over
/// the whole display, on every space, without shadow, that takes the keyboard without
/// activating the program. Its key table runs for the keys the first responder and its
/// superviews passed on: Return and keypad Enter activate the selection, Space and Escape
/// close, the arrows move the selection; with Shift, Control, Option or Command held a key
/// goes its normal way. Any pointer move or click, and losing the keyboard, drops the
/// keyboard selection. The controller keeps one per display between openings and installs
/// a fresh content at every populate. Main thread only.
class OverviewPanel {
  public:
    static constexpr std::uint32_t collection = 257;
    /// Shift, Control, Option and Command.
    static constexpr std::uint32_t passingModifiers = 0x1E0000;

    using Navigate = std::function<void(std::optional<OverviewNavigation::Direction>)>;

    /// Made with an empty frame, hidden. A replaced content goes on a later turn of `main`
    /// (its events may still be running); `main` outlives the panel.
    OverviewPanel(platform::WindowHost& host, Scheduler& main, std::function<void()> onDismiss);
    ~OverviewPanel();
    OverviewPanel(const OverviewPanel&) = delete;
    OverviewPanel& operator=(const OverviewPanel&) = delete;

    std::function<void()> onDismiss;
    Navigate onNavigate;
    /// A key with Shift, Control, Option or Command held, before it goes its normal way; true:
    /// it was a shortcut and is taken. The panel's keyboard grab keeps such keys from the
    /// global shortcuts' own grabs.
    std::function<bool(const ui::KeyEvent&)> onShortcut;

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    /// The installed content; null once released.
    ui::ViewWindowContent* content() const { return content_.get(); }
    /// Installs `root` as the content (none: no content) and records the window on it. The
    /// last content's picture is kept for the next one to draw into.
    void setRoot(std::shared_ptr<ui::View> root);
    /// Lets go of the picture kept while there is no content (memory pressure).
    void releasePicture();

    /// The first responder when it is a tile.
    OverviewTileView* focusedTile() const;
    /// Clears the mark of a keyboard-focused first responder tile.
    void dropKeyboardSelection();
    bool makeFirstResponder(ui::View* view);

    /// The key table; true when the key was the Overview's.
    bool key(const ui::KeyEvent& event);
    /// Before the views see an event.
    void watch(const platform::InputEvent& event);

  private:
    Scheduler& main_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<ui::ViewWindowContent> content_;
    ui::Bitmap picture_;
};

}  // namespace orvane
