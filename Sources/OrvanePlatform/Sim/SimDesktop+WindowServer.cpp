/*
 * Plays the part of the window server: window lists, a table of SkyLight functions, display facts
 * and screens, all read from one model under its mutex. Window rows are cut from the front-to-back
 * order and then filtered by the option bits. The SkyLight functions and the reconfiguration
 * subscription hold a bare pointer to the model and lock it when they run, so the model must
 * outlive them. Display bounds are measured downwards from the top, while screens are measured
 * upwards from the bottom of the main display.
 */
#include <algorithm>

#include "Sim/SimDesktop.h"
#include "Sim/SimDesktopModel.h"
#include "WindowList.h"

namespace orvane::platform {

namespace {

// The caller must hold the model's mutex. The window name is left out when the title is empty, and
// the owner name when the process is unknown or unnamed, so readers must expect either key to be
// absent.
PlistValue rowOf(const SimDesktop::Model& m, const SimDesktop::Model::Window& w) {
    // Keys in byte order, so that each one is appended.
    PlistDict bounds;
    bounds.reserve(4);
    bounds.emplace("Height", w.frame.height);
    bounds.emplace("Width", w.frame.width);
    bounds.emplace("X", w.frame.x);
    bounds.emplace("Y", w.frame.y);
    PlistDict row;
    // Seven is the size with both optional keys present.
    row.reserve(7);
    row.emplace(WindowList::bounds, std::move(bounds));
    row.emplace(WindowList::isOnscreen, m.isOnScreen(w));
    row.emplace(WindowList::layer, w.spec.layer);
    if (!w.title.empty()) row.emplace(WindowList::name, w.title);
    row.emplace(WindowList::number, std::int64_t{w.number});
    auto app = m.apps.find(w.spec.pid);
    if (app != m.apps.end() && app->second.spec.name)
        row.emplace(WindowList::ownerName, *app->second.spec.name);
    row.emplace(WindowList::ownerPID, std::int64_t{w.spec.pid});
    return row;
}

}  // namespace

std::optional<PlistArray> SimDesktop::copyWindowInfo(std::uint32_t options,
                                                     WindowNumber relativeTo) {
    std::lock_guard lock(model_->mutex);
    // Counted before the availability check, so calls that return nullopt are in the totals too.
    model_->countRead(std::nullopt, true);
    ++model_->counts.windowLists;
    const auto& m = *model_;
    if (!m.windowListAvailable) return std::nullopt;
    const bool onScreenOnly = options & WindowList::optionOnScreenOnly;
    const bool above = options & WindowList::optionOnScreenAboveWindow;
    const bool below = options & WindowList::optionOnScreenBelowWindow;
    const bool including = options & WindowList::optionIncludingWindow;
    const bool noDesktop = options & WindowList::optionExcludeDesktopElements;

    // The rows come from the half-open range begin to end. With order 7, 5, 3 and relativeTo 5,
    // above gives 7, or 7 and 5 with including; below gives 3, or 5 and 3 with including.
    std::size_t begin = 0;
    std::size_t end = m.zOrder.size();
    if ((above || below) && relativeTo != 0) {
        auto it = std::find(m.zOrder.begin(), m.zOrder.end(), relativeTo);
        // A relative window that is not in the order leaves the full range, as does asking for
        // above and below together.
        if (it != m.zOrder.end()) {
            const auto index = static_cast<std::size_t>(it - m.zOrder.begin());
            if (above && !below) end = index + (including ? 1 : 0);
            if (below && !above) begin = index + (including ? 0 : 1);
        }
    }
    PlistArray rows;
    rows.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        // Throws if the order names a window that the table lacks, so the two must be changed
        // together.
        const auto& w = m.windows.at(m.zOrder[i]);
        // Without above or below, including narrows the list to the one window asked for.
        if (including && !above && !below && w.number != relativeTo) continue;
        if (noDesktop && w.spec.desktopElement) continue;
        if (onScreenOnly && !m.isOnScreen(w)) continue;
        rows.push_back(rowOf(m, w));
    }
    return rows;
}

