#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "X11/X11Monitor.h"
#include "X11/X11StackOrder.h"
#include "X11/X11WindowFacts.h"

namespace orvane::platform {

/// What the desktop's connection knows of the X server without asking it: the root's
/// children in the server's stacking order, the facts of every one of them (and of the
/// clients a window manager lists), the window manager's root properties, the RandR
/// monitors and the focused top-level. One pass fills it at connect; from then on only the
/// desktop's event thread changes it, from the events of the changes (every read here
/// costs no round trip, any thread).
///
/// Our own writes are seen once their events are: a writer notes each request it sends
/// (`noteWrite`), and a reader that must see a window as our last write left it waits
/// (`awaitWrites`) until the event thread has handled an event at least that new. The
/// desktop makes sure one comes by sending a fence (a property change on a window of its
/// own) when none has.
class X11Mirror {
  public:
    class Desktop {
      public:
        /// The root's children, bottom to top, as the server stacks them.
        X11StackOrder rootOrder;
        bool windowManager = false;
        xcb_window_t windowManagerCheck = XCB_NONE;
        /// _NET_ACTIVE_WINDOW, _NET_CURRENT_DESKTOP and _NET_WORKAREA of the root.
        xcb_window_t activeWindow = XCB_NONE;
        std::uint32_t currentDesktop = 0;
        std::vector<std::uint32_t> workArea;
        std::vector<X11Monitor> monitors;
        /// The root's child that holds the input focus (without a manager).
        xcb_window_t focusedTopLevel = XCB_NONE;
        /// Windows we parked where a window manager keeps every window partly on screen:
        /// iconified through the manager, and told to readers as mapped at the parked
        /// position (the client's inside, root coordinates). One asked to come back is told
        /// at its new position until the server has it mapped again.
        struct Parked {
            std::int32_t x = 0, y = 0;
            bool leaving = false;
            /// The server has had it unmapped since.
            bool seenHidden = false;
        };
        std::unordered_map<xcb_window_t, Parked> parked;

        /// The manager's client lists, bottom to top; none when it keeps none.
        const std::optional<std::vector<xcb_window_t>>& clientListStacking() const {
            return clientListStacking_;
        }
        const std::optional<std::vector<xcb_window_t>>& clientList() const { return clientList_; }
        void setClientList(bool stacking, std::optional<std::vector<xcb_window_t>> list);

        /// Client windows bottom to top: the manager's stacking list, else the root's
        /// children.
        const std::vector<xcb_window_t>& stackingOrder() const { return stacking().list(); }
        /// Where `window` stands in `stackingOrder()`; none when it is not there.
        std::optional<std::size_t> stackPosition(xcb_window_t window) const {
            return stacking().position(window);
        }

        /// The facts of every window read, by id.
        const std::unordered_map<xcb_window_t, X11WindowFacts>& windows() const { return windows_; }
        const X11WindowFacts* find(xcb_window_t window) const;
        /// Stores facts read afresh, in place of the window's old ones.
        void store(X11WindowFacts facts);
        void erase(xcb_window_t window);
        /// The stored facts of `window` for a change that keeps its process and its owner
        /// (geometry, mapping); null when it is not stored.
        X11WindowFacts* edit(xcb_window_t window);
        /// The stored windows of process `pid`, and those whose WM_TRANSIENT_FOR names
        /// `owner`, in no order; null when there are none.
        const std::unordered_set<xcb_window_t>* windowsOf(Pid pid) const;
        const std::unordered_set<xcb_window_t>* dialogsOf(xcb_window_t owner) const;

        /// Makes the facts just stored for `window` tell what `parked` says of it; a window
        /// back on screen leaves `parked`.
        void presentParked(xcb_window_t window, xcb_atom_t hiddenState);
        /// The main monitor's top-left corner in root coordinates.
        std::pair<std::int32_t, std::int32_t> mainOrigin() const;

      private:
        const X11StackOrder& stacking() const {
            return windowManager && (clientListStacking_ || clientList_) ? managerOrder_
                                                                         : rootOrder;
        }
        void index(const X11WindowFacts& facts);
        void unindex(const X11WindowFacts& facts);

        std::unordered_map<xcb_window_t, X11WindowFacts> windows_;
        /// Kept with `windows_`, so that a read of one process's windows or of one window's
        /// dialogs costs what they number, not what the desktop does.
        std::unordered_map<Pid, std::unordered_set<xcb_window_t>> byProcess_;
        std::unordered_map<xcb_window_t, std::unordered_set<xcb_window_t>> byOwner_;
        std::optional<std::vector<xcb_window_t>> clientListStacking_, clientList_;
        /// The stacking list of the two, with its places.
        X11StackOrder managerOrder_;
    };

    /// Runs `body` with the desktop held for reading; returns what it returns.
    template <class Body>
    auto read(Body&& body) const {
        std::shared_lock lock(lock_);
        return body(static_cast<const Desktop&>(desktop_));
    }
    /// Runs `body` with the desktop held for writing (the event thread and connect only).
    /// Each write counts as a change of the generation.
    template <class Body>
    auto write(Body&& body) {
        std::unique_lock lock(lock_);
        generation_.fetch_add(1, std::memory_order_acq_rel);
        return body(desktop_);
    }
    /// Counts a change of something the desktop's reads show that is kept outside the
    /// mirror (our own windows' levels, a process's main window).
    void touch() { generation_.fetch_add(1, std::memory_order_acq_rel); }
    /// Changes with every write and touch. A reader that reads it before reading the mirror
    /// and finds it unchanged later read nothing since that has changed.
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

