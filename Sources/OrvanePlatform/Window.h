#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "InputEvent.h"
#include "PixelBuffer.h"
#include "Subscription.h"

namespace orvane::platform {

/// Window levels the overlays use; any integer is a level, higher in front.
namespace WindowLevel {
inline constexpr std::int32_t normal = 0;
inline constexpr std::int32_t floating = 3;
inline constexpr std::int32_t statusBar = 25;
inline constexpr std::int32_t popUpMenu = 101;
inline constexpr std::int32_t screenSaver = 1000;
}  // namespace WindowLevel

/// Collection behaviour bits the overlays set.
namespace WindowCollection {
inline constexpr std::uint32_t canJoinAllSpaces = 1 << 0;
inline constexpr std::uint32_t moveToActiveSpace = 1 << 1;
inline constexpr std::uint32_t transient = 1 << 3;
inline constexpr std::uint32_t stationary = 1 << 4;
inline constexpr std::uint32_t ignoresCycle = 1 << 6;
inline constexpr std::uint32_t fullScreenAuxiliary = 1 << 8;
}  // namespace WindowCollection

/// A window's picture without a compositing manager: laid over `backdrop` (0xRRGGBB),
/// opaque, and cut to the window's frame with the rounded corners given (a panel drawn over
/// its own background: it takes the mouse all over); without `cornerRadius`, cut to the
/// pixels that are not fully clear.
struct OpaqueLook {
    std::uint32_t backdrop = 0;
    std::optional<double> cornerRadius;
    bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;
};

/// What a window shows and how it takes input. The toolkit's view trees implement it; the
/// backend calls it on the main thread.
class WindowContent {
  public:
    virtual ~WindowContent() = default;
    /// Draws the whole window into `buffer` (cleared; its size is the frame times its scale).
    virtual void render(PixelBuffer& buffer) = 0;
    /// Brings `buffer`, which holds the picture of the last `render` or `renderChanges` at
    /// its size and scale, up to date and answers the rectangles it changed (empty:
    /// nothing), so the window presents only those. Content that cannot tell draws whole.
    virtual std::vector<PixelRect> renderChanges(PixelBuffer& buffer) {
        std::fill(buffer.bytes.begin(), buffer.bytes.end(), std::uint8_t{0});
        render(buffer);
        return {{0, 0, buffer.width, buffer.height}};
    }
    /// True when something changed since the last `render`.
    virtual bool needsDisplay() const = 0;
    /// An event for this window, located in the window's space (y up from its bottom-left).
    virtual bool handle(const InputEvent&) { return false; }
    /// The window showing this content hands it `request` (empty: none any more). Content
    /// that can tell when it comes to need display calls it then, on the main thread, as
    /// often as it likes: the window host redraws each window so asked once on its next
    /// main-loop turn. Content that cannot tell is drawn when its window calls `display`.
    virtual void setDisplayRequest(std::function<void()> request) { (void)request; }
    /// How the window shows without a compositing manager, where nothing blends it with
    /// what lies below.
    virtual OpaqueLook opaqueLook() const { return {}; }
};

enum class OrderPlace { above, below };

/// What a managed window tells the window manager. Unlike a panel, which no window manager
/// sees, a managed window is a top-level window the user can focus, move and close through
/// it; without a window manager the host stands in (focus, moves).
struct ManagedWindowStyle {
    std::string title;
    /// False: borderless (no title bar or frame drawn around it).
    bool titled = false;
    bool closable = true;
    bool resizable = false;
    /// The smallest content size the window manager may give it.
    double minWidth = 0, minHeight = 0;
    /// A left press that no view takes moves the window with the pointer until released
    /// (through the window manager where there is one).
    bool movableByBackground = false;
};

/// One of our own windows (a borderless, non-activating panel). Frames are y up, in the
/// screens' space. Main thread only.
class Window {
  public:
    virtual ~Window() = default;

    virtual WindowNumber number() const = 0;
    virtual std::int32_t level() const = 0;
    virtual void setLevel(std::int32_t level) = 0;
    virtual ScreenRect frame() const = 0;
    virtual void setFrame(const ScreenRect& frame) = 0;
    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;

