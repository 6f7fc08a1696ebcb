/*
 * Keeps a map from window to earlier frame under one mutex, which also covers the stopping flag,
 * so calls may come from different threads. At shutdown beginStopping() has to precede
 * restoreAll(), or a later park() could add an entry after the map was emptied.
 */
#include "Placeholders/PlaceholderParkingStrategy.h"

namespace orvane {

void PlaceholderParkingStrategy::unpark(const std::vector<uint32_t>& windowIDs) {
    std::lock_guard guard(mutex_);
    for (uint32_t id : windowIDs) parked_.erase(id);
}

void PlaceholderParkingStrategy::park(const std::vector<uint32_t>& windowIDs,
                                      const std::map<uint32_t, Rect>& knownFrames) {
    std::lock_guard guard(mutex_);
    if (stopping_) return;
    for (uint32_t id : windowIDs) {
        auto known = knownFrames.find(id);
        // A window already in the map keeps its first frame, the one from before it was parked; an
        // id without a known frame is not recorded and so not restored.
        if (known != knownFrames.end()) parked_.try_emplace(id, known->second);
    }
}

void PlaceholderParkingStrategy::forgetAllExcept(const std::set<uint32_t>& keep) {
    std::lock_guard guard(mutex_);
    std::erase_if(parked_, [&](const auto& entry) { return !keep.count(entry.first); });
}

void PlaceholderParkingStrategy::beginStopping() {
    std::lock_guard guard(mutex_);
    stopping_ = true;
}

void PlaceholderParkingStrategy::restoreAll() {
    std::map<uint32_t, Rect> parked;
    {
        std::lock_guard guard(mutex_);
        // The swap empties the map, so a second restoreAll() moves nothing.
        parked.swap(parked_);
    }
    // The lock is not held across the window system's calls.
    for (const auto& [id, frame] : parked) windowSystem_->setFrame(id, frame);
}

std::set<uint32_t> PlaceholderParkingStrategy::parkedWindowIDs() const {
    std::lock_guard guard(mutex_);
    std::set<uint32_t> ids;
    for (const auto& entry : parked_) ids.insert(entry.first);
    return ids;
}

}  // namespace orvane
