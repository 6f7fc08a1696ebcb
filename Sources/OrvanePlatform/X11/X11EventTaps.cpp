/*
 * Lets taps watch button and key-chord presses on the root window and drop them before other
 * clients get them, and posts pointer events through XTest. `createTap` and `setKeys` change what
 * the taps want, and `refreshGrabs` brings the server's passive grabs in line with it. The thread
 * in `loop` takes the grabbed events, turns them into `TapEvent`s, sends them down `runChain` and
 * has the server replay or swallow the frozen press. `mutex_` guards the tap list, the grab
 * records and the posted markers, but is not held while a tap decides.
 */
#include "X11/X11EventTaps.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>

#include "Input/KeyboardBindings.h"
#include "X11/X11Desktop.h"
#include "X11/X11KeyCodes.h"
#include "X11/X11PointerFields.h"

namespace orvane::platform {

namespace {

using Type = InputEvent::Type;

/// The X button a tap over these event types needs grabbed; 0: none.
std::uint8_t buttonOf(Type type) {
    switch (type) {
        case Type::leftMouseDown:
        case Type::leftMouseUp:
        case Type::leftMouseDragged:
            return 1;
        case Type::rightMouseDown:
        case Type::rightMouseUp:
        case Type::rightMouseDragged:
            return 3;
        case Type::otherMouseDown:
        case Type::otherMouseUp:
        case Type::otherMouseDragged:
            return 2;
        default:
            return 0;
    }
}

// Bit n of the mask stands for the event type with value n. A button is listed once however many
// of its types are set: left down, left dragged and right up together give buttons 1 and 3.
std::vector<std::uint8_t> buttonsOf(EventMask mask) {
    std::vector<std::uint8_t> out;
    for (unsigned bit = 0; bit < 64; ++bit) {
        if (!(mask & (EventMask{1} << bit))) continue;
        const std::uint8_t button = buttonOf(static_cast<Type>(bit));
        if (button && std::find(out.begin(), out.end(), button) == out.end()) out.push_back(button);
    }
    return out;
}

using x11::modifiersOf;
using x11::motionType;
using x11::pressType;

// Key-down alone counts: a mask with no other key type than key-up, and no button types, is
// refused by `createTap`.
bool wantsKeys(EventMask mask) {
    return (mask & maskOf(Type::keyDown)) != 0;
}

/// The core modifier bits of a chord's modifiers (Alt is option, Super is command).
std::uint16_t xModifiers(std::uint32_t flags) {
    // Shift with command, for example, gives 0x01 | 0x40 = 0x41. Lock and NumLock are left out
    // here; `refreshKeyGrabs` adds them as variants.
    std::uint16_t mods = 0;
    if (flags & ModifierFlag::shift) mods |= XCB_MOD_MASK_SHIFT;
    if (flags & ModifierFlag::control) mods |= XCB_MOD_MASK_CONTROL;
    if (flags & ModifierFlag::option) mods |= XCB_MOD_MASK_1;
    if (flags & ModifierFlag::command) mods |= XCB_MOD_MASK_4;
    return mods;
}

/// The modifier bit that the NumLock key sets, from the server's mappings; 0 for none.
std::uint16_t findNumLockMask(xcb_connection_t* c) {
    constexpr xcb_keysym_t numLock = 0xff7f;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const std::uint8_t first = setup->min_keycode;
    // Both ends of the range count: key codes 8 to 255 are 248 codes, which still fits the
    // request's 8-bit count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto keyboard = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, first, static_cast<std::uint8_t>(count)), nullptr);
    auto modifiers = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    std::uint16_t mask = 0;
    if (keyboard && modifiers) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keyboard);
        const int perCode = keyboard->keysyms_per_keycode;
        std::set<xcb_keycode_t> numLockCodes;
        // The reply is a flat table with `perCode` keysyms for each key code, starting at `first`.
        // NumLock may sit at any level of a key and on several keys, so the whole row is searched
        // and all matching codes are kept.
        for (int code = 0; code < count; ++code)
            for (int i = 0; i < perCode; ++i)
                if (syms[code * perCode + i] == numLock)
                    numLockCodes.insert(static_cast<xcb_keycode_t>(first + code));
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers);
        const int perModifier = modifiers->keycodes_per_modifier;
        // The rows stand in the order of the state bits (Shift, Lock, Control, Mod1 to Mod5). A
        // NumLock key found in row 4 gives 1 << 4 = 0x10, which is Mod2. Unused places hold code
        // 0, which is below the lowest key code and so matches nothing.
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                if (numLockCodes.count(codes[modifier * perModifier + i]))
                    mask = static_cast<std::uint16_t>(1u << modifier);
    }
    // xcb hands replies over as malloc'd memory that the caller frees; a failed request left null
    // here, which `free` accepts.
    std::free(keyboard);
    std::free(modifiers);
    return mask;
}

