/*
 * Follows a hand frame by frame from idle through touching to tracking or vertical, and then to
 * done. Each frame is sorted by its touch count: fewer than four go to the dropout path, while
 * four or more update the centroid, are tested for a pinch and then measured as movement from an
 * origin. The origin shifts when the number of fingers changes, so that a finger joining or
 * leaving does not count as travel. Frames must come in time order, since durations and velocity
 * are differences of their timestamps.
 */
#include "Gestures/FourFingerRecognizer.h"

#include <cmath>

namespace orvane {

namespace {

using namespace four_finger;

constexpr float leaveVerticalDistance = 0.024f;
constexpr float leaveVerticalDominance = 2;
constexpr float leaveTrackingDominance = 3;
constexpr float pinchTravelLimit = 0.05f;
constexpr float tapMaxDrift = 0.012f;
constexpr std::size_t samplesKept = 8;
constexpr double velocityWindow = 0.06;
constexpr double shortestVelocitySpan = 0.005;

}  // namespace

TouchPoint FourFingerRecognizer::centroid(const std::vector<TouchPoint>& touches) {
    if (touches.empty()) return {};
    float sumX = 0, sumY = 0;
    for (const TouchPoint& t : touches) {
        sumX += t.x;
        sumY += t.y;
    }
    const auto count = static_cast<float>(touches.size());
    return {sumX / count, sumY / count};
}

// The mean distance of the touches from a point. Its change against originSpread tells a pinch
// from a hand that moves as a whole.
float FourFingerRecognizer::spread(const std::vector<TouchPoint>& touches, TouchPoint around) {
    if (touches.empty()) return 0;
    float sum = 0;
    for (const TouchPoint& t : touches) sum += std::hypot(t.x - around.x, t.y - around.y);
    return sum / static_cast<float>(touches.size());
}

std::vector<FourFingerEvent> FourFingerRecognizer::feed(const std::vector<TouchPoint>& touches,
                                                        double time) {
    const auto n = static_cast<int64_t>(touches.size());
    switch (phase) {
        case Phase::idle:
            if (n < 4) {
                lastCount = n;
                return {};
            }
            return start(touches, time);
        case Phase::done:
            if (n == 0) {
                phase = Phase::idle;
                lastCount = 0;
                return {};
            }
            // After an ended gesture a new one needs the count to have been below four: 4, 3, 4
            // starts again, while 4, 5 stays done.
            if (n < 4 || lastCount >= 4) {
                lastCount = n;
                return {};
            }
            phase = Phase::idle;
            return start(touches, time);
        case Phase::touching:
        case Phase::tracking:
        case Phase::vertical:
            break;
    }
    if (n < 4) {
        auto events = handleDropout(n, time);
        lastCount = n;
        return events;
    }
    // Going from four to five fingers moves the centroid although the hand is still. A return from
    // three is already flagged by handleDropout.
    if (n != lastCount && lastCount >= 4) needsReanchor = true;
    dropoutSince.reset();
    const TouchPoint c = centroid(touches);
    if (needsReanchor) {
        // Shifting the origin by the centroid's jump keeps the travel so far: with origin 0.30 and
        // last centroid 0.35, a new centroid of 0.40 moves the origin to 0.35, and the travel
        // stays 0.05.
        origin.x += c.x - lastCentroid.x;
        origin.y += c.y - lastCentroid.y;
        originSpread = spread(touches, c);
        needsReanchor = false;
    }
    lastCentroid = c;
    std::vector<FourFingerEvent> events;
    if (isPinching(touches, c)) {
        // A pinch early in tracking must still close the horizontal gesture already begun; in the
        // other phases there is only a contact to cancel.
        const bool wasTracking = phase == Phase::tracking;
        phase = Phase::done;
        if (wasTracking)
            events.push_back(HorizontalEnded{lastTravel, 0});
        else
            events.push_back(Cancelled{});
    } else {
        events = advance(c, time);
    }
    lastCount = n;
    return events;
}

std::vector<FourFingerEvent> FourFingerRecognizer::start(const std::vector<TouchPoint>& touches,
                                                         double time) {
    const TouchPoint c = centroid(touches);
    phase = Phase::touching;
    origin = lastCentroid = c;
    originSpread = spread(touches, c);
    samples.assign(1, Sample{time, c.x});
    dropoutSince.reset();
    needsReanchor = false;
    landedAt = time;
    maxDrift = 0;
    lastCount = static_cast<int64_t>(touches.size());
    return {Contact{}};
}

std::vector<FourFingerEvent> FourFingerRecognizer::handleDropout(int64_t count, double time) {
    // Three touches may be one contact lost for a moment, so the gesture is kept until
    // dropoutGrace has passed since the first such frame. Fewer than three end it at once.
    if (count == 3) {
        if (!dropoutSince) dropoutSince = time;
        needsReanchor = true;
        if (time - *dropoutSince < dropoutGrace) return {};
    }
    const Phase was = phase;
    double duration = 0;
    // The duration runs to the first three-finger frame, so a staggered lift can still be a tap:
    // landing at 1.00, three touches at 1.20 and none at 1.27 give 0.20.
    if (was == Phase::touching) duration = dropoutSince.value_or(time) - landedAt;
    phase = count == 0 ? Phase::idle : Phase::done;
    dropoutSince.reset();
    switch (was) {
        case Phase::touching:
            if (duration <= tapMaxDuration && maxDrift < tapMaxDrift) return {Tap{}};
            return {Cancelled{}};
        case Phase::tracking:
            return {HorizontalEnded{lastTravel, velocity()}};
        default:
            return {Cancelled{}};
    }
}

bool FourFingerRecognizer::isPinching(const std::vector<TouchPoint>& touches,
                                      TouchPoint around) const {
    // Once a tracked swipe has travelled pinchTravelLimit, a change of spread no longer ends it.
    const bool tested = phase == Phase::touching || phase == Phase::vertical ||
                        (phase == Phase::tracking && std::fabs(lastTravel) < pinchTravelLimit);
    if (!tested) return false;
    const float d = std::fabs(spread(touches, around) - originSpread);
    // Both limits must be met: an originSpread of 0.10 asks for a change of 0.025, while 0.02 asks
    // for only 0.005 and the minimum of 0.012 decides.
    return d >= pinchMinimum && d >= pinchRatio * originSpread;
}

std::vector<FourFingerEvent> FourFingerRecognizer::advance(TouchPoint c, double time) {
    const float dx = c.x - origin.x, dy = c.y - origin.y;
    const float adx = std::fabs(dx), ady = std::fabs(dy);
    const float distance = std::hypot(dx, dy);
    // The peak is kept, not the latest distance, so a hand that moves out and back is no tap.
    if (distance > maxDrift) maxDrift = distance;
    // A phase change is judged again within the same frame. This cannot cycle: the move needed to
    // leave vertical is wide enough for touching to turn it into tracking at once.
    for (;;) {
        switch (phase) {
            case Phase::touching:
                if (ady < adx && adx >= axisLock) {
                    phase = Phase::tracking;
                    // The origin is placed axisLock behind the centroid, so travel starts at 0.012
                    // however far the first move jumped: 0.030 to the right is reported as 0.012
                    // and grows from there.
                    origin.x = dx > 0 ? c.x - axisLock : c.x + axisLock;
                    lastTravel = c.x - origin.x;
                    // Samples start again here so that the release velocity leaves out movement
                    // from before the swipe.
                    samples.assign(1, Sample{time, c.x});
                    return {HorizontalBegan{lastTravel}};
                }
                if (ady >= adx && ady >= axisLock) {
                    phase = Phase::vertical;
                    continue;
                }
                return {};
            case Phase::vertical:
                if (adx >= leaveVerticalDistance && leaveVerticalDominance * ady < adx) {
                    phase = Phase::touching;
                    continue;
                }
                if (ady >= verticalThreshold) {
                    phase = Phase::done;
                    if (dy > 0) return {SwipeUp{}};
                    return {SwipeDown{}};
                }
                return {};
            case Phase::tracking:
                // Leaving a swipe takes a clearly vertical move: with adx at 0.03, ady has to
                // exceed 0.09.
                if (ady >= verticalThreshold && leaveTrackingDominance * adx < ady) {
                    phase = Phase::done;
                    std::vector<FourFingerEvent> events{HorizontalEnded{lastTravel, 0}};
                    if (dy > 0)
                        events.emplace_back(SwipeUp{});
                    else
                        events.emplace_back(SwipeDown{});
                    return events;
                }
                lastTravel = dx;
                samples.push_back(Sample{time, c.x});
                if (samples.size() > samplesKept)
                    samples.erase(samples.begin(),
                                  samples.begin() +
                                      static_cast<std::ptrdiff_t>(samples.size() - samplesKept));
                return {HorizontalChanged{dx}};
            default:
                return {};
        }
    }
}

float FourFingerRecognizer::velocity() const {
    if (samples.empty()) return 0;
    const Sample& newest = samples.back();
    const Sample* oldest = &newest;
    // Samples are in time order, so the first one inside the window is the oldest usable. For
    // times 0.00, 0.05 and 0.10 that is 0.05; moving from 0.02 to 0.05 since then gives 0.6 per
    // second.
    for (const Sample& sample : samples) {
        if (newest.t - sample.t <= velocityWindow) {
            oldest = &sample;
            break;
        }
    }
    const double span = newest.t - oldest->t;
    if (span > shortestVelocitySpan) return (newest.x - oldest->x) / static_cast<float>(span);
    return 0;
}

// Leaves the phase as it is. With no lift observed, a swipe closes at zero velocity and a touching
// hand is cancelled, not counted as a tap.
std::optional<FourFingerEvent> FourFingerRecognizer::endingEvent() const {
    switch (phase) {
        case Phase::tracking:
            return HorizontalEnded{lastTravel, 0};
        case Phase::touching:
        case Phase::vertical:
            return Cancelled{};
        default:
            return std::nullopt;
    }
}

}  // namespace orvane
