/*
 * Keeps a snapshot of where our own windows take the mouse, so other threads can test a point
 * without asking the host. refresh() rebuilds it on each notice, and readers share its lock.
 */
#include "Shortcuts/OwnWindows.h"

namespace orvane {

OwnWindows::OwnWindows(platform::WindowHost* host, platform::DisplayServer& displays)
    : host_(host), displays_(displays) {}

void OwnWindows::start() {
    if (!host_ || observer_.isActive()) return;
    observer_ = host_->observeOwnWindows([this] { refresh(); });
    refresh();
}

void OwnWindows::refresh() {
    const double mainHeight = displays_.bounds(displays_.mainDisplay()).height;
    std::vector<Rect> frames;
    for (const platform::OwnWindowState& window : host_->ownWindowStates()) {
        if (!window.visible || window.ignoresMouse || !(window.alpha > 0) || !window.partlyVisible)
            continue;
        const platform::ScreenRect& f = window.frame;
        // Flips a frame measured from the bottom: with a main height of 1000, y 100 and height 200
        // give 700.
        frames.push_back({f.x, mainHeight - (f.y + f.height), f.width, f.height});
    }
    // The list is built before locking, so readers wait just for the move.
    std::lock_guard guard(lock_);
    frames_ = std::move(frames);
}

bool OwnWindows::covers(const platform::Point& p) const {
    std::lock_guard guard(lock_);
    for (const Rect& r : frames_)
        if (r.x <= p.x && p.x <= r.x + r.width && r.y <= p.y && p.y <= r.y + r.height) return true;
    return false;
}

std::vector<Rect> OwnWindows::frames() const {
    std::lock_guard guard(lock_);
    return frames_;
}

}  // namespace orvane
