#pragma once

#include <xcb/xcb.h>

#include <memory>

#include "CaptureService.h"
#include "Subscription.h"

namespace orvane::platform {

class X11CaptureService;

/// A stream of one filter's pictures on an X server: a damage object on the root (for a
/// display) or on the window's top-level (for a window) tells of every change, and each change
/// (coalesced) brings one picture, at most one per `minimumFrameInterval` of the service's clock,
/// handed to the output on the queue. The first frame comes right after `start`. `stop` (also the
/// destructor) returns once no frame is being delivered and none will be; called on the stream's
/// queue it does not wait for the delivery that is running.
class X11CaptureStream final : public CaptureStream {
  public:
    X11CaptureStream(X11CaptureService& service, CaptureFilter filter,
                     StreamConfiguration configuration, Scheduler& queue,
                     CaptureService::Output output);
    ~X11CaptureStream() override;
    X11CaptureStream(const X11CaptureStream&) = delete;
    X11CaptureStream& operator=(const X11CaptureStream&) = delete;

    Result<void, std::string> start() override;
    Result<void, std::string> stop() override;

    struct State;

  private:
    std::shared_ptr<State> state_;
    Subscription damageEvents_;
    std::uint32_t damage_ = 0;
};

}  // namespace orvane::platform