// Each function is set only if its name is not among the missing entries; the others keep the
// default that SkyLight gives them. The choice is made at load time, so later changes to the
// missing set do not affect a table already handed out.
std::optional<SkyLight> SimDesktop::loadSkyLight() {
    std::lock_guard lock(model_->mutex);
    if (!model_->skyLightAvailable) return std::nullopt;
    const auto& missing = model_->missingSkyLightEntries;
    auto present = [&](const char* name) { return !missing.count(name); };
    Model* m = model_.get();
    constexpr ConnectionID connection = 0x5A1;
    SkyLight sky;
    if (present("SLSMainConnectionID")) sky.mainConnectionID = [] { return connection; };
    if (present("SLSRegisterConnectionNotifyProc")) {
        sky.registerConnectionNotifyProc = [m](ConnectionID, SkyLight::NotifyProc proc,
                                               std::uint32_t type) {
            std::lock_guard lock(m->mutex);
            // A result can be scripted for each notification type, and 0 is the default. A
            // non-zero result acts as a refusal: it is returned and the callback is not stored.
            auto scripted = m->skyLightRegistrationResults.find(type);
            const std::int32_t result =
                scripted == m->skyLightRegistrationResults.end() ? 0 : scripted->second;
            if (result == 0) m->notifyProcs.emplace_back(type, std::move(proc));
            return result;
        };
    }
    if (present("SLSRequestNotificationsForWindows")) {
        sky.requestNotificationsForWindows = [m](ConnectionID, const WindowNumber* windows,
                                                 std::int32_t count) {
            std::lock_guard lock(m->mutex);
            // Replaces the previous list instead of adding to it, so a caller must pass the
            // complete set each time. A negative count is treated as zero.
            m->watched.assign(windows, windows + std::max(count, 0));
            return std::int32_t{0};
        };
    }
    if (present("SLSCopySpacesForWindows")) {
        sky.copySpacesForWindows =
            [m](ConnectionID, std::int32_t,
                const std::vector<WindowNumber>& windows) -> std::optional<std::vector<SpaceID>> {
            // Results follow the order of the windows and are not made unique: two windows on
            // space 3 give 3 twice. Unknown windows add nothing, so positions in the result do not
            // line up with the input.
            std::lock_guard lock(m->mutex);
            std::vector<SpaceID> result;
            for (auto number : windows) {
                auto it = m->windows.find(number);
                if (it == m->windows.end()) continue;
                const auto& w = it->second;
                // A window on all spaces expands to the spaces of the display that holds its own
                // space, without those of type 4.
                if (w.spec.allSpaces) {
                    if (const auto* d = m->display(m->displayOfSpace(w.space)))
                        for (auto s : d->spaces)
                            if (m->spaces.at(s).type != 4) result.push_back(s);
                } else {
                    result.push_back(w.space);
                }
            }
            return result;
        };
    }
    if (present("SLSManagedDisplayGetCurrentSpace")) {
        sky.managedDisplayGetCurrentSpace = [m](ConnectionID, std::string_view uuid) -> SpaceID {
            std::lock_guard lock(m->mutex);
            // The match uses the model's identifier even for a display marked unreadable, so this
            // can succeed where uuidString gives nullopt. An unknown identifier yields 0.
            for (const auto& d : m->displays)
                if (m->uuidOf(d) == uuid) return d.current;
            return 0;
        };
    }
    if (present("SLSSpaceGetType")) {
        sky.spaceGetType = [m](ConnectionID, SpaceID space) -> std::int32_t {
            std::lock_guard lock(m->mutex);
            // An unknown space reports type 0, not an error.
            auto it = m->spaces.find(space);
            return it == m->spaces.end() ? 0 : it->second.type;
        };
    }
    if (present("SLSSetConnectionProperty")) {
        sky.setConnectionProperty = [m](ConnectionID connection, ConnectionID owner,
                                        std::string_view key, bool value) -> std::int32_t {
            std::lock_guard lock(m->mutex);
            // The call is only logged, in order, and reported as a success. The key is copied
            // because a view may not outlive the call.
            m->connectionProperties.push_back({connection, owner, std::string(key), value});
            return 0;
        };
    }
    return sky;
}

// ---- DisplayServer