/// Set on the tap thread, which takes its queue itself.
thread_local bool onTapThread = false;

// The state in a press event is the one from before the press, so the first button down shows none
// of these bits. `handle` tells by this whether the press activated a grab: with button 1 held, a
// press of button 3 arrives with the button 1 bit set and has frozen nothing new.
constexpr std::uint16_t allButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                     XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;

}  // namespace

/// Wakes the tap thread: to refresh the grabs after a tap went, or to end. Shared with the
/// taps' invalidation handlers, which may outlive the backend.
struct X11EventTaps::Wake {
    Wake() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Wake() {
        if (fd >= 0) ::close(fd);
    }
    // Signals add up in the eventfd's counter, so several before the thread wakes cost one
    // wake-up. The signal carries no reason; the thread refreshes its grabs and looks at its queue
    // each time, unless it is stopping.
    void signal() {
        const std::uint64_t one = 1;
        if (fd >= 0) [[maybe_unused]]
            auto written = ::write(fd, &one, sizeof one);
    }
    // One read takes the whole count back to zero, and the non-blocking descriptor keeps it from
    // hanging when there is nothing to read.
    void drain() {
        std::uint64_t count = 0;
        if (fd >= 0) [[maybe_unused]]
            auto read = ::read(fd, &count, sizeof count);
    }
    const int fd;
    // Must be set before `signal`, or the thread could wake, see no reason to end and sleep again.
    std::atomic<bool> stopping{false};
};

Result<std::unique_ptr<X11EventTaps>, std::string> X11EventTaps::open(X11Desktop& desktop,
                                                                      const std::string& display) {
    auto connected = X11Connection::open(display);
    if (!connected.ok()) return Failure{connected.error()};
    std::unique_ptr<X11EventTaps> taps(new X11EventTaps(desktop, std::move(connected).value()));
    // Checked before the thread starts, since the thread could not be woken to end without the
    // eventfd. On this path the destructor finds no thread to join.
    if (taps->wake_->fd < 0) return Failure{std::string("cannot make the tap thread's wake-up")};
    // The raw pointer stays good for the thread's whole life: the object lives on the heap, so
    // moving the `unique_ptr` does not move it, and the destructor joins before any member goes.
    taps->thread_ = std::thread([raw = taps.get()] { raw->loop(); });
    return taps;
}

X11EventTaps::X11EventTaps(X11Desktop& desktop, std::unique_ptr<X11Connection> connection)
    : desktop_(desktop), x_(std::move(connection)), wake_(std::make_shared<Wake>()) {
    // Waits for replies on the connection, which is fine here because the tap thread does not run
    // yet and no grab exists that could send it events.
    numLockMask_ = findNumLockMask(x_->raw());
}

// The thread is joined first, so nothing runs a chain or refreshes grabs while the taps are taken
// down. The passive grabs need no release of their own: the server drops them when the connection
// closes.
X11EventTaps::~X11EventTaps() {
    wake_->stopping = true;
    wake_->signal();
    if (thread_.joinable()) thread_.join();
    std::vector<std::shared_ptr<EventTap>> taps;
    {
        std::lock_guard lock(mutex_);
        taps.swap(taps_);
    }
    // Done on the swapped-out list without `mutex_`. The change handler goes first, so that
    // invalidating a tap here no longer signals a thread that has ended.
    for (auto& tap : taps) {
        tap->setChangeHandler(nullptr);
        tap->invalidate();
    }
}

