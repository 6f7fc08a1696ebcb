/*
 * Answers which spaces windows lie on and which spaces the displays show, through optional
 * SkyLight functions. Each query first calls `entries`, which loads them on first use, and gives
 * false or an empty set when the functions it needs are absent. `spacesOf` and `displayUUIDs`
 * supply the two sides that the queries compare.
 */
#include "Windows/WindowSpaces.h"

#include <algorithm>

namespace orvane {

using namespace platform;

WindowSpaces::WindowSpaces(WindowServer& windowServer, DisplayServer& displays)
    : windowServer_(windowServer), displays_(displays) {}

const WindowSpaces::Entries& WindowSpaces::entries() {
    // Concurrent first callers wait for one load. A failed load is not retried: the flags then
    // keep their initial values.
    std::call_once(loaded_, [this] {
        auto skyLight = windowServer_.loadSkyLight();
        if (!skyLight) return;
        entries_.spaces = skyLight->mainConnectionID && skyLight->copySpacesForWindows &&
                          skyLight->managedDisplayGetCurrentSpace;
        // Kept apart from `spaces` because `isOnVisibleSpace` works without the space type.
        entries_.spaceType = static_cast<bool>(skyLight->spaceGetType);
        entries_.skyLight = std::move(*skyLight);
    });
    return entries_;
}

std::vector<SpaceID> WindowSpaces::spacesOf(const Entries& e,
                                            const std::vector<WindowNumber>& windows) {
    auto spaces =
        e.skyLight.copySpacesForWindows(e.skyLight.mainConnectionID(), spacesMask, windows);
    // An unreadable answer becomes an empty list, which the callers treat as being on no space.
    return spaces ? std::move(*spaces) : std::vector<SpaceID>{};
}

bool WindowSpaces::anyOnFullScreenSpace(const std::vector<WindowNumber>& windows) {
    if (windows.empty()) return false;
    const auto& e = entries();
    if (!e.spaces || !e.spaceType) return false;
    const auto spaces = spacesOf(e, windows);
    const ConnectionID connection = e.skyLight.mainConnectionID();
    return std::any_of(spaces.begin(), spaces.end(), [&](SpaceID space) {
        return e.skyLight.spaceGetType(connection, space) == fullScreenSpaceType;
    });
}

bool WindowSpaces::isOnFullScreenSpace(WindowNumber window) {
    return anyOnFullScreenSpace({window});
}

std::vector<std::string> WindowSpaces::displayUUIDs() {
    std::vector<std::string> uuids;
    for (const auto& screen : displays_.screens()) {
        // A screen without a number or UUID is left out, so the list may be shorter than the
        // number of screens.
        if (!screen.screenNumber) continue;
        if (auto uuid = displays_.uuidString(*screen.screenNumber))
            uuids.push_back(std::move(*uuid));
    }
    return uuids;
}

bool WindowSpaces::isOnVisibleSpace(WindowNumber window) {
    const auto& e = entries();
    if (!e.spaces) return false;
    const auto spaces = spacesOf(e, {window});
    if (spaces.empty()) return false;
    // Collects the current space of every display, then looks for an overlap: a window on spaces 3
    // and 7 is visible when the displays show 7 and 9.
    std::set<SpaceID> current;
    for (const auto& uuid : displayUUIDs())
        current.insert(
            e.skyLight.managedDisplayGetCurrentSpace(e.skyLight.mainConnectionID(), uuid));
    return std::any_of(spaces.begin(), spaces.end(),
                       [&](SpaceID space) { return current.count(space) != 0; });
}

std::set<std::string> WindowSpaces::displaysShowingFullScreen() {
    std::set<std::string> showing;
    const auto& e = entries();
    if (!e.spaces || !e.spaceType) return showing;
    for (auto& uuid : displayUUIDs()) {
        const ConnectionID connection = e.skyLight.mainConnectionID();
        const SpaceID space = e.skyLight.managedDisplayGetCurrentSpace(connection, uuid);
        // The UUID is moved into the result only after its last use as a lookup key.
        if (e.skyLight.spaceGetType(connection, space) == fullScreenSpaceType)
            showing.insert(std::move(uuid));
    }
    return showing;
}

}  // namespace orvane
