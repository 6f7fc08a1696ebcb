#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "Geometry.h"
#include "SkyLight.h"

namespace orvane {

/// The program's one link to the window server's own change notifications. It registers
/// one callback for four notification types on the main connection, lets its user choose
/// the windows whose changes the server reports, and folds every notification of one
/// main-queue turn into one call of `onChange`, telling whether a window came or went.
///
/// Without the private framework, or with an entry missing, it is inert: unavailable,
/// `watch` does nothing and nothing arrives. When only some registrations fail it is
/// unavailable, yet the registrations that took still deliver and `watch` still asks.
///
/// Main thread only. One per process, owned by the program's services; the registrations
/// last for the life of the backend and hold this object weakly.
class WindowServerEvents {
  public:
    /// Folded together: "something changed".
    static constexpr std::uint32_t changed = 808;
    static constexpr std::uint32_t reordered = 815;
    /// A window came or went.
    static constexpr std::uint32_t windowCreated = 1325;
    static constexpr std::uint32_t windowDestroyed = 1326;

    using ChangeHandler = std::function<void(bool cameOrWent)>;

    /// `skyLight` is the backend's framework (none when it cannot be loaded); deliveries
    /// are posted to `mainQueue`, which must outlive the object.
    WindowServerEvents(std::optional<platform::SkyLight> skyLight, Scheduler& mainQueue);
    WindowServerEvents(const WindowServerEvents&) = delete;
    WindowServerEvents& operator=(const WindowServerEvents&) = delete;

    /// True only when the framework, its three entries and all four registrations took.
    bool isAvailable() const { return isAvailable_; }
    platform::ConnectionID connection() const { return connection_; }

    /// Replaces the change callback; an empty one drops notifications until set again.
    void setOnChange(ChangeHandler onChange);
    bool hasOnChange() const { return static_cast<bool>(onChange_); }

    /// Asks the window server to report changes of exactly these windows, unless this very
    /// list (same numbers, same order) was the last one asked for.
    void watch(const std::vector<platform::WindowNumber>& windows);

  private:
    void received(std::uint32_t type);

    platform::ConnectionID connection_ = 0;
    std::function<std::int32_t(platform::ConnectionID, const platform::WindowNumber*, std::int32_t)>
        request_;
    bool isAvailable_ = false;
    ChangeHandler onChange_;
    std::vector<platform::WindowNumber> watched_;
    bool pending_ = false;
    bool cameOrWent_ = false;
    Scheduler& mainQueue_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orvane
