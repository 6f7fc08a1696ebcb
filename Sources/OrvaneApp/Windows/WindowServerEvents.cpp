/*
 * Turns bursts of window server notifications into single calls of one handler on the main queue.
 * The constructor registers the callbacks, `received` records each notification and queues at most
 * one delivery, and that delivery reads and resets the shared flags.
 */
#include "Windows/WindowServerEvents.h"

#include <utility>

namespace orvane {

WindowServerEvents::WindowServerEvents(std::optional<platform::SkyLight> skyLight,
                                       Scheduler& mainQueue)
    : mainQueue_(mainQueue) {
    if (!skyLight || !skyLight->mainConnectionID || !skyLight->registerConnectionNotifyProc ||
        !skyLight->requestNotificationsForWindows)
        return;
    connection_ = skyLight->mainConnectionID();
    request_ = std::move(skyLight->requestNotificationsForWindows);
    bool allRegistered = true;
    for (const std::uint32_t type : {changed, reordered, windowCreated, windowDestroyed}) {
        // The registration can outlive this object, so the callback tests `alive_` before touching
        // `this`.
        const auto result = skyLight->registerConnectionNotifyProc(
            connection_,
            [this, alive = std::weak_ptr<int>(alive_)](std::uint32_t delivered) {
                if (alive.lock()) received(delivered);
            },
            type);
        if (result != 0) allRegistered = false;
    }
    isAvailable_ = allRegistered;
}

void WindowServerEvents::setOnChange(ChangeHandler onChange) {
    onChange_ = std::move(onChange);
}

void WindowServerEvents::received(std::uint32_t type) {
    if (!onChange_) return;
    // Recorded before the `pending_` test, so a window created while a delivery is already queued
    // still counts in it.
    if (type == windowCreated || type == windowDestroyed) cameOrWent_ = true;
    if (pending_) return;
    pending_ = true;
    mainQueue_.async([this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.lock()) return;
        // Both flags are reset before the handler runs, so a notification arriving during it
        // queues a new delivery instead of being lost.
        const bool cameOrWent = std::exchange(cameOrWent_, false);
        pending_ = false;
        if (onChange_) onChange_(cameOrWent);
    });
}

void WindowServerEvents::watch(const std::vector<platform::WindowNumber>& windows) {
    if (!request_) return;
    if (windows == watched_) return;
    watched_ = windows;
    if (watched_.empty())
        (void)request_(connection_, nullptr, 0);
    else
        (void)request_(connection_, watched_.data(), static_cast<std::int32_t>(watched_.size()));
}

}  // namespace orvane
