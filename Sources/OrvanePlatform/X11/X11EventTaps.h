#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EventTaps.h"
#include "Support/Result.h"
#include "X11/X11Connection.h"

namespace orvane::platform {

class X11Desktop;

/// Event taps on an X server, for the pointer's buttons: a synchronous passive grab of each
/// button a tap wants, on the root, over a connection and a thread of its own. Each press
/// freezes the pointer until the taps, in chain order, have decided it: passed (or
/// replaced) it is replayed to the window under the pointer as if nobody had looked;
/// dropped, the grab goes on, so the drag and the release that follow come to the taps too
/// and reach nobody else. Posting goes through XTest; a posted press or release carries its
/// marker to the taps that see it.
///
/// Keys come to a key-down tap only as the chords it asks for (`setKeys`): each is a
/// synchronous passive grab of the key's place (X key code = evdev code + 8) with exactly
/// its modifiers, also with Lock and NumLock, so the keyboard is frozen until the taps have
/// decided the press: passed, it is replayed to the focused client; dropped, it and its
/// release reach nobody. A chord another client holds cannot be grabbed and is answered as
/// refused. The system's reserved chords are the allowed shortcut chords another client
/// holds on the root, found by probing grabs.
///
/// What X does not give: wheel events and keys other than asked-for chords (masks of only
/// wheels are refused); the moves and the release of a press that was passed (they follow
/// the press to its client); an event changed on its way (a replaced press is replayed as
/// it was). Taps that grab the same button from another client make `createTap` fail.
class X11EventTaps final : public EventTaps {
  public:
    /// Connects to `display` (empty: $DISPLAY); the desktop gives the main display's place.
    static Result<std::unique_ptr<X11EventTaps>, std::string> open(X11Desktop& desktop,
                                                                   const std::string& display);
    ~X11EventTaps() override;
    X11EventTaps(const X11EventTaps&) = delete;
    X11EventTaps& operator=(const X11EventTaps&) = delete;

    std::shared_ptr<EventTap> createTap(TapPlacement placement, EventMask mask,
                                        EventTap::Callback callback) override;
    bool post(const TapEvent& event) override;
    std::vector<KeyChord> setKeys(EventTap& tap, std::vector<KeyChord> keys) override;
    std::optional<PlistArray> copySymbolicHotKeys() override;

    /// How long a tap may take over one event before it is switched off and the event passes.
    static constexpr std::chrono::milliseconds answerTimeout{500};

  private:
    struct Wake;
    X11EventTaps(X11Desktop& desktop, std::unique_ptr<X11Connection> connection);
    void loop();
    void handle(const xcb_generic_event_t& event);
    /// The taps' answer (none: dropped), the chain read afresh.
    std::optional<TapEvent> runChain(TapEvent event);
    /// Grabs each button and key chord some live tap wants and lets go of the others. False
    /// when a button grab was refused; refused chords are kept in `refusedKeys_`.
    bool refreshGrabs();
    void refreshKeyGrabs();
    void handleKey(const xcb_key_press_event_t& event);
    Point toGlobal(std::int32_t rootX, std::int32_t rootY);
    std::int64_t takeMarker(std::uint8_t button, bool press);
    /// Wakes the tap thread after a call on another thread that waited for replies, so
    /// that it takes the events that wait read into xcb's queue.
    void lookAtQueue();

    X11Desktop& desktop_;
    std::unique_ptr<X11Connection> x_;
    std::shared_ptr<Wake> wake_;
    std::thread thread_;

    std::mutex mutex_;
    std::vector<std::shared_ptr<EventTap>> taps_;
    /// Buttons grabbed now, by X button number.
    std::vector<std::uint8_t> grabbed_;
    /// Chords grabbed now, and those another client holds (as of the last refresh).
    std::set<KeyChord> grabbedKeys_, refusedKeys_;
    /// The modifier bit NumLock sets; 0 when no key is NumLock.
    std::uint16_t numLockMask_ = 0;
    struct Posted {
        std::uint8_t button;
        bool press;
        std::int64_t marker;
    };
    std::deque<Posted> posted_;
};

}  // namespace orvane::platform
