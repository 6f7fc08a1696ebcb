// Parking beside a window manager, and the transient windows that go with their owner.
//
// Parking moves a window of a hidden workspace so far into a corner that at most a sliver
// shows. A window manager keeps part of every window on screen, so there a parked window is
// iconified through the manager and told to readers as mapped at the parked position; a
// move back into sight maps it again. Transient windows (dialogs) are other top-levels here:
// they are parked and brought back with their owner.

#include <algorithm>

#include "X11/X11Desktop.h"
#include "X11/X11DesktopState.h"

namespace orvane::platform {

namespace {

/// Most of a frame that may show, on the smaller side of its overlap with a monitor.
constexpr std::int32_t sliver = 2;

}  // namespace

bool X11Desktop::outOfSight(std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height) {
    const auto monitors = knownMonitors();
    for (const auto& m : monitors) {
        const std::int32_t overlapX = std::min(x + width, m.x + m.width) - std::max(x, m.x);
        const std::int32_t overlapY = std::min(y + height, m.y + m.height) - std::max(y, m.y);
        if (std::min(std::max(overlapX, 0), std::max(overlapY, 0)) > sliver) return false;
    }
    return !monitors.empty();
}

bool X11Desktop::parkedThroughManager(xcb_window_t window) {
    return mirror_.read([&](const X11Mirror::Desktop& d) {
        auto it = d.parked.find(window);
        return it != d.parked.end() && !it->second.leaving;
    });
}

bool X11Desktop::parkOrReturn(const X11WindowFacts& f, std::int32_t x, std::int32_t y) {
    const auto& e = f.frameExtents;
    const std::int32_t width = f.width + static_cast<std::int32_t>(e[0] + e[1]);
    const std::int32_t height = f.height + static_cast<std::int32_t>(e[2] + e[3]);
    const bool parked = parkedThroughManager(f.window);
    const xcb_atom_t hidden = x_->ewmh()._NET_WM_STATE_HIDDEN;
    const std::int32_t insideX = x + static_cast<std::int32_t>(e[0]);
    const std::int32_t insideY = y + static_cast<std::int32_t>(e[2]);
    if (outOfSight(x, y, width, height)) {
        parkTransients(f.window, x, y, width, height);
        if (!hasWindowManager()) return false;
        if (!parked)
            x_->sendClientMessage(
                x_->root(), f.window, x_->atoms().wmChangeState, {3, 0, 0, 0, 0},
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                !holdingWrites());
        mirror_.write([&](X11Mirror::Desktop& d) {
            auto& entry = d.parked[f.window];
            entry.x = insideX;
            entry.y = insideY;
            // A new iconify request: hidden is what the server has to show again.
            if (!parked) entry.seenHidden = false;
            entry.leaving = false;
            d.presentParked(f.window, hidden);
            return 0;
        });
        const std::uint32_t at[2] = {static_cast<std::uint32_t>(insideX),
                                     static_cast<std::uint32_t>(insideY)};
        xcb_change_property(x_->raw(), XCB_PROP_MODE_REPLACE, f.window, x_->atoms().parked,
                            XCB_ATOM_CARDINAL, 32, 2, at);
        flushWrite();
        return true;
    }
    if (parked) {
        mirror_.write([&](X11Mirror::Desktop& d) {
            auto& entry = d.parked[f.window];
            entry.x = insideX;
            entry.y = insideY;
            entry.leaving = true;
            d.presentParked(f.window, hidden);
            return 0;
        });
        xcb_delete_property(x_->raw(), f.window, x_->atoms().parked);
        // Mapping an iconic client is how ICCCM brings it back; the manager carries it out.
        wrote(f.window, xcb_map_window(x_->raw(), f.window).sequence, true);
        flushWrite();
    }
    returnTransients(f.window);
    return false;
}

void X11Desktop::parkTransients(xcb_window_t owner, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height) {
    for (const auto& t : shownTransientsOf(owner)) {
        const auto& e = t.frameExtents;
        const std::int32_t tWidth = t.width + static_cast<std::int32_t>(e[0] + e[1]);
        const std::int32_t tHeight = t.height + static_cast<std::int32_t>(e[2] + e[3]);
        const std::int32_t cornerX = t.x - static_cast<std::int32_t>(e[0]);
        const std::int32_t cornerY = t.y - static_cast<std::int32_t>(e[2]);
        if (outOfSight(cornerX, cornerY, tWidth, tHeight)) continue;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->parkedTransients.count(t.window)) continue;
            state_->parkedTransients[t.window] = {owner, cornerX, cornerY};
        }
        // The owner's corner, or the one its other edge gives a narrower window.
        std::int32_t toX = x;
        if (!outOfSight(toX, y, tWidth, tHeight)) toX = x + width - tWidth;
        (void)height;
        configureWindow(t, Point{static_cast<double>(toX), static_cast<double>(y)}, std::nullopt,
                        {0, 0});
    }
}

void X11Desktop::returnTransients(xcb_window_t owner) {
    std::vector<std::pair<xcb_window_t, State::ParkedTransient>> back;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->parkedTransients.empty()) return;
        for (auto it = state_->parkedTransients.begin(); it != state_->parkedTransients.end();) {
            if (it->second.owner == owner || it->first == owner) {
                if (it->second.owner == owner) back.emplace_back(*it);
                it = state_->parkedTransients.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& [window, at] : back) {
        auto facts =
            mirror_.read([&](const X11Mirror::Desktop& d) -> std::optional<X11WindowFacts> {
                const auto* f = d.find(window);
                if (!f) return std::nullopt;
                return *f;
            });
        if (facts)
            configureWindow(*facts, Point{static_cast<double>(at.x), static_cast<double>(at.y)},
                            std::nullopt, {0, 0});
    }
}

}  // namespace orvane::platform
