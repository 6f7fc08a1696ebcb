/*
 * Runs a list of registered callbacks whenever the left mouse button is released. The global and
 * local monitors share one handler, which queues dismissAll on the main queue instead of running
 * it inside the event callback.
 */
#include "Overlays/TransientOverlays.h"

namespace orvane {

void TransientOverlays::dismissAll() {
    // A dismisser may register another; run the ones present now.
    const auto count = dismissers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied out first, because a callback that registers another can make the vector
        // reallocate while this one is running.
        auto dismiss = dismissers_[i];
        if (dismiss) dismiss();
    }
}

void TransientOverlays::start(platform::EventMonitors& monitors) {
    if (!monitors_.empty()) return;
    // The queued block may outlive this object, so it checks the flag before it uses `this`.
    std::weak_ptr<bool> alive = alive_;
    auto post = [this, alive] {
        main_.async([this, alive] {
            if (auto a = alive.lock(); a && *a) dismissAll();
        });
    };
    const auto mask = platform::maskOf(platform::InputEvent::Type::leftMouseUp);
    if (auto global =
            monitors.addGlobalMonitor(mask, [post](const platform::InputEvent&) { post(); }))
        monitors_.push_back(std::move(*global));
    if (auto local = monitors.addLocalMonitor(
            mask, [post](const platform::InputEvent& e) -> std::optional<platform::InputEvent> {
                post();
                return e;
            }))
        monitors_.push_back(std::move(*local));
}

}  // namespace orvane
