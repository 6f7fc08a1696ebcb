/*
 * Turns XDamage reports into rate-limited pictures handed to an output on a queue. `start`
 * registers an event sink and a damage object; each matching report empties the damage and calls
 * `schedule`, which queues one `deliver`, and that takes the picture through the service. Sink and
 * queued tasks hold the shared state weakly, so neither keeps it alive once the stream is gone. A
 * stopped stream can't be started again.
 */
#include "X11/X11CaptureStream.h"

#include <xcb/damage.h>

#include <cmath>
#include <limits>
#include <mutex>

#include "X11/X11CaptureService.h"
#include "X11/X11Connection.h"
#include "X11/X11Desktop.h"

namespace orvane::platform {

// Lock order is `delivery`, then `mutex`. `mutex` is released before the picture is taken and
// before the output runs, so a change report or `stop` can get in meanwhile.
struct X11CaptureStream::State : std::enable_shared_from_this<State> {
    X11CaptureService& service;
    CaptureFilter filter;
    StreamConfiguration configuration;
    Scheduler& queue;
    CaptureService::Output output;

    // Guards the four fields below.
    std::mutex mutex;
    bool running = false;
    bool stopped = false;
    bool pending = false;
    // Minus infinity makes the first frame due at once, whatever the clock reads.
    double lastFrame = -std::numeric_limits<double>::infinity();
    /// Held while a frame is taken and delivered, so `stop` can wait for it.
    std::mutex delivery;

    State(X11CaptureService& s, CaptureFilter f, StreamConfiguration c, Scheduler& q,
          CaptureService::Output o)
        : service(s), filter(std::move(f)), configuration(c), queue(q), output(std::move(o)) {}

    /// Plans the next frame unless one is planned already.
    void schedule() {
        double delay = 0;
        {
            std::lock_guard lock(mutex);
            if (!running || stopped || pending) return;
            pending = true;
            // An infinite or NaN interval counts as 0, as does a negative one, so frames are then
            // not spaced out.
            const double interval = std::isfinite(configuration.minimumFrameInterval)
                                        ? std::max(configuration.minimumFrameInterval, 0.0)
                                        : 0.0;
            // With an interval of 0.1, a last frame at 5.00 and the clock at 5.03, the wait is
            // 0.07; at 5.20 the sum is negative and becomes 0.
            delay = std::max(0.0, lastFrame + interval - service.clock().uptimeSeconds());
        }
        auto self = shared_from_this();
        auto deliver = [weak = std::weak_ptr<State>(self)] {
            if (auto state = weak.lock()) state->deliver();
        };
        if (delay > 0)
            queue.asyncAfter(delayFromSeconds(delay), std::move(deliver));
        else
            queue.async(std::move(deliver));
    }

    void deliver() {
        std::lock_guard deliveryLock(delivery);
        {
            std::lock_guard lock(mutex);
            pending = false;
            if (stopped) return;
            // Set before the picture is taken, so the interval runs from start to start and a
            // failed picture counts too.
            lastFrame = service.clock().uptimeSeconds();
        }
        // Changes from here on plan the next frame.
        auto surface = service.picture(filter, configuration.width, configuration.height, false);
        // A failed picture is skipped without ending the stream; the next change plans another
        // try.
        if (!surface) return;
        {
            // `stop` may have come while the picture was taken. If it comes after this check, it
            // waits on `delivery` unless called on the queue.
            std::lock_guard lock(mutex);
            if (stopped) return;
        }
        output(StreamSample{std::move(surface), service.clock().uptimeSeconds(),
                            StreamSample::complete});
    }
};

X11CaptureStream::X11CaptureStream(X11CaptureService& service, CaptureFilter filter,
                                   StreamConfiguration configuration, Scheduler& queue,
                                   CaptureService::Output output)
    : state_(std::make_shared<State>(service, std::move(filter), configuration, queue,
                                     std::move(output))) {}

X11CaptureStream::~X11CaptureStream() {
    (void)stop();
}

Result<void, std::string> X11CaptureStream::start() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) return Failure{std::string("the stream was stopped")};
        if (state_->running) return {};
    }
    auto& service = state_->service;
    auto base = service.damageEventBase();
    if (!base) return Failure{std::string("the X server has no XDamage extension")};
    auto& x = service.desktop().connection();
    xcb_connection_t* c = x.raw();
    // A window's changes need not draw anything on the root (covered by our panels, or
    // parked in a corner), so a window stream watches the window's own top-level.
    xcb_drawable_t watched = x.root();
    if (state_->filter.window) {
        auto top = service.topLevel(*state_->filter.window);
        if (!top) return Failure{std::string("the window is not on screen")};
        watched = *top;
    }
    // The id is made on the client's side, so the sink can know it before the server has the
    // object.
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    const int notify = *base + XCB_DAMAGE_NOTIFY;
    // Listening before the damage object exists: a report is sent only when its damage goes
    // from empty to not empty, so one missed report would silence the stream for good.
    damageEvents_ = service.desktop().addEventSink(
        [weak = std::weak_ptr<State>(state_), c, damage, notify](const xcb_generic_event_t& e) {
            // The top bit marks events sent by another client and is not part of the event code.
            if ((e.response_type & 0x7F) != notify) return false;
            const auto& event = reinterpret_cast<const xcb_damage_notify_event_t&>(e);
            if (event.damage != damage) return false;
            // Emptied at once, so the next change reports again.
            xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
            xcb_flush(c);
            if (auto state = weak.lock()) state->schedule();
            return true;
        });
    // The checked request waits for the server's answer, so a refusal is known before the stream
    // counts as running.
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_damage_create_checked(c, damage, watched, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY))) {
        std::free(error);
        damageEvents_.reset();
        return Failure{std::string("the X server refused a damage object")};
    }
    // Stays 0 after a refusal, which tells `stop` there is nothing to destroy.
    damage_ = damage;
    {
        std::lock_guard lock(state_->mutex);
        state_->running = true;
    }
    // Brings the first frame without a change, and makes up for reports that `schedule` ignored
    // while `running` was still false.
    state_->schedule();
    return {};
}

Result<void, std::string> X11CaptureStream::stop() {
    bool wasRunning;
    {
        std::lock_guard lock(state_->mutex);
        wasRunning = state_->running;
        state_->running = false;
        state_->stopped = true;
    }
    damageEvents_.reset();
    if (damage_ != 0) {
        auto& x = state_->service.desktop().connection();
        xcb_damage_destroy(x.raw(), damage_);
        x.flush();
        damage_ = 0;
    }
    // Takes and at once releases the lock, which waits out a running delivery; later ones see
    // `stopped`. On the queue the caller may be the output itself, whose thread already holds this
    // lock and would block forever.
    if (!state_->queue.isCurrent()) std::lock_guard wait(state_->delivery);
    if (!wasRunning) return Failure{std::string("the stream is not running")};
    return {};
}

}  // namespace orvane::platform
