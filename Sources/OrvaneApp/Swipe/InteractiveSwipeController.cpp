/*
 * Creates and tears down the controller, and reports the window numbers of its covers from the
 * opaque and the clear pool alike.
 */
#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

// Make controllers through this: `weak_from_this` gives an empty pointer unless a shared pointer
// owns the object, and the asynchronous steps would then do nothing.
std::shared_ptr<InteractiveSwipeController> InteractiveSwipeController::create(
    Services services, Callbacks callbacks) {
    return std::make_shared<InteractiveSwipeController>(std::move(services), std::move(callbacks));
}

InteractiveSwipeController::InteractiveSwipeController(Services services, Callbacks callbacks)
    : callbacks(std::move(callbacks)), services_(std::move(services)) {}

InteractiveSwipeController::~InteractiveSwipeController() {
    discardDestinations();
    for (auto& [displayUUID, window] : pool) window->close();
    for (auto& [displayUUID, window] : clearPool) window->close();
}

std::set<std::uint32_t> InteractiveSwipeController::coverIDs() const {
    std::set<std::uint32_t> ids;
    for (const auto& [displayUUID, window] : pool) ids.insert(window->number());
    for (const auto& [displayUUID, window] : clearPool) ids.insert(window->number());
    return ids;
}

}  // namespace orvane
