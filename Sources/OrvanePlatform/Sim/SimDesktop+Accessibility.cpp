/*
 * Plays the part of the Accessibility interface for the simulated desktop: elements are tokens
 * decoded on every call, and their attributes are read from or written to the shared model. Most
 * calls pass through one gate, which waits as the application would, then takes the model lock,
 * checks trust, injected failures and validity, runs the call's own body and logs the result. The
 * read and write helpers rely on that gate, since they look up applications and windows without
 * checking that they exist. Window numbers and observers take shorter paths of their own, and
 * asking for an element's process does not touch the model.
 */
#include <algorithm>
#include <cmath>

#include "Sim/SimDesktop.h"
#include "Sim/SimDesktopModel.h"

namespace orvane::platform {

namespace {

AXElement windowElementOf(const SimDesktop::Model::Window& w) {
    return makeElement(ElementKind::window, w.spec.pid, w.number);
}

// Packs the process above bit 16 and the menu index into the low 12 bits, so process 500 and menu
// 3 give 500 * 65536 + 3 = 32768003. A menu bar item and its menu share this payload and differ
// only in element kind.
std::uint64_t menuPayload(Pid pid, std::uint32_t menu) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pid)) << 16) | (menu & 0xFFF);
}

// Packs the process from bit 24, the menu in bits 12 to 23 and the item in bits 0 to 11. Process
// 1, menu 2, item 3 give 16777216 + 8192 + 3 = 16785411. Each index has 12 bits, so values up to
// 4095 stay distinct.
std::uint64_t itemPayload(Pid pid, std::uint32_t menu, std::uint32_t item) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pid)) << 24) |
           ((menu & 0xFFF) << 12) | (item & 0xFFF);
}

// Steps are counted from the base, not from zero: with base 100 and step 8, a value of 113 is
// 1.625 steps up, rounds to 2 and gives 116. A missing, zero or negative step leaves the value
// alone.
double roundToStep(double value, std::optional<double> step, double base) {
    if (!step || !(*step > 0)) return value;
    return base + std::round((value - base) / *step) * *step;
}

}  // namespace

/// What every Accessibility call does before it reaches the model: the latency and the
/// unanswered time-out of the application (waited without the lock), then the injected
/// failures and the trust check.
struct CallGate {
    SimDesktop::Model& model;
    Runtime& runtime;

    /// Waits as the application makes the caller wait; false when it never answers.
    bool wait(const AXElement& element) {
        double latency = 0;
        // Negative means the application answers; an unresponsive one replaces it with a time to
        // wait.
        double timeout = -1;
        {
            std::lock_guard lock(model.mutex);
            auto app = model.apps.find(element.pid);
            // An unknown process causes no wait; the validity check that follows decides the
            // answer.
            if (app == model.apps.end()) return true;
            latency = app->second.latency;
            if (app->second.unresponsive) {
                timeout = SimDesktop::defaultMessagingTimeout;
                const auto appToken = makeElement(ElementKind::application, element.pid,
                                                  static_cast<std::uint32_t>(element.pid))
                                          .token;
                // The element's own time-out wins, then the one set on its application, then the
                // default.
                if (auto t = model.timeouts.find(element.token); t != model.timeouts.end())
                    timeout = t->second;
                else if (auto a = model.timeouts.find(appToken); a != model.timeouts.end())
                    timeout = a->second;
            }
        }
        // The sleeps come after the lock is released, so other work can use the model meanwhile.
        // Both apply to an unresponsive application: a latency of 0.5 and a time-out of 2 make the
        // caller wait 2.5 seconds before it fails.
        if (latency > 0) runtime.sleepFor(latency);
        if (timeout >= 0) {
            runtime.sleepFor(timeout);
            return false;
        }
        return true;
    }
};

/// Under the model lock: the injected failure for this call, if one is left.
static std::optional<AXError> takeFailure(SimDesktop::Model& model, std::string_view name,
                                          Pid pid) {
    // The first entry that matches is used up by one, and an entry without a process matches every
    // process. Spent entries are passed over, so several entries for the same name are consumed in
    // list order.
    for (auto& f : model.failures) {
        if (f.remaining <= 0 || f.name != name || (f.pid && *f.pid != pid)) continue;
        --f.remaining;
        return f.error;
    }
    return std::nullopt;
}

