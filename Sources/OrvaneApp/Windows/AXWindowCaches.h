#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "AXElement.h"
#include "Geometry.h"

namespace orvane {

/// The window system's per-window hints that outlive one call: the owning process of each
/// window and its Accessibility element. Entries are hints: an element is checked against
/// its window number before every use (by the caller), an owner is trusted until the window
/// is forgotten. One per process, owned by the program's services and shared by the window
/// system and the window mover. Any thread; each lock covers its own map access only, never
/// an Accessibility or window-list call.
class AXWindowCaches {
  public:
    std::optional<platform::Pid> owner(platform::WindowNumber window) const;
    void storeOwner(platform::WindowNumber window, platform::Pid pid);
    /// The given owners replace cached ones.
    void mergeOwners(const std::map<platform::WindowNumber, platform::Pid>& owners);

    std::optional<platform::AXElement> element(platform::WindowNumber window) const;
    void removeElement(platform::WindowNumber window);
    /// Fresh elements replace cached ones. An element that now answers for another window
    /// leaves the entry of the window it answered for before, so no stale element stays
    /// cached under a number it no longer reports.
    void mergeElements(const std::map<platform::WindowNumber, platform::AXElement>& fresh);

    /// Keeps only the entries of both maps whose window is in `keep`.
    void forgetAllExcept(const std::set<platform::WindowNumber>& keep);

    std::size_t ownerCount() const;
    std::size_t elementCount() const;

  private:
    mutable std::mutex ownersLock_;
    std::map<platform::WindowNumber, platform::Pid> knownOwners_;
    mutable std::mutex elementsLock_;
    std::map<platform::WindowNumber, platform::AXElement> elements_;
};

}  // namespace orvane
