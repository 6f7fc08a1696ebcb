#pragma once

#include <cstddef>
#include <vector>

#include "Gestures/TouchPoint.h"

namespace orvane::testing {

/// One trackpad frame of a script: the touching contacts in order and the frame's time.
struct ScriptFrame {
    std::vector<TouchPoint> touches;
    double time = 0;
};

/// Builds the frame sequences of gesture tests. A hand is a set of fingers placed around a
/// centre: the first four on a cross at `spread` from it (right, left, up, down), more at
/// the centre itself or where `add` puts them. With dyadic positions and spreads (0.5, 0.03125,
/// ...) the centroids the recognizer computes are exact. Each step appends frames at the absolute
/// times given.
class FrameScript {
  public:
    /// n fingers land around `centroid`.
    FrameScript& land(std::size_t n, TouchPoint centroid, float spread, double time);
    /// The whole hand moves so that its arrangement's centre is at `centroid`.
    FrameScript& moveTo(TouchPoint centroid, double time);
    FrameScript& moveBy(float dx, float dy, double time);
    /// The arrangement widens or narrows to `spread` around its centre.
    FrameScript& spreadTo(float spread, double time);
    /// The last k fingers lift (all of them: an empty frame).
    FrameScript& lift(std::size_t k, double time);
    FrameScript& liftAll(double time);
    /// k more fingers land at `offset` from the arrangement's centre.
    FrameScript& add(std::size_t k, double time, TouchPoint offset = {});
    /// The same frame again.
    FrameScript& hold(double time);
    /// `steps` frames from `start`, evenly spaced over `duration`, moving the hand by
    /// (dx, dy) in all.
    FrameScript& swipe(float dx, float dy, double start, double duration, int steps);

    const std::vector<ScriptFrame>& frames() const { return frames_; }
    /// The fingers as they are now.
    std::vector<TouchPoint> touches() const;

  private:
    void emit(double time);

    TouchPoint centre_;
    float spread_ = 0;
    std::vector<TouchPoint> offsets_;
    std::vector<ScriptFrame> frames_;
};

}  // namespace orvane::testing