// Gives the window a call is logged and counted under. Application and menu elements belong to no
// window; close buttons, tabs and the like count for the window they sit in.
static std::optional<WindowNumber> windowOf(const ElementRef& ref) {
    if (ref.kind == ElementKind::none || ref.kind == ElementKind::application ||
        ref.kind == ElementKind::menuBar || ref.kind == ElementKind::menuBarItem ||
        ref.kind == ElementKind::menu || ref.kind == ElementKind::menuItem)
        return std::nullopt;
    return ref.window;
}

/// One Accessibility call as every call goes: the application's wait, then (under the
/// model lock) trust, injected failures and the element's validity, then `body`; the call
/// is logged with its answer. `body` may fill in the call's value.
template <class Body>
static AXError gatedCall(SimDesktop::Model& m, Runtime& runtime, AXCall call, const ElementRef& ref,
                         Body&& body) {
    // The wait must come before the lock, because it takes the same lock briefly and then sleeps.
    const bool answered = CallGate{m, runtime}.wait(call.element);
    std::lock_guard lock(m.mutex);
    // The order decides which error is seen. An injected failure is consumed only when the
    // application answered and the process is trusted, and it hides an invalid element. The body
    // runs last, so it may count on a valid element and a held lock.
    if (!answered)
        call.result = AXError::cannotComplete;
    else if (!m.trusted)
        call.result = AXError::apiDisabled;
    else if (auto failure = takeFailure(m, call.name, call.element.pid))
        call.result = *failure;
    else if (!m.isValid(ref))
        call.result = AXError::invalidUIElement;
    else
        call.result = body(call);
    // Failed calls are counted too. Asking whether an attribute is settable counts as a read, and
    // reads of the focused window, main window or frontmost state are flagged separately.
    if (call.kind == AXCall::Kind::set || call.kind == AXCall::Kind::perform)
        m.countWrite(call.window);
    else if (call.kind == AXCall::Kind::copy || call.kind == AXCall::Kind::settable)
        m.countRead(call.window, call.name == "AXFocusedWindow" || call.name == "AXMainWindow" ||
                                     call.name == "AXFrontmost");
    // Logged after the body has run, so the entry holds both the result and the value the body
    // filled in.
    m.calls.push_back(call);
    return call.result;
}

bool SimDesktop::isProcessTrusted() {
    std::lock_guard lock(model_->mutex);
    return model_->trusted;
}

// Makes a token for any process number, running or not; later calls on it find out whether it is
// valid.
AXElement SimDesktop::application(Pid pid) {
    return makeElement(ElementKind::application, pid, static_cast<std::uint32_t>(pid));
}

void SimDesktop::setMessagingTimeout(const AXElement& element, double seconds) {
    std::lock_guard lock(model_->mutex);
    // Zero or less removes the element's own setting, so it falls back to its application's
    // time-out or the default.
    if (seconds <= 0)
        model_->timeouts.erase(element.token);
    else
        model_->timeouts[element.token] = seconds;
}