    /// Records that request `sequence` changes `window` (XCB_NONE: something else); a
    /// `stateWrite` changes what the running applications show (mapping, focus).
    void noteWrite(xcb_window_t window, std::uint32_t sequence, bool stateWrite = false);
    /// Whether a write to `window` (XCB_NONE: to anything) has not been seen yet; gives
    /// the newest such sequence.
    std::optional<std::uint32_t> unseenWrite(xcb_window_t window) const;
    /// The same for the newest state write.
    std::optional<std::uint32_t> unseenStateWrite() const;
    /// The event thread has handled every event up to `sequence`.
    void handled(std::uint32_t sequence);
    /// Waits until an event at least as new as `sequence` is handled, at most `seconds`;
    /// false on time-out (the server went away).
    bool awaitHandled(std::uint32_t sequence, double seconds) const;
    /// Whether `a` comes before `b` in the connection's request order (wrapping).
    static bool before(std::uint32_t a, std::uint32_t b) {
        return static_cast<std::int32_t>(a - b) < 0;
    }
    /// A client size, in pixels.
    struct Extent {
        std::uint32_t width = 0, height = 0;
        bool operator==(const Extent&) const = default;
    };
    using Corner = std::pair<std::int32_t, std::int32_t>;
    /// What has passed between us and the window manager over one window: whether the
    /// manager lets go of it, what our placements asked and what it answered.
    struct Placement {
        /// Letting go of a window of static gravity (unmaximising it, or its leaving full
        /// screen), openbox puts its client where the frame stood and takes a placement to
        /// its frame of before for one already carried out: the placement then goes by way
        /// of a step aside. `maximized` holds while the window is; `leftFullScreen` until
        /// the first placement since takes it (`takeLeftFullScreen`).
        bool maximized = false, leftFullScreen = false;
        /// What our last placement asked: the inside's corner (root coordinates) and the
        /// client size, each when it asked for one.
        std::optional<Corner> askedAt;
        std::optional<Extent> askedSize;
        /// The size last asked that the manager answered, and what it gave.
        std::optional<Extent> answeredFor, given;
        /// The request whose answer is awaited: the first configure notice of the window
        /// not older than it, awaited until `awaitedUntil`; with the size it asked for.
        std::optional<std::uint32_t> awaited;
        std::chrono::steady_clock::time_point awaitedUntil;
        std::optional<Extent> awaitedSize;

        /// Whether a placement still waits for the manager's answer.
        bool awaitingAnswer() const;
        /// Whether the manager last answered a request for `asked` with `now`: the window's
        /// best within that size (rounded to its steps), which asking again would not change.
        bool answeredWith(Extent asked, Extent now) const;
        /// Whether the last placement asked for the same corner (none: no corner) and the
        /// same size (none: no size), each given.
        bool askedBefore(std::optional<Corner> at, std::optional<Extent> size) const;
    };
    /// The record of `window` as it stands (empty for one never placed nor let go of).
    Placement placement(xcb_window_t window) const;
    /// Records that request `sequence` asked the window manager to place `window` (at the
    /// client size `asked`, when it asked for one); none is awaited longer than `seconds`
    /// after the request.
    void expectAnswer(xcb_window_t window, std::uint32_t sequence, double seconds,
                      std::optional<Extent> asked = std::nullopt);
    /// The event thread has handled a configure notice of `window` with `sequence`, giving
    /// the client `size` (none: the window is gone, nothing will answer).
    void answered(xcb_window_t window, std::optional<std::uint32_t> sequence,
                  std::optional<Extent> size = std::nullopt);
    /// Records what a placement of `window` asked the manager for, each when it asked.
    void noteAsked(xcb_window_t window, std::optional<Corner> at, std::optional<Extent> size);
    /// The states of `window` as the event thread last read them: maximised, and whether it
    /// has just left full screen.
    void noteStates(xcb_window_t window, bool maximized, bool leftFullScreen);
    /// Takes the record that `window` has left full screen back, once, for the placement
    /// that follows (false when there is none).
    bool takeLeftFullScreen(xcb_window_t window);
    /// Forgets `window`'s record (it is gone).
    void forget(xcb_window_t window);
    /// Ends every wait (the connection is gone).
    void stop();

  private:
    mutable std::shared_mutex lock_;
    Desktop desktop_;
    std::atomic<std::uint64_t> generation_{0};

    mutable std::mutex writesLock_;
    mutable std::condition_variable handledChanged_;
    std::unordered_map<xcb_window_t, std::uint32_t> unseen_;  ///< under `writesLock_`
    std::optional<std::uint32_t> lastWrite_;                  ///< under `writesLock_`
    std::optional<std::uint32_t> lastStateWrite_;             ///< under `writesLock_`
    std::uint32_t handled_ = 0;                               ///< under `writesLock_`
    std::unordered_map<xcb_window_t, Placement> placements_;  ///< under `writesLock_`
    mutable std::vector<std::uint32_t> awaited_;  ///< each waiter's sequence, under `writesLock_`
    bool stopped_ = false;                        ///< under `writesLock_`
};

}  // namespace orvane::platform
