#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Gestures/FourFingerEvent.h"
#include "Gestures/TouchPoint.h"

namespace orvane {

/// Turns raw trackpad contact frames into four-finger gesture events: a contact when a
/// hand (four or more touches) lands, a tracked horizontal swipe (began, changed, ended
/// with a release velocity), a vertical swipe up or down, a tap, or a cancellation. Every
/// gesture opens with exactly one `contact`, and nothing follows its ending event until the
/// next `contact`.
///
/// Pure: no clock, no threads. The caller hands it one frame at a time with the frame's
/// timestamp and serialises every `feed` and every read of `ownsHand`.
class FourFingerRecognizer {
  public:
    static constexpr float axisLock = 0.012f;
    static constexpr float verticalThreshold = 0.06f;
    static constexpr double dropoutGrace = 0.08;
    static constexpr float pinchRatio = 0.25f;
    static constexpr float pinchMinimum = 0.012f;
    static constexpr double tapMaxDuration = 0.3;

    /// A four-finger hand is on the trackpad, also after its gesture ended while fingers
    /// remain.
    bool ownsHand() const { return phase != Phase::idle; }

    /// One frame: the touching contacts in frame order and the frame's time in seconds; the
    /// events it produced, zero to two, in order.
    std::vector<FourFingerEvent> feed(const std::vector<TouchPoint>& touches, double time);

    /// The ending event a lift would give the gesture in progress now, if the hand is owned
    /// and its gesture has not ended: for the owner that must replace the recognizer.
    std::optional<FourFingerEvent> endingEvent() const;

    static TouchPoint centroid(const std::vector<TouchPoint>& touches);

  private:
    enum class Phase : std::uint8_t { idle, touching, tracking, vertical, done };
    struct Sample {
        double t = 0;
        float x = 0;
    };

    std::vector<FourFingerEvent> start(const std::vector<TouchPoint>& touches, double time);
    std::vector<FourFingerEvent> handleDropout(int64_t count, double time);
    bool isPinching(const std::vector<TouchPoint>& touches, TouchPoint around) const;
    std::vector<FourFingerEvent> advance(TouchPoint c, double time);
    float velocity() const;
    static float spread(const std::vector<TouchPoint>& touches, TouchPoint around);

    Phase phase = Phase::idle;
    TouchPoint origin;
    TouchPoint lastCentroid;
    float originSpread = 0;
    float lastTravel = 0;
    std::vector<Sample> samples;
    std::optional<double> dropoutSince;
    bool needsReanchor = false;
    int64_t lastCount = 0;
    double landedAt = 0;
    float maxDrift = 0;
};

}  // namespace orvane