/// Reads an attribute of a valid element (model lock held).
static AXError readAttribute(SimDesktop::Model& m, const ElementRef& ref, std::string_view name,
                             AXValue& out) {
    // The lookups here use at() or plain indexing, so the caller must have passed the validity
    // check under the same lock. Nothing is written to `out` unless the read succeeds.
    const auto& app = m.apps.at(ref.pid);
    const Pid pid = ref.pid;
    auto windowList = [&](const std::vector<WindowNumber>& numbers) {
        std::vector<AXElement> elements;
        for (auto n : numbers) elements.push_back(windowElementOf(m.windows.at(n)));
        return elements;
    };
    switch (ref.kind) {
        case ElementKind::application:
            if (name == "AXWindows" || name == "AXChildren")
                return out = windowList(m.listedWindows(pid)), AXError::success;
            // Both names give the same window, the one the model holds as focused.
            if (name == "AXFocusedWindow" || name == "AXMainWindow") {
                auto focused = m.focusedWindow(pid);
                if (!focused) return AXError::noValue;
                out = windowElementOf(m.windows.at(*focused));
                return AXError::success;
            }
            if (name == "AXMenuBar") {
                if (app.spec.menus.empty()) return AXError::noValue;
                out = makeElement(ElementKind::menuBar, pid, static_cast<std::uint32_t>(pid));
                return AXError::success;
            }
            if (name == "AXRole") return out = std::string("AXApplication"), AXError::success;
            if (name == "AXTitle") {
                if (!app.spec.name) return AXError::noValue;
                return out = *app.spec.name, AXError::success;
            }
            if (name == "AXHidden") return out = app.hidden, AXError::success;
            if (name == "AXFrontmost") return out = (m.active == pid), AXError::success;
            if (name == "AXEnhancedUserInterface")
                return out = app.enhancedUserInterface, AXError::success;
            // An unknown name is attributeUnsupported, while a known attribute with nothing to
            // show is noValue. isAttributeSettable depends on the difference, so keep it when
            // adding attributes.
            return AXError::attributeUnsupported;
        case ElementKind::window: {
            const auto& w = m.windows.at(ref.window);
            if (name == "AXRole") return out = w.spec.role, AXError::success;
            if (name == "AXSubrole") {
                // An empty subrole means the window has none, whereas an empty title is still a
                // title and is returned.
                if (w.spec.subrole.empty()) return AXError::noValue;
                return out = w.spec.subrole, AXError::success;
            }
            if (name == "AXTitle") return out = w.title, AXError::success;
            if (name == "AXPosition") return out = Point{w.frame.x, w.frame.y}, AXError::success;
            if (name == "AXSize")
                return out = Size{w.frame.width, w.frame.height}, AXError::success;
            if (name == "AXMinimized") return out = w.minimized, AXError::success;
            if (name == "AXFullScreen") return out = w.fullScreen, AXError::success;
            if (name == "AXMain") return out = (app.main == w.number), AXError::success;
            if (name == "AXModal") return out = w.spec.modal, AXError::success;
            if (name == "AXParent")
                return out = makeElement(ElementKind::application, pid,
                                         static_cast<std::uint32_t>(pid)),
                       AXError::success;
            if (name == "AXCloseButton") {
                if (!w.spec.closeButton) return AXError::noValue;
                return out = makeElement(ElementKind::closeButton, pid, w.number), AXError::success;
            }
            // Built in a fixed order: the close button, the tab group, child windows as they stand
            // in zOrder, and the web content's scroll area.
            if (name == "AXChildren") {
                std::vector<AXElement> children;
                if (w.spec.closeButton)
                    children.push_back(makeElement(ElementKind::closeButton, pid, w.number));
                // A group with a single tab is not shown as a child; it appears from the second
                // tab on.
                if (w.tabGroup && m.tabGroups.at(*w.tabGroup).tabs.size() >= 2)
                    children.push_back(makeElement(ElementKind::tabGroup, pid, w.number));
                for (auto n : m.zOrder) {
                    const auto& c = m.windows.at(n);
                    // A child window counts only when it belongs to the same process as its
                    // parent.
                    if (c.spec.parent == w.number && c.spec.pid == pid)
                        children.push_back(windowElementOf(c));
                }
                if (w.spec.webArea)
                    children.push_back(makeElement(ElementKind::scrollArea, pid, w.number));
                return out = children, AXError::success;
            }
            return AXError::attributeUnsupported;
        }
        case ElementKind::titleBarButton:
            if (name == "AXRole") return out = std::string("AXButton"), AXError::success;
            if (name == "AXSubrole")
                return out = m.windows.at(ref.window).buttons.at(ref.index).subrole,
                       AXError::success;
            if (name == "AXWindow")
                return out = makeElement(ElementKind::window, pid, ref.window), AXError::success;
            return AXError::attributeUnsupported;
        case ElementKind::closeButton:
            if (name == "AXRole") return out = std::string("AXButton"), AXError::success;
            if (name == "AXSubrole") return out = std::string("AXCloseButton"), AXError::success;
            if (name == "AXEnabled") return out = true, AXError::success;
            return AXError::attributeUnsupported;
        case ElementKind::tabGroup: {
            if (name == "AXRole") return out = std::string("AXTabGroup"), AXError::success;
            if (name == "AXChildren") {
                std::vector<AXElement> tabs;
                const auto& g = m.tabGroups.at(*m.windows.at(ref.window).tabGroup);
                // A tab is named by its window and its position in the group: tab 2 of window 7
                // carries 7 * 65536 + 2 = 458754.
                for (std::uint32_t i = 0; i < g.tabs.size(); ++i)
                    tabs.push_back(makeElement(ElementKind::tab, pid,
                                               (static_cast<std::uint64_t>(ref.window) << 16) | i));
                return out = tabs, AXError::success;
            }
            return AXError::attributeUnsupported;
        }
        case ElementKind::tab: {
            const auto& g = m.tabGroups.at(*m.windows.at(ref.window).tabGroup);
            // The group may have shrunk since the element was made, so the index is checked again.
            // As the element holds a position, not a window, it refers to whichever tab stands
            // there now.
            if (ref.index >= g.tabs.size()) return AXError::invalidUIElement;
            if (name == "AXRole") return out = std::string("AXRadioButton"), AXError::success;
            if (name == "AXTitle")
                return out = m.windows.at(g.tabs[ref.index]).title, AXError::success;
            if (name == "AXValue") return out = (g.selected == g.tabs[ref.index]), AXError::success;
            return AXError::attributeUnsupported;
        }
        case ElementKind::scrollArea:
            if (name == "AXRole") return out = std::string("AXScrollArea"), AXError::success;
            // The web area is reached only through the scroll area, which carries the same window
            // number, so a caller walks window, scroll area, web area.
            if (name == "AXChildren")
                return out = std::vector<AXElement>{makeElement(ElementKind::webArea, pid,
                                                                ref.window)},
                       AXError::success;
            return AXError::attributeUnsupported;
        case ElementKind::webArea:
            if (name == "AXRole") return out = std::string("AXWebArea"), AXError::success;
            if (name == "AXChildren") return out = std::vector<AXElement>{}, AXError::success;
            return AXError::attributeUnsupported;
        case ElementKind::menuBar: {
            if (name == "AXRole") return out = std::string("AXMenuBar"), AXError::success;
            if (name == "AXChildren") {
                std::vector<AXElement> items;
                for (std::uint32_t i = 0; i < app.spec.menus.size(); ++i)
                    items.push_back(
                        makeElement(ElementKind::menuBarItem, pid, menuPayload(pid, i)));
                return out = items, AXError::success;
            }
            return AXError::attributeUnsupported;
        }
        case ElementKind::menuBarItem:
            if (name == "AXRole") return out = std::string("AXMenuBarItem"), AXError::success;
            if (name == "AXTitle") return out = app.spec.menus[ref.index].title, AXError::success;
            // The bar item wraps exactly one menu, and that menu holds the items, so a walk needs
            // one more level than the titles suggest.
            if (name == "AXChildren")
                return out = std::vector<AXElement>{makeElement(ElementKind::menu, pid,
                                                                menuPayload(pid, ref.index))},
                       AXError::success;
            return AXError::attributeUnsupported;
        case ElementKind::menu: {
            if (name == "AXRole") return out = std::string("AXMenu"), AXError::success;
            if (name == "AXChildren") {
                std::vector<AXElement> items;
                for (std::uint32_t i = 0; i < app.spec.menus[ref.index].items.size(); ++i)
                    items.push_back(
                        makeElement(ElementKind::menuItem, pid, itemPayload(pid, ref.index, i)));
                return out = items, AXError::success;
            }
            return AXError::attributeUnsupported;
        }
        case ElementKind::menuItem: {
            const auto& item = app.spec.menus[ref.index].items[ref.item];
            if (name == "AXRole") return out = std::string("AXMenuItem"), AXError::success;
            if (name == "AXTitle") {
                // An item without a title is still listed among the children and can be asked for
                // its enabled state.
                if (!item.title) return AXError::noValue;
                return out = *item.title, AXError::success;
            }
            if (name == "AXEnabled") return out = item.enabled, AXError::success;
            return AXError::attributeUnsupported;
        }
        case ElementKind::none:
            break;
    }
    return AXError::invalidUIElement;
}

