#pragma once

#include <optional>

#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"

namespace orvane {

/// The two stages a request passes after the road's checks: the one that answers without
/// the model lock, then the model-locked one.
class RequestStages {
  public:
    virtual ~RequestStages() = default;
    /// Its answer, or none to go on to the model.
    virtual std::optional<IPCResponse> handleWithoutModelLock(const IPCRequest& request) = 0;
    virtual IPCResponse handleInModel(const IPCRequest& request) = 0;
    /// Once true, every request is refused: the model is what gets saved, not a desktop to
    /// act on.
    virtual bool hasShutDown() const = 0;
};

}  // namespace orvane
