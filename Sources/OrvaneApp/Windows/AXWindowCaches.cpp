/*
 * Holds two independent maps, each behind its own mutex, and answers from them without calling the
 * window system. Lookups return copies, so no caller keeps a reference into a map after its lock
 * is released. The two locks are not taken together, which leaves no lock order to respect, but a
 * reader may find a window in one map and not in the other.
 */
#include "Windows/AXWindowCaches.h"

#include <unordered_set>

namespace orvane {

using namespace platform;

namespace {

// Continues from the iterator that erase returns, because the erased one is invalid. An empty
// `keep` empties the map. The caller holds the lock of the map it passes.
template <class Map>
void keepOnly(Map& map, const std::set<WindowNumber>& keep) {
    for (auto it = map.begin(); it != map.end();)
        it = keep.count(it->first) ? std::next(it) : map.erase(it);
}

}  // namespace

std::optional<Pid> AXWindowCaches::owner(WindowNumber window) const {
    std::lock_guard guard(ownersLock_);
    auto it = knownOwners_.find(window);
    if (it == knownOwners_.end()) return std::nullopt;
    return it->second;
}

void AXWindowCaches::storeOwner(WindowNumber window, Pid pid) {
    std::lock_guard guard(ownersLock_);
    knownOwners_[window] = pid;
}

void AXWindowCaches::mergeOwners(const std::map<WindowNumber, Pid>& owners) {
    std::lock_guard guard(ownersLock_);
    for (const auto& [window, pid] : owners) knownOwners_[window] = pid;
}

std::optional<AXElement> AXWindowCaches::element(WindowNumber window) const {
    std::lock_guard guard(elementsLock_);
    auto it = elements_.find(window);
    if (it == elements_.end()) return std::nullopt;
    return it->second;
}

void AXWindowCaches::removeElement(WindowNumber window) {
    std::lock_guard guard(elementsLock_);
    elements_.erase(window);
}

void AXWindowCaches::mergeElements(const std::map<WindowNumber, AXElement>& fresh) {
    // Built before the lock is taken, so hashing the elements holds up no other thread.
    std::unordered_set<AXElement> freshElements;
    for (const auto& [window, element] : fresh) freshElements.insert(element);
    std::lock_guard guard(elementsLock_);
    for (auto it = elements_.begin(); it != elements_.end();) {
        // With {5: A, 6: B} cached and {7: A} fresh, entry 5 goes because A now answers for 7, 6
        // stays, and 7 is added below. A number present in `fresh` is kept here, since the next
        // loop overwrites it.
        const bool movedAway = freshElements.count(it->second) && !fresh.count(it->first);
        it = movedAway ? elements_.erase(it) : std::next(it);
    }
    for (const auto& [window, element] : fresh) elements_.insert_or_assign(window, element);
}

void AXWindowCaches::forgetAllExcept(const std::set<WindowNumber>& keep) {
    {
        // This scope ends before the second lock is taken, so the two are not nested.
        std::lock_guard guard(ownersLock_);
        keepOnly(knownOwners_, keep);
    }
    std::lock_guard guard(elementsLock_);
    keepOnly(elements_, keep);
}

std::size_t AXWindowCaches::ownerCount() const {
    std::lock_guard guard(ownersLock_);
    return knownOwners_.size();
}

std::size_t AXWindowCaches::elementCount() const {
    std::lock_guard guard(elementsLock_);
    return elements_.size();
}

}  // namespace orvane