// Returns null when the mask asks for neither a button nor key-down, when the connection is dead,
// or when the server refuses a button grab. A new key tap holds no key grab until its chords are
// set through `setKeys`.
std::shared_ptr<EventTap> X11EventTaps::createTap(TapPlacement placement, EventMask mask,
                                                  EventTap::Callback callback) {
    if ((buttonsOf(mask).empty() && !wantsKeys(mask)) || !x_->isAlive()) return nullptr;
    auto tap = std::make_shared<EventTap>(placement, mask, std::move(callback));
    // The handler holds the `Wake` itself and not this object, so a tap that its owner keeps
    // longer can still call it without harm.
    tap->setChangeHandler([wake = wake_] { wake->signal(); });
    std::lock_guard lock(mutex_);
    if (placement == TapPlacement::head)
        taps_.insert(taps_.begin(), tap);
    else
        taps_.push_back(tap);
    // The tap has to be in the list by now, because the wanted buttons are worked out from
    // `taps_`.
    const bool grabbed = refreshGrabs();
    lookAtQueue();
    if (!grabbed) {
        // Taken out again before the second refresh, which then lets go of the buttons that were
        // grabbed for this tap alone.
        std::erase(taps_, tap);
        refreshGrabs();
        tap->setChangeHandler(nullptr);
        tap->invalidate();
        return nullptr;
    }
    return tap;
}

// Waiting for a reply reads everything on the socket, events included, into xcb's queue, where
// `poll` in the tap thread does not see them. Without the wake-up a frozen press could lie there
// until the next event came. The tap thread needs none, since it empties the queue before it
// sleeps.
void X11EventTaps::lookAtQueue() {
    if (!onTapThread) wake_->signal();
}

// The caller holds `mutex_`. Works by comparing what the enabled taps want with what is recorded
// as grabbed and sends requests for the difference, so calling it again with nothing changed sends
// no button grab. With 1 and 3 grabbed and 1 and 2 wanted, it grabs 2, leaves 1 alone and lets go
// of 3.
bool X11EventTaps::refreshGrabs() {
    std::erase_if(taps_, [](const auto& tap) { return !tap->isValid(); });
    // A switched-off tap needs no grab: the pointer is frozen for nobody.
    std::vector<std::uint8_t> wanted;
    for (const auto& tap : taps_)
        if (tap->isEnabled())
            for (std::uint8_t b : buttonsOf(tap->mask()))
                if (std::find(wanted.begin(), wanted.end(), b) == wanted.end()) wanted.push_back(b);
    xcb_connection_t* c = x_->raw();
    bool ok = true;
    for (std::uint8_t b : wanted) {
        if (std::find(grabbed_.begin(), grabbed_.end(), b) != grabbed_.end()) continue;
        // Reported to the root (no owner events), the pointer frozen until we decide.
        auto cookie = xcb_grab_button_checked(
            c, 0, x_->root(),
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                XCB_EVENT_MASK_POINTER_MOTION,
            XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, b, XCB_MOD_MASK_ANY);
        // A refused button stays out of `grabbed_`, so the next refresh tries it again while some
        // tap still wants it. The remaining buttons are still tried.
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            std::free(error);
            ok = false;
            continue;
        }
        grabbed_.push_back(b);
    }
    for (auto it = grabbed_.begin(); it != grabbed_.end();) {
        if (std::find(wanted.begin(), wanted.end(), *it) != wanted.end()) {
            ++it;
            continue;
        }
        xcb_ungrab_button(c, *it, x_->root(), XCB_MOD_MASK_ANY);
        it = grabbed_.erase(it);
    }
    refreshKeyGrabs();
    // The ungrab requests have no reply to wait for, so without the flush they could stay in the
    // output buffer.
    xcb_flush(c);
    return ok;
}

