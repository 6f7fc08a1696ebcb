#pragma once

#include <memory>

#include "Daemon/Requests/RequestStages.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// Where a request starts: both stages, or straight to the model-locked one (the apply
/// step of work that already ran its own front, such as a stage flight or a tab drop).
enum class RequestLane { whole, model };

/// The one road into the model for the socket and the program's own parts alike: the
/// refusal once shutdown began, the entry's input rules and the guard that turns a
/// handler's failure into a refusal are here, whatever lane a request takes. Copyable; holds the
/// stages weakly, so a part may keep one for as long as it likes.
class RequestPort {
  public:
    /// A port whose every request is answered "Daemon shutting down".
    RequestPort() = default;
    explicit RequestPort(std::weak_ptr<RequestStages> stages) : stages_(std::move(stages)) {}

    IPCResponse handle(const IPCRequest& request, RequestLane lane = RequestLane::whole) const;
    /// The command under a fresh identifier.
    IPCResponse send(OrvaneCommand command, RequestLane lane = RequestLane::whole) const;

  private:
    std::weak_ptr<RequestStages> stages_;
};

}  // namespace orvane
