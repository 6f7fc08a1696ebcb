/*
 * Keeps a hand as a centre and one offset per finger; each step changes one or both and then
 * appends a frame with the resulting absolute positions. Steps build on the state the previous one
 * left, so their order matters, and they return the script for chaining.
 */
#include "TestSupport/FrameScript.h"

namespace orvane::testing {

std::vector<TouchPoint> FrameScript::touches() const {
    std::vector<TouchPoint> touches;
    for (const TouchPoint& offset : offsets_)
        touches.push_back({centre_.x + offset.x, centre_.y + offset.y});
    return touches;
}

void FrameScript::emit(double time) {
    frames_.push_back({touches(), time});
}

FrameScript& FrameScript::land(std::size_t n, TouchPoint centroid, float spread, double time) {
    centre_ = centroid;
    spread_ = spread;
    const TouchPoint cross[] = {{spread, 0}, {-spread, 0}, {0, spread}, {0, -spread}};
    offsets_.clear();
    // Fingers past the fourth get a zero offset and so lie exactly on the centre.
    for (std::size_t i = 0; i < n; ++i) offsets_.push_back(i < 4 ? cross[i] : TouchPoint{});
    emit(time);
    return *this;
}

FrameScript& FrameScript::moveTo(TouchPoint centroid, double time) {
    centre_ = centroid;
    emit(time);
    return *this;
}

FrameScript& FrameScript::moveBy(float dx, float dy, double time) {
    return moveTo({centre_.x + dx, centre_.y + dy}, time);
}

FrameScript& FrameScript::spreadTo(float spread, double time) {
    // Going from 0.25 to 0.5 doubles every offset, including those from `add`. A current spread of
    // 0 would divide by zero, so the fingers go to the centre instead.
    const float scale = spread_ == 0 ? 0 : spread / spread_;
    for (TouchPoint& offset : offsets_) offset = {offset.x * scale, offset.y * scale};
    spread_ = spread;
    emit(time);
    return *this;
}

FrameScript& FrameScript::lift(std::size_t k, double time) {
    // The count is unsigned, so subtracting a larger k would wrap; it empties the hand instead.
    offsets_.resize(k >= offsets_.size() ? 0 : offsets_.size() - k);
    emit(time);
    return *this;
}

FrameScript& FrameScript::liftAll(double time) {
    return lift(offsets_.size(), time);
}

FrameScript& FrameScript::add(std::size_t k, double time, TouchPoint offset) {
    offsets_.insert(offsets_.end(), k, offset);
    emit(time);
    return *this;
}

FrameScript& FrameScript::hold(double time) {
    emit(time);
    return *this;
}

FrameScript& FrameScript::swipe(float dx, float dy, double start, double duration, int steps) {
    // Each position is worked out from this fixed start, so rounding doesn't add up. With start 1,
    // duration 0.2 and 4 steps the frames fall at 1.05, 1.1, 1.15 and 1.2, with none at the start
    // itself.
    const TouchPoint from = centre_;
    for (int i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        moveTo({from.x + dx * f, from.y + dy * f}, start + duration * i / steps);
    }
    return *this;
}

}  // namespace orvane::testing
