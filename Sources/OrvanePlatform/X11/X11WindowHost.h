#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Cursors.h"
#include "EventMonitors.h"
#include "OpaqueWindows.h"
#include "Pointer.h"
#include "Runtime.h"
#include "Window.h"
#include "X11/X11Desktop.h"
#include "X11/X11Keyboard.h"

struct xcb_cursor_context_t;
typedef struct _cairo_device cairo_device_t;

namespace orvane::platform {

class X11Window;

/// Our own windows on an X server, with the event monitors, pointer and cursors that go
/// with them. Windows are override-redirect children of the root: 32-bit ARGB ones drawn
/// through cairo-xcb, opaque ones at the root's depth, and input-only ones for invisible
/// handles. It shares the desktop's
/// connection and event thread (through an event sink), so the desktop must outlive it.
///
/// Stacking: our visible windows keep an order among themselves, by level and then by
/// the order calls; those above the normal level stay above every client window, restacked
/// from the event thread as soon as a client is raised or mapped over them. Windows at the
/// normal level or below are placed where the order calls put them and left there.
///
/// Translucency needs a compositing manager (an owner of `_NET_WM_CM_S0`, watched through
/// XFixes); without one, windows are drawn opaque (their picture over black) with the
/// transparent parts cut away by a bounding shape.
///
/// Monitors: local ones hear the events X delivers to our windows; global ones hear
/// XInput2 raw events of the whole server, except those that go to our own windows. Both
/// run on the main queue. Everything but the event sink is main-thread only.
class X11WindowHost final : public WindowHost,
                            public EventMonitors,
                            public Pointer,
                            public Cursors,
                            public OpaqueWindows,
                            public std::enable_shared_from_this<X11WindowHost> {
  public:
    static std::shared_ptr<X11WindowHost> create(X11Desktop& desktop, Runtime& runtime);
    ~X11WindowHost() override;
    X11WindowHost(const X11WindowHost&) = delete;
    X11WindowHost& operator=(const X11WindowHost&) = delete;

    // WindowHost
    std::shared_ptr<Window> makeWindow(const ScreenRect& frame, std::int32_t level) override;
    std::shared_ptr<Window> makeHandle(const ScreenRect& frame, std::int32_t level) override;
    /// A top-level client window (not override-redirect) that the window manager frames and
    /// focuses: its title, class, `WM_DELETE_WINDOW`, type and, for a borderless style, Motif
    /// hints without decorations; above normal windows through `_NET_WM_STATE_ABOVE` when
    /// its level is above normal. Without a window manager it stands where it is put and
    /// takes the focus itself.
    std::shared_ptr<Window> makeManagedWindow(const ScreenRect& frame, std::int32_t level,
                                              const ManagedWindowStyle& style) override;
    std::vector<WindowNumber> ownWindows() override;
    Window* ownWindow(WindowNumber number) override;

    // EventMonitors
    std::optional<Subscription> addGlobalMonitor(EventMask mask, GlobalHandler handler) override;
    std::optional<Subscription> addLocalMonitor(EventMask mask, LocalHandler handler) override;

    // Pointer
    ScreenPoint location() override;
    std::uint32_t pressedButtons() override;
    std::uint32_t modifierFlags() override;

    // Cursors: the shape shows over our windows (X gives an outside client no other say).
    void set(const std::string& name) override;
    void push(const std::string& name) override;
    void pop() override;
    std::string current() const override;

    // OpaqueWindows: at the root's depth and visual, so the server shows its pictures without
    // redirecting and blending them; its background is none, so mapping it leaves what the
    // screen showed there until its first picture, which follows the map at once.
    std::shared_ptr<Window> makeOpaqueWindow(const ScreenRect& frame, std::int32_t level) override;

    /// Whether a compositing manager runs, as last heard.
    bool isCompositing() const { return compositing_.load(); }
    /// Whether the server has XInput 2.2 (without it there are no global monitors).
    bool hasRawInput() const { return xinputOpcode_ != 0; }
    X11Desktop& desktop() { return desktop_; }
    /// A rectangle of root coordinates (y down from the root's top-left) in screen space.
    ScreenRect screenRectOfRoot(std::int32_t x, std::int32_t y, std::uint32_t width,
                                std::uint32_t height);

    /// Windows the display cycle has redrawn since the start.
    std::uint64_t cycleRedraws() const { return cycleRedraws_; }
    /// Runs the display cycle's pending turn now (what the main loop does next anyway).
    void runDisplayCycle();

    /// Theme names tried in turn for a cursor name, ending in a core cursor-font name.
    static std::vector<std::string> cursorNames(const std::string& name);

    /// How often the keyboard layout was read for key text (once, then after each change).
    int keymapReads() const { return keyboard_.keymapReads(); }

  private:
    friend class X11Window;
    X11WindowHost(X11Desktop& desktop, Runtime& runtime);
    void start();
    std::shared_ptr<Window> make(const ScreenRect& frame, std::int32_t level, bool inputOnly,
                                 const ManagedWindowStyle* managed = nullptr, bool opaque = false);
    /// The window manager's hints of a managed window (before it is first mapped).
    void describeManaged(xcb_window_t id, const ScreenRect& frame, std::int32_t level,
                         const ManagedWindowStyle& style);

    // Geometry: root coordinates of screen rectangles and points (y up from the main
    // display's bottom-left), the main display read afresh each time.
    struct RootBox {
        std::int32_t x, y;
        std::uint32_t width, height;
    };
    RootBox toRoot(const ScreenRect& frame);
    ScreenPoint fromRoot(std::int32_t x, std::int32_t y);

    // Stacking (X11WindowHost.cpp)
    struct Stacked {
        xcb_window_t id;
        std::int32_t level;
        bool managed = false;
    };
    /// Puts `window` in our order (bottom to top) in front of or behind its level, or next
    /// to `relativeTo` when that is ours and of the same level.
    void place(X11Window& window, OrderPlace place, std::optional<xcb_window_t> relativeTo);
    void remove(xcb_window_t id);
    /// Restacks the windows above the normal level on top, in our order; any thread. With
    /// `from` (one of ours, the rest being on top in order already), only it and those in
    /// front of it.
    void keepOnTop(xcb_window_t from = XCB_NONE);
    /// Whether `window`, a child of the root, stands above any of our windows above the
    /// normal level (one round trip; event thread).
    bool coversOurs(xcb_window_t window);
    /// Whether `window` is the window manager's frame of a shown managed window of ours above
    /// the normal level, which our panels of lower levels must stay below (a round trip or
    /// two when such a window shows; event thread).
    bool framesOurs(xcb_window_t window);
    /// The child of the root that holds `window` (itself without a window manager).
    xcb_window_t topLevelOf(xcb_window_t window);

    /// Marks a window for the display cycle's next main-loop turn, which presents each
    /// marked, shown window that changed once, however often it was marked.
    void markForDisplay(xcb_window_t id);

    // Events (X11WindowHost+Input.cpp): the sink on the event thread, deliveries on main.
    bool onEvent(const xcb_generic_event_t& event);
    void onRawEvent(const xcb_generic_event_t& event);
    void deliverLocal(InputEvent event, xcb_window_t target);
    /// A drag or release while a window is moved by its background: moves it (without a
    /// window manager), or hands the move to the window manager at the first drag.
    void followBackgroundDrag(const InputEvent& event);
    /// A managed window of ours was configured (`x`, `y`: its place on the root).
    void managedWindowConfigured(xcb_window_t id, std::int32_t x, std::int32_t y,
                                 std::uint32_t width, std::uint32_t height);
    void deliverGlobal(const InputEvent& event);
    void refreshCompositing();
    /// Every pointer move costs a question to the server while raw motion is selected, so
    /// each kind of raw event is selected only while a global monitor asks for it.
    void selectRawEvents();
    /// A raw press or release of a modifier key (virtual codes 54 to 62) as a flag change;
    /// false for any other key. Event thread.
    bool onModifierKey(std::uint16_t keyCode, bool pressed, bool toOurKeyWindow);

    // Cursors (X11WindowHost+Cursors.cpp)
    xcb_cursor_t cursorFor(const std::string& name);
    void applyCursor(xcb_window_t window);

    X11Desktop& desktop_;
    Runtime& runtime_;
    X11Connection& x_;
    xcb_visualtype_t* argbVisual_ = nullptr;
    std::uint8_t argbDepth_ = 0;
    xcb_colormap_t colormap_ = XCB_NONE;
    xcb_atom_t cmSelection_ = XCB_NONE;
    xcb_atom_t opacityAtom_ = XCB_NONE;
    std::uint8_t xinputOpcode_ = 0;
    std::uint8_t xfixesEventBase_ = 0;
    std::atomic<bool> compositing_{false};
    /// Event thread only: the text of key events.
    X11Keyboard keyboard_{x_.displayName()};
    /// Event thread only: the device bits of the modifier keys held, as raw events told
    /// (they carry no modifier state of their own).
    std::uint32_t heldModifiers_ = 0;
    /// The raw event bits selected now; written on the main thread.
    std::atomic<std::uint32_t> rawSelection_{0};
    Subscription sink_;

    // Main thread.
    std::map<xcb_window_t, X11Window*> windows_;
    std::vector<xcb_window_t> marked_;
    bool cycleQueued_ = false;
    std::uint64_t cycleRedraws_ = 0;
    std::map<std::uint64_t, std::pair<EventMask, GlobalHandler>> global_;
    std::map<std::uint64_t, std::pair<EventMask, LocalHandler>> local_;
    std::uint64_t nextMonitor_ = 1;
    std::vector<std::string> cursorStack_{"arrow"};
    std::map<std::string, xcb_cursor_t> cursors_;
    xcb_cursor_context_t* cursorContext_ = nullptr;
    /// cairo's device for the connection, once a window has a surface.
    cairo_device_t* device_ = nullptr;
    /// A window moved by a drag of its background: the press and the window's origin then.
    struct BackgroundDrag {
        xcb_window_t window = XCB_NONE;
        ScreenPoint pressedAt, origin;
    };
    std::optional<BackgroundDrag> moving_;
    /// The last press, for click counts.
    struct Press {
        InputEvent::Type type = InputEvent::Type::mouseMoved;
        double time = -10, x = 0, y = 0;
        int count = 0;
    } lastPress_;

    // Shared with the event thread.
    mutable std::mutex mutex_;
    /// Our visible windows, bottom to top.
    std::vector<Stacked> order_;
    /// Every window of ours, with whether it is key (then keys are ours, not global).
    std::map<xcb_window_t, bool> ids_;
};

}  // namespace orvane::platform