AXError SimDesktop::copyAttribute(const AXElement& element, std::string_view attribute,
                                  AXValue& out) {
    // Cleared before the gate, so a time-out or refusal leaves no value from an earlier call
    // behind.
    out = std::monostate{};
    const auto ref = decodeElement(element);
    AXCall call{AXCall::Kind::copy,     element, windowOf(ref),
                std::string(attribute), {},      AXError::success};
    return gatedCall(*model_, runtime_, std::move(call), ref, [&](AXCall& c) {
        const auto result = readAttribute(*model_, ref, attribute, out);
        if (result != AXError::success) out = std::monostate{};
        // Copied into the log entry, which therefore shows what the caller received.
        c.value = out;
        return result;
    });
}

// Finds the application's element under a point by walking its windows in zOrder and taking the
// first hit. Windows of other applications are skipped, even where they lie over the point. The
// call is logged without a window, since it is made on the application.
AXError SimDesktop::copyElementAtPosition(const AXElement& application, Point point,
                                          AXElement& element) {
    element = {};
    const auto ref = decodeElement(application);
    AXCall call{AXCall::Kind::copy,    application, std::nullopt,
                "AXElementAtPosition", {},          AXError::success};
    return gatedCall(*model_, runtime_, std::move(call), ref, [&](AXCall& c) {
        if (ref.kind != ElementKind::application) return AXError::illegalArgument;
        // All four edges count as inside, so two rectangles that touch share their border and the
        // one tested first wins.
        auto inside = [&](const Rect& r) {
            return r.x <= point.x && point.x <= r.x + r.width && r.y <= point.y &&
                   point.y <= r.y + r.height;
        };
        for (WindowNumber number : model_->zOrder) {
            const auto& w = model_->windows.at(number);
            if (w.spec.pid != ref.pid) continue;
            // Buttons are tested before the frame of their own window, which would otherwise
            // swallow a point on them. They also answer where their region reaches beyond the
            // frame.
            for (std::uint32_t i = 0; i < w.buttons.size(); ++i) {
                if (!inside(w.buttons[i].region)) continue;
                element = makeElement(ElementKind::titleBarButton, ref.pid,
                                      (static_cast<std::uint64_t>(number) << 16) | i);
                c.value = element;
                return AXError::success;
            }
            if (inside(w.frame)) {
                element = makeElement(ElementKind::window, ref.pid, number);
                c.value = element;
                return AXError::success;
            }
        }
        return AXError::noValue;
    });
}

