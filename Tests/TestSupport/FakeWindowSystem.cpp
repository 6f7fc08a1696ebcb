/*
 * Carries out window moves in a table of frames and keeps a log of them. A setter notes the time,
 * sleeps for its simulated cost with the mutex free, then calls `record`, which updates the frame
 * and appends the move in one locked step. The lane in the log comes from a thread-local that
 * `inLane` sets around its body. Readers get copies taken under the same mutex.
 */
#include "TestSupport/FakeWindowSystem.h"

#include <cstdio>

namespace orvane::testing {

namespace {
// Belongs to the thread and not to an object, so parallel lanes don't see each other's value.
// Empty outside `inLane`, which `describe` prints as "-".
thread_local std::optional<int32_t> currentLane;

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
}  // namespace

std::string FakeWindowSystem::Move::describe() const {
    std::string text = kind + " " + std::to_string(windowID) + " (" + numberText(frame.x) + ", " +
                       numberText(frame.y);
    if (kind == "frame") text += ", " + numberText(frame.width) + ", " + numberText(frame.height);
    text += ") lane " + (lane ? std::to_string(*lane) : std::string("-"));
    return text;
}

void FakeWindowSystem::setExtraDelay(uint32_t windowID, double seconds) {
    std::lock_guard guard(mutex_);
    extraDelay_[windowID] = seconds;
}

void FakeWindowSystem::openWindow(uint32_t windowID, const Rect& frame) {
    std::lock_guard guard(mutex_);
    frames_[windowID] = frame;
}

double FakeWindowSystem::nowMs() const {
    return std::chrono::duration<double, std::milli>(clock_.uptime() - start_).count();
}

// Reading and replacing the frame happen under one lock, so `change` must not call back into this
// object. A window without an entry gets one, and `change` then starts from a default `Rect`.
// Moves are logged in the order they finish: one begun at 0 that sleeps longer can follow one
// begun at 10.
void FakeWindowSystem::record(std::string kind, uint32_t windowID, double atMs,
                              std::function<Rect(const Rect&)> change) {
    std::lock_guard guard(mutex_);
    auto& frame = frames_[windowID];
    frame = change(frame);
    moves_.push_back(Move{atMs, std::move(kind), windowID, frame, currentLane});
}

void FakeWindowSystem::setFrame(uint32_t windowID, const Rect& frame) {
    const double at = nowMs();
    double extra = 0;
    {
        std::lock_guard guard(mutex_);
        if (auto found = extraDelay_.find(windowID); found != extraDelay_.end())
            extra = found->second;
    }
    // With a latency of 5 and an extra of 10 this sleeps 20; when the sum is zero, `sleep_` isn't
    // called at all.
    if (writeLatency * 2 + extra > 0) sleep_(writeLatency * 2 + extra);
    record("frame", windowID, at, [&](const Rect&) { return frame; });
}

void FakeWindowSystem::setPosition(uint32_t windowID, double x, double y) {
    const double at = nowMs();
    if (writeLatency > 0) sleep_(writeLatency);
    // The size is read after the sleep, so one that another thread set meanwhile is kept.
    record("position", windowID, at, [&](const Rect& old) {
        return Rect{x, y, old.width, old.height};
    });
}

void FakeWindowSystem::rememberOwners(const std::map<uint32_t, int32_t>& owners) {
    std::lock_guard guard(mutex_);
    for (const auto& [id, pid] : owners) owners_[id] = pid;
}

void FakeWindowSystem::inLane(int32_t pid, const std::function<void()>& body) {
    // Saved so that a nested call hands the thread back to the enclosing lane.
    const auto outer = currentLane;
    currentLane = pid;
    body();
    currentLane = outer;
}

std::vector<FakeWindowSystem::Move> FakeWindowSystem::moves() const {
    std::lock_guard guard(mutex_);
    return moves_;
}

std::vector<std::string> FakeWindowSystem::log() const {
    std::vector<std::string> lines;
    for (const auto& move : moves()) lines.push_back(move.describe());
    return lines;
}

void FakeWindowSystem::clearMoves() {
    std::lock_guard guard(mutex_);
    moves_.clear();
}

std::optional<Rect> FakeWindowSystem::frame(uint32_t windowID) const {
    std::lock_guard guard(mutex_);
    auto found = frames_.find(windowID);
    if (found == frames_.end()) return std::nullopt;
    return found->second;
}

std::map<uint32_t, int32_t> FakeWindowSystem::rememberedOwners() const {
    std::lock_guard guard(mutex_);
    return owners_;
}

}  // namespace orvane::testing
