/*
 * Answers accessibility-style queries and commands about X11 applications, windows and close
 * buttons. An element carries only a kind, a pid and an id, so nearly every call looks the window
 * up again and returns `invalidUIElement` once it is gone. Reads go through `copyAttribute`, which
 * `isAttributeSettable` also uses as its probe; writes go through `setAttribute` or
 * `setPositionAndSize`, which check the value and the window's hints before handing over to the
 * move, resize, state and focus helpers. `state_`, shared under its mutex, holds the chosen main
 * window of each process and the registered observers.
 */
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "X11/X11Desktop.h"
#include "X11/X11DesktopState.h"

namespace orvane::platform {

namespace {

AXElement windowElement(const X11WindowFacts& f) {
    // A window whose process is unknown gets pid 0.
    return makeX11Element(X11ElementKind::window, f.pid.value_or(0), f.window);
}

/// Transients are children of their owner, not windows of the application.
bool isTransient(const X11WindowFacts& f) {
    return f.transientFor != XCB_NONE;
}

/// A window whose minimum and maximum sizes agree cannot be resized.
bool sizeSettable(const X11WindowFacts& f) {
    if (!f.normalHints) return true;
    const auto& h = *f.normalHints;
    // Both flags must be present, since a size without its flag means nothing. A minimum and
    // maximum of 400x300 each fix the window; a maximum of 400x301 leaves it resizable, and so
    // does having no hints at all.
    return !((h.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) &&
             (h.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) && h.min_width == h.max_width &&
             h.min_height == h.max_height);
}

bool processExists(Pid pid) {
    std::error_code ec;
    // The overload taking an error code reports a failure as false and does not throw. The pid
    // check comes first, so 0 and negative values never reach the file system.
    return pid > 0 && std::filesystem::exists("/proc/" + std::to_string(pid), ec);
}

}  // namespace

AXElement X11Desktop::application(Pid pid) {
    // The pid serves as the element's id too, and the AXParent answer builds its element the same
    // way, so both describe the same application.
    return makeX11Element(X11ElementKind::application, pid, static_cast<std::uint32_t>(pid));
}

AXError X11Desktop::copyAttribute(const AXElement& element, std::string_view name, AXValue& out) {
    // Cleared before anything else, so a caller that gets an error holds an empty value and not an
    // older one.
    out = std::monostate{};
    auto& ewmh = x_->ewmh();
    switch (kindOf(element)) {
        case X11ElementKind::application: {
            const Pid pid = element.pid;
            // Answered from the element alone, so it succeeds even for a process that has ended;
            // attributes that reach the pass below do get that check.
            if (name == "AXRole") return out = std::string("AXApplication"), AXError::success;
            if (name == "AXEnhancedUserInterface") return AXError::attributeUnsupported;
            if (name == "AXMenuBar") return AXError::noValue;
            // What our own focusing and raising did is seen by the next read of these.
            if (name == "AXFocusedWindow" || name == "AXMainWindow" || name == "AXFrontmost")
                awaitWrites(XCB_NONE);
            // One pass over the mirror, copying no window's facts: the windows of a process
            // are asked for once per window of it.
            const bool listing = name == "AXWindows" || name == "AXChildren";
            // The focus is looked up only for the one attribute that uses it.
            const xcb_window_t focused = name == "AXFrontmost" ? focusedTopLevel() : XCB_NONE;
            bool known = false, frontmost = false;
            std::vector<AXElement> list;
            forEachClient(false, pid, [&](const X11WindowFacts& f) {
                // `known` is set only by a window that really carries this pid, since it decides
                // below whether the process counts as existing.
                if (f.pid != pid) return;
                known = true;
                if (listing && !isTransient(f)) list.push_back(windowElement(f));
                if (focused != XCB_NONE && f.window == focused) frontmost = true;
            });
            // A running process without windows is still valid: AXWindows then gives an empty
            // list. The /proc lookup happens only when no window vouched for the process.
            if (!known && !processExists(pid)) return AXError::invalidUIElement;
            if (listing) {
                // Front to back.
                std::reverse(list.begin(), list.end());
                return out = std::move(list), AXError::success;
            }
            if (name == "AXFocusedWindow" || name == "AXMainWindow") {
                auto main = mainWindowOf(pid);
                // `noValue` rather than an error: the application exists but has no main window
                // just now.
                if (!main) return AXError::noValue;
                return out = makeX11Element(X11ElementKind::window, pid, *main), AXError::success;
            }
            if (name == "AXTitle") {
                if (auto app = runningApplication(pid); app && app->localizedName)
                    return out = *app->localizedName, AXError::success;
                return AXError::noValue;
            }
            if (name == "AXFrontmost") return out = frontmost, AXError::success;
            if (name == "AXHidden") return out = false, AXError::success;
            return AXError::attributeUnsupported;
        }
        case X11ElementKind::window: {
            // Asked of every window of a process for each one classified: read in place.
            if (name == "AXRole") {
                // The empty callback is deliberate: only the result matters, which tells whether
                // the window is still valid, and no facts are copied.
                if (!withValidWindow(element, [](const X11WindowFacts&) {}))
                    return AXError::invalidUIElement;
                return out = std::string("AXWindow"), AXError::success;
            }
            if (name == "AXChildren") {
                bool deletable = false;
                if (!withValidWindow(element,
                                     [&](const X11WindowFacts& f) { deletable = f.deletable; }))
                    return AXError::invalidUIElement;
                const xcb_window_t window = idOf(element);
                std::vector<AXElement> children;
                if (deletable)
                    children.push_back(
                        makeX11Element(X11ElementKind::closeButton, element.pid, window));
                // This is 0 or 1 and marks where the dialogs begin. With a close button and
                // dialogs collected as A, B, the list ends up as button, B, A.
                const auto closeButtons = children.size();
                forEachDialogOf(window, [&](const X11WindowFacts& c) {
                    // A dialog of another process is left out even when it names this window as
                    // its owner.
                    if (c.pid == element.pid) children.push_back(windowElement(c));
                });
                // Its dialogs front to back, after the close button.
                std::reverse(children.begin() + static_cast<std::ptrdiff_t>(closeButtons),
                             children.end());
                return out = std::move(children), AXError::success;
            }
            const bool geometry = name == "AXPosition" || name == "AXSize";
            std::pair<std::int32_t, std::int32_t> origin{0, 0};
            // The origin is asked for only when position or size is read; the other attributes
            // pass null.
            auto f = validWindow(element, geometry ? &origin : nullptr);
            if (!f) return AXError::invalidUIElement;
            if (name == "AXSubrole") {
                // An untyped transient is a dialog (ICCCM); an untyped window is a normal one.
                const bool dialog = f->hasWindowType(ewmh._NET_WM_WINDOW_TYPE_DIALOG) ||
                                    (f->windowTypes.empty() && isTransient(*f));
                // The dialog test wins when a window lists both types. A window that has types but
                // neither of these two, such as a dock, ends up as AXUnknown.
                const bool normal =
                    f->hasWindowType(ewmh._NET_WM_WINDOW_TYPE_NORMAL) || f->windowTypes.empty();
                return out = std::string(dialog   ? "AXDialog"
                                         : normal ? "AXStandardWindow"
                                                  : "AXUnknown"),
                       AXError::success;
            }
            if (name == "AXTitle") return out = f->title, AXError::success;
            if (name == "AXPosition" || name == "AXSize") {
                // Position and size come from the same frame, worked out from the facts and the
                // origin obtained with them.
                const auto frame = frameOf(*f, origin);
                if (name == "AXPosition") return out = Point{frame.x, frame.y}, AXError::success;
                return out = Size{frame.width, frame.height}, AXError::success;
            }
            // Either sign is enough: the iconic state or the hidden state in _NET_WM_STATE.
            if (name == "AXMinimized")
                return out = (f->isIconic() || f->hasNetState(ewmh._NET_WM_STATE_HIDDEN)),
                       AXError::success;
            if (name == "AXFullScreen")
                return out = f->hasNetState(ewmh._NET_WM_STATE_FULLSCREEN), AXError::success;
            if (name == "AXModal")
                return out = f->hasNetState(ewmh._NET_WM_STATE_MODAL), AXError::success;
            if (name == "AXMain" || name == "AXFocused") {
                if (name == "AXFocused")
                    return out = (focusedTopLevel() == f->window), AXError::success;
                // `mainWindowOf` returns an optional, and an empty one compares unequal to any
                // window, so the answer is then false.
                return out = (mainWindowOf(element.pid) == f->window), AXError::success;
            }
            if (name == "AXParent")
                return out = makeX11Element(X11ElementKind::application, element.pid,
                                            static_cast<std::uint32_t>(element.pid)),
                       AXError::success;
            if (name == "AXCloseButton") {
                if (!f->deletable) return AXError::noValue;
                return out = makeX11Element(X11ElementKind::closeButton, element.pid, f->window),
                       AXError::success;
            }
            return AXError::attributeUnsupported;
        }
        case X11ElementKind::closeButton: {
            bool deletable = false;
            // The button exists only as long as its window is valid and can be deleted, so losing
            // either makes the element itself invalid, whatever attribute is asked for.
            if (!withValidWindow(element,
                                 [&](const X11WindowFacts& f) { deletable = f.deletable; }) ||
                !deletable)
                return AXError::invalidUIElement;
            if (name == "AXRole") return out = std::string("AXButton"), AXError::success;
            if (name == "AXSubrole") return out = std::string("AXCloseButton"), AXError::success;
            if (name == "AXEnabled") return out = true, AXError::success;
            return AXError::attributeUnsupported;
        }
        case X11ElementKind::none:
            break;
    }
    return AXError::invalidUIElement;
}

// Reads the attribute first, so an unknown name or a dead element returns the same error as a read
// would. `noValue` passes, because an attribute without a value is still supported. Adding a
// settable attribute therefore means teaching `copyAttribute` its name as well.
AXError X11Desktop::isAttributeSettable(const AXElement& element, std::string_view name,
                                        bool& out) {
    out = false;
    AXValue probe;
    const auto read = copyAttribute(element, name, probe);
    if (read != AXError::success && read != AXError::noValue) return read;
    if (kindOf(element) == X11ElementKind::window) {
        if (name == "AXSize") {
            // The probe proved the window valid, but it may have gone since, so it is looked up
            // and checked again.
            auto f = validWindow(element);
            if (!f) return AXError::invalidUIElement;
            out = sizeSettable(*f);
        } else {
            out = name == "AXPosition" || name == "AXMinimized" || name == "AXMain" ||
                  name == "AXFullScreen";
        }
    } else if (kindOf(element) == X11ElementKind::application) {
        out = name == "AXFrontmost";
    }
    return AXError::success;
}

// A value of the wrong type is an `illegalArgument`, but the window is checked first, so a
// vanished window reports `invalidUIElement` even when the value is wrong too.
AXError X11Desktop::setAttribute(const AXElement& element, std::string_view name,
                                 const AXValue& value) {
    if (kindOf(element) == X11ElementKind::application) {
        if (name == "AXFrontmost") {
            auto flag = axBool(value);
            if (!flag) return AXError::illegalArgument;
            // Writing false succeeds without doing anything; only true activates the process.
            if (*flag && !activate(element.pid)) return AXError::cannotComplete;
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    if (kindOf(element) != X11ElementKind::window) return AXError::attributeUnsupported;
    std::pair<std::int32_t, std::int32_t> origin{0, 0};
    // A move or a resize needs no earlier write to have landed: they are sent behind it.
    const bool placing = name == "AXPosition" || name == "AXSize";
    // AXPosition alone needs the current origin. `placing` is passed inverted, so every other
    // attribute does wait for earlier writes.
    auto f = validWindow(element, name == "AXPosition" ? &origin : nullptr, !placing);
    if (!f) return AXError::invalidUIElement;
    if (name == "AXPosition") {
        auto p = axPoint(value);
        if (!p) return AXError::illegalArgument;
        return moveWindow(*f, *p, origin);
    }
    if (name == "AXSize") {
        auto s = axSize(value);
        if (!s) return AXError::illegalArgument;
        // Uses the same test as `isAttributeSettable`, so a fixed-size window refuses here what
        // was reported there as not settable.
        if (!sizeSettable(*f)) return AXError::attributeUnsupported;
        return resizeWindow(*f, *s);
    }
    if (name == "AXMinimized") {
        auto flag = axBool(value);
        if (!flag) return AXError::illegalArgument;
        const bool iconic = f->isIconic() || f->hasNetState(x_->ewmh()._NET_WM_STATE_HIDDEN);
        // Nothing is sent when the window is already in the wanted state.
        if (*flag != iconic) setIconic(*f, *flag);
        return AXError::success;
    }
    if (name == "AXFullScreen") {
        auto flag = axBool(value);
        if (!flag) return AXError::illegalArgument;
        setFullScreen(*f, *flag);
        return AXError::success;
    }
    if (name == "AXMain") {
        auto flag = axBool(value);
        if (!flag) return AXError::illegalArgument;
        // A window stops being main only when another one is chosen, so writing false changes
        // nothing and succeeds.
        if (!*flag) return AXError::success;
        {
            // The block ends the lock before the mirror is touched and the focus moved, so neither
            // runs with the mutex held.
            std::lock_guard lock(state_->mutex);
            state_->mainWindows[element.pid] = f->window;
        }
        mirror_.touch();
        // X refuses the input focus to a window that is not viewable, so such a window is only
        // recorded as main.
        if (f->viewable) focusWindow(f->window);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError X11Desktop::setPositionAndSize(const AXElement& element, Point position, Size size) {
    if (kindOf(element) != X11ElementKind::window) return AXError::attributeUnsupported;
    std::pair<std::int32_t, std::int32_t> origin{0, 0};
    // Passes false for the wait, as `setAttribute` does for a move or a resize, and fetches the
    // origin that the move needs.
    auto f = validWindow(element, &origin, false);
    if (!f) return AXError::invalidUIElement;
    // The caller writes the position alone then.
    if (!sizeSettable(*f)) return AXError::attributeUnsupported;
    return configureWindow(*f, position, size, origin);
}

// Gives the frame size that the window's own hints would allow for a wanted frame size, or nothing
// when the element is no window, the size is not finite, or there are no hints to judge by.
std::optional<Size> X11Desktop::sizeWithinDeclaredLimits(const AXElement& element, Size size) {
    if (kindOf(element) != X11ElementKind::window || !std::isfinite(size.width) ||
        !std::isfinite(size.height))
        return std::nullopt;
    auto f = validWindow(element, nullptr, false);
    if (!f || !f->normalHints) return std::nullopt;
    // The hints speak of the client, the frame is the manager's extents more. Steps are left
    // out: a window a step smaller than asked is no limit.
    const auto& e = f->frameExtents;
    const double extraW = e[0] + e[1], extraH = e[2] + e[3];
    // The extents come off before the hints apply and go back on afterwards. With extents 1, 1,
    // 30, 1 a frame of 802x631 asks for a client of 800x600; if the hints raise that to 900x600,
    // the result is 902x631.
    const Size inside =
        hintedSize(*f->normalHints, Size{size.width - extraW, size.height - extraH}, false);
    return Size{inside.width + extraW, inside.height + extraH};
}

AXError X11Desktop::performAction(const AXElement& element, std::string_view action) {
    const auto kind = kindOf(element);
    // An application is a valid element that has no actions, while an element of no known kind is
    // invalid; the two get different errors.
    if (kind != X11ElementKind::window && kind != X11ElementKind::closeButton)
        return kind == X11ElementKind::application ? AXError::actionUnsupported
                                                   : AXError::invalidUIElement;
    auto f = validWindow(element);
    if (!f) return AXError::invalidUIElement;
    if (kind == X11ElementKind::window && action == "AXRaise") {
        raiseWindow(f->window);
        return AXError::success;
    }
    if (kind == X11ElementKind::closeButton && action == "AXPress") {
        // The window may have stopped being deletable since the button was handed out, and the
        // button is then gone, as in `copyAttribute`.
        if (!f->deletable) return AXError::invalidUIElement;
        closeWindow(f->window);
        return AXError::success;
    }
    return AXError::actionUnsupported;
}

AXError X11Desktop::windowNumber(const AXElement& element, WindowNumber& out) {
    out = 0;
    if (kindOf(element) != X11ElementKind::window) return AXError::illegalArgument;
    if (!withValidWindow(element, [](const X11WindowFacts&) {})) return AXError::invalidUIElement;
    // The element's id is the X window id itself; the check above only makes sure that it still
    // names a valid window.
    out = idOf(element);
    return AXError::success;
}

AXError X11Desktop::pidOf(const AXElement& element, Pid& out) {
    // Written even when the kind is none, so the result has to be checked before the pid is used.
    // The process itself is not looked up.
    out = element.pid;
    return kindOf(element) == X11ElementKind::none ? AXError::invalidUIElement : AXError::success;
}

std::shared_ptr<AXObserver> X11Desktop::createObserver(Pid pid, ObserverCallback callback,
                                                       AXError& error) {
    if (!processExists(pid)) {
        error = AXError::invalidUIElement;
        return nullptr;
    }
    // Held over both taking the id and storing the observer. `nextID` also numbers the
    // reconfiguration handlers, so an id is not shared between the two maps.
    std::lock_guard lock(state_->mutex);
    const auto id = state_->nextID++;
    auto observer = std::make_shared<Observer>(state_, pid, std::move(callback), id);
    state_->observers[id] = {pid, observer};
    error = AXError::success;
    return observer;
}

}  // namespace orvane::platform