// Reads the attribute first to learn whether the element has it at all, then decides from the kind
// and name. The probed value is thrown away.
AXError SimDesktop::isAttributeSettable(const AXElement& element, std::string_view attribute,
                                        bool& out) {
    out = false;
    const auto ref = decodeElement(element);
    AXCall call{AXCall::Kind::settable, element, windowOf(ref),
                std::string(attribute), {},      AXError::success};
    return gatedCall(*model_, runtime_, std::move(call), ref, [&](AXCall& c) {
        AXValue probe;
        const auto read = readAttribute(*model_, ref, attribute, probe);
        // An attribute that merely has no value now still exists, so the question goes on to be
        // answered.
        if (read != AXError::success && read != AXError::noValue) return read;
        // Elements of other kinds leave `out` false and still report success, because the
        // attribute is known but cannot be written.
        if (ref.kind == ElementKind::window) {
            const auto& w = model_->windows.at(ref.window);
            out = attribute == "AXPosition" || attribute == "AXMinimized" ||
                  attribute == "AXMain" || attribute == "AXFullScreen" ||
                  (attribute == "AXSize" && w.spec.sizeSettable);
        } else if (ref.kind == ElementKind::application) {
            out = attribute == "AXEnhancedUserInterface" || attribute == "AXFrontmost" ||
                  attribute == "AXHidden";
        }
        c.value = out;
        return AXError::success;
    });
}