std::vector<DisplayID> SimDesktop::onlineDisplays() {
    std::lock_guard lock(model_->mutex);
    model_->countRead(std::nullopt);
    std::vector<DisplayID> ids;
    for (const auto& d : model_->displays) ids.push_back(d.id);
    return ids;
}

// The simulation treats every online display as active, and the call counts as the same kind of
// read.
std::vector<DisplayID> SimDesktop::activeDisplays() {
    return onlineDisplays();
}

// An unknown display yields a default Rect; the lookups below likewise fall back to false or 0.
Rect SimDesktop::bounds(DisplayID id) {
    std::lock_guard lock(model_->mutex);
    const auto* d = model_->display(id);
    return d ? d->spec.bounds : Rect{};
}

DisplayID SimDesktop::mainDisplay() {
    std::lock_guard lock(model_->mutex);
    return model_->main;
}

bool SimDesktop::isBuiltin(DisplayID id) {
    std::lock_guard lock(model_->mutex);
    const auto* d = model_->display(id);
    return d && d->spec.builtin;
}

std::uint32_t SimDesktop::vendorNumber(DisplayID id) {
    std::lock_guard lock(model_->mutex);
    const auto* d = model_->display(id);
    return d ? d->spec.vendor : 0;
}

std::uint32_t SimDesktop::modelNumber(DisplayID id) {
    std::lock_guard lock(model_->mutex);
    const auto* d = model_->display(id);
    return d ? d->spec.model : 0;
}

// Gives nullopt both for an unknown display and for one whose identifier is marked unreadable.
std::optional<std::string> SimDesktop::uuidString(DisplayID id) {
    std::lock_guard lock(model_->mutex);
    const auto* d = model_->display(id);
    if (!d || !d->spec.uuidReadable) return std::nullopt;
    return model_->uuidOf(*d);
}

std::vector<Screen> SimDesktop::screens() {
    std::lock_guard lock(model_->mutex);
    model_->countRead(std::nullopt);
    const auto* mainDisplay = model_->display(model_->main);
    // The main display's height is the pivot for flipping the vertical axis; without a main
    // display it is 0.
    const double height = mainDisplay ? mainDisplay->spec.bounds.height : 0;
    auto screenOf = [&](const Model::Display& d) {
        const Rect& b = d.spec.bounds;
        Screen s;
        s.screenNumber = d.id;
        s.localizedName = d.spec.name;
        s.backingScaleFactor = d.spec.backingScale;
        // The new y is the distance from the main display's bottom edge up to this display's
        // bottom edge. With a main height of 900, a display at y 0 that is 1080 high gets 900 -
        // 1080 = -180.
        s.frame = ScreenRect{b.x, height - (b.y + b.height), b.width, b.height};
        // The menu bar takes height only, since the origin is at the bottom, while a bottom dock
        // also raises the origin. A height of 900 with a bar of 25 and a dock of 70 leaves 805,
        // starting 70 higher.
        s.visibleFrame = ScreenRect{s.frame.x + d.spec.dockLeft, s.frame.y + d.spec.dockBottom,
                                    b.width - d.spec.dockLeft - d.spec.dockRight,
                                    b.height - d.spec.menuBar - d.spec.dockBottom};
        return s;
    };
    std::vector<Screen> list;
    // The main screen goes first whatever its place in the model; the rest keep the model's order.
    // A display kept out of the screen list is still reported by onlineDisplays.
    if (mainDisplay && mainDisplay->spec.inScreenList) list.push_back(screenOf(*mainDisplay));
    for (const auto& d : model_->displays)
        if (d.id != model_->main && d.spec.inScreenList) list.push_back(screenOf(d));
    return list;
}

Subscription SimDesktop::onReconfiguration(ReconfigurationCallback callback) {
    std::lock_guard lock(model_->mutex);
    const auto id = model_->nextHandler++;
    model_->reconfigurationHandlers[id] = std::move(callback);
    // The closure removes the handler by id, so it needs no reference to the callback itself.
    return Subscription([m = model_.get(), id] {
        std::lock_guard lock(m->mutex);
        m->reconfigurationHandlers.erase(id);
    });
}

ScreenPoint SimDesktop::mouseLocation() {
    std::lock_guard lock(model_->mutex);
    return model_->mouse;
}

}  // namespace orvane::platform
