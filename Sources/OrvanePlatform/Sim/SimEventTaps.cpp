/*
 * Keeps a chain of event taps in memory along with a log of posted events, all guarded by one
 * mutex. Creating a tap adds it to the chain, reading the chain first drops the invalidated taps,
 * and posting logs the event before handing it to the attached poster.
 */
#include "SimEventTaps.h"

#include <algorithm>

namespace orvane::platform {

std::shared_ptr<EventTap> SimEventTaps::createTap(TapPlacement placement, EventMask mask,
                                                  EventTap::Callback callback) {
    std::lock_guard lock(mutex_);
    if (refused_) return nullptr;
    auto tap = std::make_shared<EventTap>(placement, mask, std::move(callback));
    // With head placement, making A and then B leaves the chain as B, A; any other placement goes
    // to the end.
    if (placement == TapPlacement::head)
        taps_.insert(taps_.begin(), tap);
    else
        taps_.push_back(tap);
    return tap;
}

bool SimEventTaps::post(const TapEvent& event) {
    // Copied under the lock but called after it, because the mutex is not recursive and a poster
    // that asks for chain() would deadlock.
    Poster poster;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(event);
        poster = poster_;
    }
    if (poster) poster(event);
    return true;
}

std::vector<KeyChord> SimEventTaps::setKeys(EventTap& tap, std::vector<KeyChord> keys) {
    std::vector<KeyChord> refused;
    {
        std::lock_guard lock(mutex_);
        for (const KeyChord& chord : keys)
            if (std::find(heldByOthers_.begin(), heldByOthers_.end(), chord) != heldByOthers_.end())
                refused.push_back(chord);
    }
    // The tap gets the whole list, refused chords included; only the return value tells them
    // apart.
    tap.storeKeys(std::move(keys));
    return refused;
}

std::optional<PlistArray> SimEventTaps::copySymbolicHotKeys() {
    std::lock_guard lock(mutex_);
    return symbolicHotKeys_;
}

void SimEventTaps::setSymbolicHotKeys(std::optional<PlistArray> entries) {
    std::lock_guard lock(mutex_);
    symbolicHotKeys_ = std::move(entries);
}

void SimEventTaps::setHeldByOthers(std::vector<KeyChord> chords) {
    std::lock_guard lock(mutex_);
    heldByOthers_ = std::move(chords);
}

void SimEventTaps::setRefused(bool refused) {
    std::lock_guard lock(mutex_);
    refused_ = refused;
}

void SimEventTaps::setPoster(Poster poster) {
    std::lock_guard lock(mutex_);
    poster_ = std::move(poster);
}

std::vector<std::shared_ptr<EventTap>> SimEventTaps::chain() {
    std::lock_guard lock(mutex_);
    std::erase_if(taps_, [](const auto& tap) { return !tap->isValid(); });
    return taps_;
}

std::size_t SimEventTaps::tapCount() {
    return chain().size();
}

std::vector<TapEvent> SimEventTaps::posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

}  // namespace orvane::platform