/// Writes an attribute of a valid element (model lock held).
static AXError writeAttribute(SimDesktop::Model& m, const ElementRef& ref, std::string_view name,
                              const AXValue& value) {
    if (ref.kind == ElementKind::application) {
        auto& app = m.apps.at(ref.pid);
        if (name == "AXEnhancedUserInterface") {
            auto flag = axBool(value);
            if (!flag) return AXError::illegalArgument;
            app.enhancedUserInterface = *flag;
            return AXError::success;
        }
        if (name == "AXFrontmost") {
            auto flag = axBool(value);
            if (!flag) return AXError::illegalArgument;
            // Writing false is accepted but does nothing, as no other application is named to take
            // over.
            if (*flag) m.activate(ref.pid);
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    if (ref.kind != ElementKind::window) return AXError::attributeUnsupported;
    auto& w = m.windows.at(ref.window);
    if (name == "AXPosition") {
        auto p = axPoint(value);
        if (!p) return AXError::illegalArgument;
        Rect f = w.frame;
        // The flags passed to setFrame say what really changed: writing the position a window
        // already has passes false for both.
        const bool moved = f.x != p->x || f.y != p->y;
        f.x = p->x;
        f.y = p->y;
        m.setFrame(w, f, moved, false);
        return AXError::success;
    }
    if (name == "AXSize") {
        auto s = axSize(value);
        if (!s) return AXError::illegalArgument;
        // Checked after the type, so a malformed size gives illegalArgument even for a window of
        // fixed size.
        if (!w.spec.sizeSettable) return AXError::attributeUnsupported;
        const double minW = w.spec.minSize ? w.spec.minSize->width : 0;
        const double minH = w.spec.minSize ? w.spec.minSize->height : 0;
        // Steps are counted from the minimum size, or from zero without one. With a minimum of 100
        // and a step of 10, a width of 134 becomes 130.
        double width = roundToStep(
            s->width, w.spec.sizeStep ? std::optional(w.spec.sizeStep->width) : std::nullopt, minW);
        double height = roundToStep(
            s->height, w.spec.sizeStep ? std::optional(w.spec.sizeStep->height) : std::nullopt,
            minH);
        // Limits come after rounding. With a minimum of 100 and a step of 10, a request for 40
        // rounds to 40 and is raised to 100. The maximum is applied last, so it may leave a size
        // off the step: 158 rounds to 160 and a maximum of 155 cuts it to 155.
        width = std::max(width, minW);
        height = std::max(height, minH);
        if (w.spec.maxSize) {
            width = std::min(width, w.spec.maxSize->width);
            height = std::min(height, w.spec.maxSize->height);
        }
        Rect f = w.frame;
        // Compared with the adjusted size, not the requested one, so a request that rounds back to
        // the current size is no resize.
        const bool resized = f.width != width || f.height != height;
        f.width = width;
        f.height = height;
        m.setFrame(w, f, false, resized);
        return AXError::success;
    }
    if (name == "AXMinimized") {
        auto flag = axBool(value);
        if (!flag) return AXError::illegalArgument;
        m.setMinimized(w, *flag);
        return AXError::success;
    }
    if (name == "AXFullScreen") {
        auto flag = axBool(value);
        if (!flag) return AXError::illegalArgument;
        m.setFullScreen(w, *flag);
        return AXError::success;
    }
    if (name == "AXMain") {
        auto flag = axBool(value);
        if (!flag) return AXError::illegalArgument;
        auto& app = m.apps.at(ref.pid);
        // Writing false, or naming the window that is already main, succeeds without posting
        // anything. A real change posts the main window notice before the focused window notice.
        if (*flag && app.main != w.number) {
            app.main = w.number;
            const auto element = windowElementOf(w);
            m.postAX(ref.pid, element, "AXMainWindowChanged");
            m.postAX(ref.pid, element, "AXFocusedWindowChanged");
        }
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError SimDesktop::setAttribute(const AXElement& element, std::string_view attribute,
                                 const AXValue& value) {
    const auto ref = decodeElement(element);
    AXCall call{AXCall::Kind::set,      element, windowOf(ref),
                std::string(attribute), value,   AXError::success};
    return gatedCall(*model_, runtime_, std::move(call), ref,
                     [&](AXCall&) { return writeAttribute(*model_, ref, attribute, value); });
}

// Supports raising a window and pressing a close button or menu item; any other pairing of element
// and action is actionUnsupported.
AXError SimDesktop::performAction(const AXElement& element, std::string_view action) {
    const auto ref = decodeElement(element);
    AXCall call{AXCall::Kind::perform, element, windowOf(ref),
                std::string(action),   {},      AXError::success};
    return gatedCall(*model_, runtime_, std::move(call), ref, [&](AXCall&) {
        if (ref.kind == ElementKind::window && action == "AXRaise") {
            model_->raiseWithinApp(ref.window);
        } else if (ref.kind == ElementKind::closeButton && action == "AXPress") {
            model_->close(ref.window);
        } else if (ref.kind == ElementKind::menuItem && action == "AXPress") {
            const auto& item = model_->apps.at(ref.pid).spec.menus[ref.index].items[ref.item];
            if (!item.enabled) return AXError::cannotComplete;
            if (item.action)
                runtime_.mainQueue().asyncAfter(delayFromSeconds(item.delay), item.action);
        } else {
            return AXError::actionUnsupported;
        }
        return AXError::success;
    });
}

// Takes its own path instead of the gate: it does not wait for the application, use up injected
// failures or count as a read. It is still logged, and `out` stays 0 on each error.
AXError SimDesktop::windowNumber(const AXElement& element, WindowNumber& out) {
    out = 0;
    const auto ref = decodeElement(element);
    std::lock_guard lock(model_->mutex);
    AXCall call{AXCall::Kind::windowNumber, element, windowOf(ref), "", {}, AXError::success};
    if (!model_->trusted) {
        call.result = AXError::apiDisabled;
    } else if (ref.kind != ElementKind::window) {
        call.result = AXError::illegalArgument;
    } else if (!model_->isValid(ref)) {
        call.result = AXError::invalidUIElement;
    } else {
        const auto& w = model_->windows.at(ref.window);
        // With the override on, the reported number replaces the real one, and a missing reported
        // number gives 0 with success.
        out = w.reportedOverride ? w.reportedNumber.value_or(0) : w.number;
        call.value = static_cast<double>(out);
    }
    model_->calls.push_back(call);
    return call.result;
}

AXError SimDesktop::pidOf(const AXElement& element, Pid& out) {
    // The process is part of the element itself; no message reaches the application.
    out = element.pid;
    return AXError::success;
}

// Sets `error` on every path and returns null unless it is success. Lack of trust is reported
// first, then an unknown process, then the error set for that application. The call neither waits
// for the application nor enters the call log.
std::shared_ptr<AXObserver> SimDesktop::createObserver(Pid pid, ObserverCallback callback,
                                                       AXError& error) {
    std::lock_guard lock(model_->mutex);
    auto app = model_->apps.find(pid);
    if (!model_->trusted)
        error = AXError::apiDisabled;
    else if (app == model_->apps.end())
        error = AXError::invalidUIElement;
    else if (app->second.observerError)
        error = *app->second.observerError;
    else
        error = AXError::success;
    if (error != AXError::success) return nullptr;
    // The same id goes to the observer and serves as its key in the model's table, which ties the
    // two together.
    const auto id = model_->nextObserver++;
    auto observer = std::make_shared<Observer>(*model_, pid, std::move(callback), id);
    model_->observers[id] = {pid, observer};
    return observer;
}

}  // namespace orvane::platform