// The caller holds `mutex_`. Compares chords as `refreshGrabs` compares buttons; chords whose key
// has no X key code are left out of the wanted set and never reach the server.
void X11EventTaps::refreshKeyGrabs() {
    std::set<KeyChord> wanted;
    for (const auto& tap : taps_)
        if (tap->isEnabled() && wantsKeys(tap->mask()))
            for (const KeyChord& chord : tap->keys())
                if (x11::xKeyCode(chord.keyCode)) wanted.insert(chord);
    xcb_connection_t* c = x_->raw();
    const std::uint16_t lock = XCB_MOD_MASK_LOCK;
    // A passive key grab matches the modifier state exactly, so a chord must be grabbed once for
    // each state of the two locks. With NumLock at 0x10, control with shift (0x05) is grabbed as
    // 0x05, 0x07, 0x15 and 0x17.
    const std::uint16_t variants[] = {0, lock, numLockMask_,
                                      static_cast<std::uint16_t>(lock | numLockMask_)};
    // Without a NumLock bit the last two variants would repeat the first two, so they are skipped.
    const std::size_t variantCount = numLockMask_ ? 4 : 2;
    for (auto it = grabbedKeys_.begin(); it != grabbedKeys_.end();) {
        if (wanted.count(*it)) {
            ++it;
            continue;
        }
        const std::uint16_t mods = xModifiers(it->modifiers);
        for (std::size_t v = 0; v < variantCount; ++v)
            xcb_ungrab_key(c, x11::xKeyCode(it->keyCode), x_->root(),
                           static_cast<std::uint16_t>(mods | variants[v]));
        it = grabbedKeys_.erase(it);
    }
    // All grabs go out at once; their answers come back in one round trip. The keyboard is
    // frozen at each press until the taps decide it.
    struct Pending {
        KeyChord chord;
        std::vector<xcb_void_cookie_t> cookies;
    };
    std::vector<Pending> pending;
    for (const KeyChord& chord : wanted) {
        if (grabbedKeys_.count(chord)) continue;
        Pending p{chord, {}};
        const std::uint16_t mods = xModifiers(chord.modifiers);
        for (std::size_t v = 0; v < variantCount; ++v)
            p.cookies.push_back(xcb_grab_key_checked(
                c, 0, x_->root(), static_cast<std::uint16_t>(mods | variants[v]),
                x11::xKeyCode(chord.keyCode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
        pending.push_back(std::move(p));
    }
    // Emptied on each refresh: a refused chord is not in `grabbedKeys_`, so it was just tried
    // again and gets a fresh verdict below.
    refusedKeys_.clear();
    for (const Pending& p : pending) {
        bool taken = false;
        for (std::size_t v = 0; v < p.cookies.size(); ++v) {
            if (xcb_generic_error_t* error = xcb_request_check(c, p.cookies[v])) {
                std::free(error);
                // Variant 0, the chord without locks, decides. If a Lock or NumLock variant alone
                // is refused, the chord still counts as grabbed and works in the other lock
                // states.
                if (v == 0) taken = true;
            }
        }
        if (taken) {
            // The variants that did succeed are let go of, or the chord would work for us with
            // NumLock on and for the other client with it off. Starting at 1 leaves out the
            // refused one.
            const std::uint16_t mods = xModifiers(p.chord.modifiers);
            for (std::size_t v = 1; v < variantCount; ++v)
                xcb_ungrab_key(c, x11::xKeyCode(p.chord.keyCode), x_->root(),
                               static_cast<std::uint16_t>(mods | variants[v]));
            refusedKeys_.insert(p.chord);
        } else {
            grabbedKeys_.insert(p.chord);
        }
    }
}

// The chords are stored first because the refresh reads them back from the tap. Chords are tried
// for enabled taps that want key-down, so those of a switched-off tap are neither grabbed nor
// reported as refused on its account.
std::vector<KeyChord> X11EventTaps::setKeys(EventTap& tap, std::vector<KeyChord> keys) {
    tap.storeKeys(keys);
    std::lock_guard lock(mutex_);
    refreshGrabs();
    lookAtQueue();
    std::vector<KeyChord> refused;
    // `refusedKeys_` covers the chords of all taps, so the answer is picked out by the chords
    // asked for here. A key without an X key code is refused too, as it could not be grabbed.
    for (const KeyChord& chord : keys)
        if (refusedKeys_.count(chord) || !x11::xKeyCode(chord.keyCode)) refused.push_back(chord);
    return refused;
}

// Tries to grab each allowed chord for a moment and lists those the server refuses. The first loop
// sends all the probes, the second collects the answers and undoes the grabs that succeeded.
// Chords are probed without Lock and NumLock.
std::optional<PlistArray> X11EventTaps::copySymbolicHotKeys() {
    if (!x_->isAlive()) return std::nullopt;
    xcb_connection_t* c = x_->raw();
    // Held to the end, so that no refresh on another thread grabs a chord between its check
    // against `grabbedKeys_` and the release of its probe.
    std::lock_guard lock(mutex_);
    struct Probe {
        std::uint16_t code;
        std::int64_t mask;
        xcb_void_cookie_t cookie;
    };
    std::vector<Probe> probes;
    for (std::int64_t code : KeyboardBindings::keys()) {
        const std::uint8_t xCode = x11::xKeyCode(static_cast<std::uint16_t>(code));
        if (!xCode) continue;
        for (std::int64_t mask : KeyboardBindings::modifierChoices) {
            KeyChord chord{static_cast<std::uint16_t>(code), 0};
            if (mask & 1) chord.modifiers |= ModifierFlag::option;
            if (mask & 2) chord.modifiers |= ModifierFlag::control;
            if (mask & 4) chord.modifiers |= ModifierFlag::shift;
            if (mask & 8) chord.modifiers |= ModifierFlag::command;
            // Ours is nobody else's, and probing it would let go of it.
            if (grabbedKeys_.count(chord)) continue;
            probes.push_back(
                {chord.keyCode, mask,
                 xcb_grab_key_checked(c, 0, x_->root(), xModifiers(chord.modifiers), xCode,
                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }
    PlistArray held;
    for (const Probe& probe : probes) {
        const std::uint8_t xCode = x11::xKeyCode(probe.code);
        if (xcb_generic_error_t* error = xcb_request_check(c, probe.cookie)) {
            std::free(error);
            // The same four choices in the bit layout of the returned entry: a mask of 9, option
            // with command, would give 0x800 | 0x100 = 0x900.
            std::int64_t carbon = 0;
            if (probe.mask & 1) carbon |= 0x800;
            if (probe.mask & 2) carbon |= 0x1000;
            if (probe.mask & 4) carbon |= 0x200;
            if (probe.mask & 8) carbon |= 0x100;
            PlistDict entry;
            entry.insert_or_assign("kHISymbolicHotKeyEnabled", PlistValue(true));
            entry.insert_or_assign("kHISymbolicHotKeyCode", PlistValue(std::int64_t{probe.code}));
            entry.insert_or_assign("kHISymbolicHotKeyModifiers", PlistValue(carbon));
            held.emplace_back(std::move(entry));
            continue;
        }
        std::uint16_t mods = 0;
        if (probe.mask & 1) mods |= XCB_MOD_MASK_1;
        if (probe.mask & 2) mods |= XCB_MOD_MASK_CONTROL;
        if (probe.mask & 4) mods |= XCB_MOD_MASK_SHIFT;
        if (probe.mask & 8) mods |= XCB_MOD_MASK_4;
        // The probe succeeded, so nobody else holds the chord; left in place it would keep the key
        // from other clients. The modifiers must equal those of the probe, or the ungrab would
        // miss it.
        xcb_ungrab_key(c, xCode, x_->root(), mods);
    }
    // The probes are let go of before the answer: another client may take any of them next.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    lookAtQueue();
    return held;
}

// Sends a pointer motion to the event's place and then, for a press or release, the button itself.
// True means the requests were written to the server, not that a client has received the event.
bool X11EventTaps::post(const TapEvent& event) {
    std::uint8_t type = 0, detail = 0;
    switch (event.type) {
        case Type::leftMouseDown:
        case Type::rightMouseDown:
        case Type::otherMouseDown:
            type = XCB_BUTTON_PRESS;
            detail = buttonOf(event.type);
            break;
        case Type::leftMouseUp:
        case Type::rightMouseUp:
        case Type::otherMouseUp:
            type = XCB_BUTTON_RELEASE;
            detail = buttonOf(event.type);
            break;
        case Type::mouseMoved:
        case Type::leftMouseDragged:
        case Type::rightMouseDragged:
        case Type::otherMouseDragged:
            type = XCB_MOTION_NOTIFY;
            break;
        default:
            return false;  // keys and wheels are not posted here
    }
    const auto monitors = desktop_.knownMonitors();
    std::int32_t mx = 0, my = 0;
    // The first monitor sets a fallback that a primary one later in the list overrides, which is
    // the same choice `toGlobal` makes. Without monitors the origin stays 0, 0.
    for (const auto& m : monitors)
        if (m.primary || &m == &monitors.front()) mx = m.x, my = m.y;
    // The reverse of `toGlobal`: with the main display at root x 1920, a location of 100 becomes
    // 2020. X carries root coordinates in 16 signed bits, and converting a larger double would be
    // undefined, hence the clamp before the cast.
    const auto rootX =
        static_cast<std::int16_t>(std::clamp(mx + event.location.x, -32768.0, 32767.0));
    const auto rootY =
        static_cast<std::int16_t>(std::clamp(my + event.location.y, -32768.0, 32767.0));
    xcb_connection_t* c = x_->raw();
    {
        // The marker is queued before the press is sent, because the tap thread may handle the
        // press before this call returns.
        std::lock_guard lock(mutex_);
        if (type == XCB_BUTTON_PRESS) posted_.push_back({detail, true, event.marker});
    }
    // The pointer goes to the event's place first, as the user's hand would take it there.
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x_->root(), rootX, rootY, 0);
    if (type != XCB_MOTION_NOTIFY)
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, x_->root(), 0, 0, 0);
    // A flush that has to wait for the socket reads what the server sent meanwhile.
    const bool sent = xcb_flush(c) > 0;
    lookAtQueue();
    return sent;
}

// Takes the oldest entry for the same button, so two posted presses with markers 5 and 7 get them
// back in that order. With nothing queued the answer is 0.
std::int64_t X11EventTaps::takeMarker(std::uint8_t button, bool press) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(posted_.begin(), posted_.end(),
                           [&](const Posted& p) { return p.button == button && p.press == press; });
    if (it == posted_.end()) return 0;
    const std::int64_t marker = it->marker;
    posted_.erase(it);
    return marker;
}

// Root coordinates count from the corner of the whole X screen, the taps' from the main display's.
// With the main display at 1920, root x 2020 is 100, and a place left of that display is negative.
Point X11EventTaps::toGlobal(std::int32_t rootX, std::int32_t rootY) {
    const auto monitors = desktop_.knownMonitors();
    const X11Monitor* main = nullptr;
    for (const auto& m : monitors)
        if (m.primary) main = &m;
    if (!main && !monitors.empty()) main = &monitors.front();
    return {static_cast<double>(rootX - (main ? main->x : 0)),
            static_cast<double>(rootY - (main ? main->y : 0))};
}

// Each tap gets the event as the tap before it answered, and the first tap that drops it ends the
// chain, so later ones do not see it.
std::optional<TapEvent> X11EventTaps::runChain(TapEvent event) {
    std::vector<std::shared_ptr<EventTap>> chain;
    {
        // Works on a copy, so other threads can add taps or set keys while a tap takes its time.
        // The shared pointers keep the taps alive until the chain is done, even if one is removed
        // meanwhile.
        std::lock_guard lock(mutex_);
        chain = taps_;
    }
    for (const auto& tap : chain) {
        if (!tap->isEnabled() || !tap->wants(event.type)) continue;
        auto answer = tap->decide(event, answerTimeout);
        if (!answer) return std::nullopt;
        event = *answer;
        // Whatever kind the tap put in its answer, the next tap gets it as input.
        event.kind = TapEvent::Kind::input;
    }
    return event;
}

void X11EventTaps::loop() {
    onTapThread = true;
    pthread_setname_np(pthread_self(), "x11-taps");
    xcb_connection_t* c = x_->raw();
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake_->fd, POLLIN, 0}};
    for (;;) {
        // The queue is emptied before each sleep, also after a refresh below, whose waits for grab
        // answers may have read new events into it.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            handle(*event);
            std::free(event);
        }
        if (xcb_connection_has_error(c) || wake_->stopping) return;
        // Events another thread's wait for a reply took off the socket are in xcb's queue,
        // not readable on it: that thread wakes us afterwards (`lookAtQueue`).
        ::poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            // Drained before the refresh: a signal that comes during the refresh leaves the count
            // above zero, so the next `poll` returns at once and no change is missed.
            wake_->drain();
            if (wake_->stopping) return;
            std::lock_guard lock(mutex_);
            refreshGrabs();
        }
    }
}

