// Full screen as the space questions know it. X has no spaces of its own: a client in
// _NET_WM_STATE_FULLSCREEN lies on a full-screen space of its own, which the monitor holding
// its centre shows while it is the topmost such client there; a monitor without one shows
// the one desktop. Ordinary windows lie on no space, so the questions about them keep the
// answers they have without spaces.

#include "X11/X11Desktop.h"
#include "X11/X11DesktopState.h"

namespace orvane::platform {

namespace {

constexpr SpaceID desktopSpace = 1;
/// A full-screen space is this bit with its window's XID.
constexpr SpaceID fullScreenSpaceBit = SpaceID{1} << 32;
constexpr std::int32_t fullScreenSpaceType = 4;

}  // namespace

X11Desktop::FullScreenSpaces X11Desktop::fullScreenSpaces() {
    FullScreenSpaces spaces;
    if (!x_->isAlive()) return spaces;
    const xcb_atom_t fullScreen = x_->ewmh()._NET_WM_STATE_FULLSCREEN;
    mirror_.read([&](const X11Mirror::Desktop& d) {
        // Bottom to top, so that the topmost full-screen client of a monitor is the one shown.
        for (xcb_window_t w : d.stackingOrder()) {
            const X11WindowFacts* f = d.find(w);
            if (!f || !f->viewable || f->overrideRedirect || isOurs(w) ||
                !f->hasNetState(fullScreen))
                continue;
            // A parked one lies out of sight, on no monitor.
            const std::int64_t cx = std::int64_t{f->x} + f->width / 2;
            const std::int64_t cy = std::int64_t{f->y} + f->height / 2;
            for (const auto& m : d.monitors) {
                if (cx < m.x || cx >= std::int64_t{m.x} + m.width || cy < m.y ||
                    cy >= std::int64_t{m.y} + m.height)
                    continue;
                spaces.clients.insert(w);
                spaces.shown[m.uuid()] = w;
                break;
            }
        }
        return 0;
    });
    return spaces;
}

void X11Desktop::addSpaceEntries(SkyLight& sky) {
    sky.copySpacesForWindows =
        [this](ConnectionID, std::int32_t,
               const std::vector<WindowNumber>& windows) -> std::optional<std::vector<SpaceID>> {
        if (!x_->isAlive()) return std::nullopt;
        const auto clients = fullScreenSpaces().clients;
        std::vector<SpaceID> spaces;
        for (WindowNumber w : windows)
            if (clients.count(w)) spaces.push_back(fullScreenSpaceBit | w);
        return spaces;
    };
    sky.managedDisplayGetCurrentSpace = [this](ConnectionID, std::string_view uuid) {
        const auto shown = fullScreenSpaces().shown;
        const auto it = shown.find(std::string(uuid));
        return it == shown.end() ? desktopSpace : fullScreenSpaceBit | it->second;
    };
    sky.spaceGetType = [](ConnectionID, SpaceID space) {
        return space & fullScreenSpaceBit ? fullScreenSpaceType : std::int32_t{0};
    };
}

void X11Desktop::noteSpaces(const xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7F;
    switch (type) {
        case XCB_PROPERTY_NOTIFY:
            if (reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom !=
                x_->ewmh()._NET_WM_STATE)
                return;
            break;
        case XCB_CONFIGURE_NOTIFY: {
            // Only a full-screen client's move or a monitor's change can change what shows.
            const auto window =
                reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            const xcb_atom_t fullScreen = x_->ewmh()._NET_WM_STATE_FULLSCREEN;
            const bool matters =
                window == x_->root() || mirror_.read([&](const X11Mirror::Desktop& d) {
                    const X11WindowFacts* f = d.find(window);
                    return f && f->hasNetState(fullScreen);
                });
            if (!matters) {
                std::lock_guard lock(state_->mutex);
                if (state_->shownFullScreen.empty()) return;
            }
            break;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY:
            break;
        default:
            return;
    }
    auto shown = fullScreenSpaces().shown;
    std::lock_guard lock(state_->mutex);
    if (shown == state_->shownFullScreen) return;
    state_->shownFullScreen = std::move(shown);
    state_->postNote(SystemEvent::activeSpaceDidChange, std::nullopt);
}

}  // namespace orvane::platform