    /// Shows the window in front of every window of its level.
    virtual void orderFront() = 0;
    /// Hides the window; it keeps its content and number.
    virtual void orderOut() = 0;
    /// Shows it directly above or below `relativeTo` (any window's number; 0: the front or
    /// back of its level).
    virtual void order(OrderPlace place, WindowNumber relativeTo) = 0;
    virtual bool isVisible() const = 0;

    virtual bool ignoresMouse() const = 0;
    virtual void setIgnoresMouse(bool ignores) = 0;
    /// Takes key events without activating the application.
    virtual void makeKey() = 0;
    virtual bool isKey() const = 0;
    virtual bool hasShadow() const = 0;
    virtual void setHasShadow(bool shadow) = 0;
    virtual std::uint32_t collectionBehavior() const = 0;
    virtual void setCollectionBehavior(std::uint32_t behavior) = 0;

    virtual std::shared_ptr<WindowContent> content() const = 0;
    virtual void setContent(std::shared_ptr<WindowContent> content) = 0;
    /// Presents the content now if it needs display. View content needs no such call: the
    /// host's display cycle presents it once per main-loop turn after it changed.
    virtual void display() = 0;
    /// Calls `presented` on the main thread once the display cycle has drawn the window
    /// again and its picture has reached the screen (the server has it). A window that is
    /// not shown calls it after the present that follows its showing.
    virtual void whenPresented(std::function<void()> presented) { presented(); }
    /// Removes the window for good; later calls do nothing.
    virtual void close() = 0;
    /// Called on the main thread when the window manager asks a managed window to close (its
    /// close button, a key of the window manager's); the window stays as it is otherwise.
    /// Panels are never asked.
    virtual void setCloseHandler(std::function<void()> close) { (void)close; }
};

/// What hit tests on other threads need of one of our windows.
struct OwnWindowState {
    WindowNumber number = 0;
    bool visible = false;
    bool ignoresMouse = false;
    double alpha = 1;
    /// Some part of it can be seen (it is not covered whole).
    bool partlyVisible = true;
    ScreenRect frame;
};

/// Makes our windows and lists them.
class WindowHost {
  public:
    virtual ~WindowHost() = default;
    /// A new hidden window at `frame` and `level`.
    virtual std::shared_ptr<Window> makeWindow(const ScreenRect& frame, std::int32_t level) = 0;
    /// A new hidden managed window: a top-level window in the window manager's world (focus
    /// through it, the style's title and decorations), at `level` among our windows. A host
    /// without a window manager's world makes a panel.
    virtual std::shared_ptr<Window> makeManagedWindow(const ScreenRect& frame, std::int32_t level,
                                                      const ManagedWindowStyle& style) {
        (void)style;
        return makeWindow(frame, level);
    }
    /// A new hidden window that only takes the mouse and shows nothing (divider handles,
    /// edge guards): its content handles events and sets cursors but is never drawn.
    virtual std::shared_ptr<Window> makeHandle(const ScreenRect& frame, std::int32_t level) {
        return makeWindow(frame, level);
    }
    /// Our visible windows, front to back.
    virtual std::vector<WindowNumber> ownWindows() = 0;
    /// Our open window of that number, none once it closed or where the host cannot hand
    /// its windows out. Main thread; the pointer is good for the current main-queue turn.
    virtual Window* ownWindow(WindowNumber number) {
        (void)number;
        return nullptr;
    }
    /// Every window of ours, front to back, with what the own-window list needs; empty
    /// where the host keeps no such list.
    virtual std::vector<OwnWindowState> ownWindowStates() { return {}; }
    /// Calls `changed` on the main queue after one of our windows moved, was resized,
    /// shown, hidden or closed, changed alpha or mouse transparency, or became or stopped
    /// being key or covered.
    virtual Subscription observeOwnWindows(std::function<void()> changed) {
        (void)changed;
        return {};
    }
};

}  // namespace orvane::platform