// Runs for each grabbed chord, with the keyboard frozen from the press until the request at the
// end. Every path must reach that request, or the user's keyboard would stay frozen.
void X11EventTaps::handleKey(const xcb_key_press_event_t& e) {
    TapEvent tapped;
    tapped.type = Type::keyDown;
    tapped.keyCode = x11::virtualKeyCode(e.detail);
    tapped.location = toGlobal(e.root_x, e.root_y);
    tapped.modifiers = modifiersOf(e.state);
    // Server time is in milliseconds and the tap's timestamp in seconds: 123456 becomes 123.456.
    tapped.timestamp = e.time / 1000.0;
    auto answer = runChain(tapped);
    // Passed: the press goes to the focused client as if nobody had looked; dropped: the
    // keyboard thaws and the press (with its release) stays ours.
    xcb_allow_events(x_->raw(), answer ? XCB_ALLOW_REPLAY_KEYBOARD : XCB_ALLOW_ASYNC_KEYBOARD,
                     e.time);
    // The loop goes to sleep after this, so an unflushed request would leave the keyboard frozen.
    xcb_flush(x_->raw());
}

void X11EventTaps::handle(const xcb_generic_event_t& generic) {
    // The top bit marks events another client sent with SendEvent; it is masked off so that the
    // type compares equal either way.
    const std::uint8_t type = generic.response_type & 0x7F;
    xcb_connection_t* c = x_->raw();
    if (type == XCB_KEY_PRESS) {
        handleKey(reinterpret_cast<const xcb_key_press_event_t&>(generic));
        return;
    }
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(generic);
        const bool press = type == XCB_BUTTON_PRESS;
        if (e.detail >= 4 && e.detail <= 7) return;  // a wheel step within a held drag
        TapEvent tapped;
        tapped.type = pressType(e.detail, press);
        tapped.location = toGlobal(e.root_x, e.root_y);
        tapped.modifiers = modifiersOf(e.state);
        tapped.timestamp = e.time / 1000.0;
        tapped.clickCount = 1;
        tapped.marker = press ? takeMarker(e.detail, true) : 0;
        // With no other button down the press is the one that froze the pointer on our
        // grab; others come while a dropped press holds it and are ours already.
        const bool frozen = press && (e.state & allButtons) == 0;
        // For a release, or a further press during a held drag, the answer changes nothing: the
        // active grab already keeps those events from other clients.
        auto answer = runChain(tapped);
        if (frozen) {
            // Replaying ends our grab and has the server deliver the press anew. Letting the
            // pointer run on instead keeps the grab until the buttons are up, which brings the
            // drag and the release here.
            xcb_allow_events(c, answer ? XCB_ALLOW_REPLAY_POINTER : XCB_ALLOW_ASYNC_POINTER,
                             e.time);
            xcb_flush(c);
        }
        return;
    }
    if (type == XCB_MOTION_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(generic);
        TapEvent tapped;
        tapped.type = motionType(e.state);
        tapped.location = toGlobal(e.root_x, e.root_y);
        tapped.modifiers = modifiersOf(e.state);
        tapped.timestamp = e.time / 1000.0;
        // Motion comes here while a dropped press holds the grab, with the pointer no longer
        // frozen. There is nothing to replay, so the answer is not used.
        runChain(tapped);
    }
}

}  // namespace orvane::platform
