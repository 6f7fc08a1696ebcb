#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "InputEvent.h"
#include "SimWindowHost.h"

namespace orvane::platform {

/// Where an injected event went.
struct DeliveredEvent {
    InputEvent event;
    /// Our window that received it; 0: another application (or the desktop).
    WindowNumber window = 0;
    /// A local monitor dropped it before any window saw it.
    bool dropped = false;
    /// An event tap dropped it before anything else saw it (`dropped` is set too).
    bool droppedByTap = false;
};

/// Input for the sim as a user would give it. First the event taps run in chain order
/// (each may change or drop the event; a dropped one reaches nothing else). A mouse event goes to
/// the front-most on-screen window under its location: when that is ours and takes the mouse, the
/// local monitors run in order (each may change or drop the event) and then the window's content;
/// otherwise the global monitors see it. Key events go to our key window, else to the global
/// monitors. Mouse events move the pointer and track the pressed buttons. Everything runs on the
/// calling (main) thread before `inject` returns. Events posted through the taps while an
/// injection runs (a tap's replay) are injected after it, before `inject` returns.
class EventInjector {
  public:
    /// Posts to the host's event taps become injections of this injector.
    explicit EventInjector(SimWindowHost& host);
    ~EventInjector();
    EventInjector(const EventInjector&) = delete;
    EventInjector& operator=(const EventInjector&) = delete;

    void inject(InputEvent event);
    /// A left click: down then up at `at`.
    void click(ScreenPoint at);

    const std::vector<DeliveredEvent>& delivered() const { return delivered_; }
    void clearDelivered() { delivered_.clear(); }

  private:
    void inject(InputEvent event, std::int64_t marker);
    void deliver(InputEvent event, std::int64_t marker);

    SimWindowHost& host_;
    std::vector<DeliveredEvent> delivered_;
    /// Our window a held button was pressed on; 0: none.
    WindowNumber captured_ = 0;
    /// Our window the pointer was last over; 0: none.
    WindowNumber hovered_ = 0;
    /// A managed window dragged by its background: the press and the window's origin then.
    struct BackgroundDrag {
        WindowNumber window = 0;
        ScreenPoint pressedAt, origin;
    };
    std::optional<BackgroundDrag> moving_;
    std::mutex postsMutex_;
    int injecting_ = 0;
    std::deque<TapEvent> pendingPosts_;
};

}  // namespace orvane::platform
