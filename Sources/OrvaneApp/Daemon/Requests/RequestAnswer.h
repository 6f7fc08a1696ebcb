#pragma once

#include <optional>
#include <string>

#include "Protocol/IPCResponse.h"

namespace orvane {

/// The plain answers a route gives: done, with a message when it has one, and refused.
struct RequestAnswer {
    static IPCResponse done(const std::string& requestID,
                            std::optional<std::string> message = std::nullopt);
    static IPCResponse refused(const std::string& requestID, std::string error);
};

}  // namespace orvane
