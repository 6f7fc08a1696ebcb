#pragma once

#include <string>
#include <tuple>

#include "Codec/JSONField.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {

/// One request to the daemon: the sender's identifier, echoed in the answer, and the command.
struct IPCRequest {
    std::string id;
    OrvaneCommand command;

    bool operator==(const IPCRequest&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("id", &IPCRequest::id),
                          jsonField("command", &IPCRequest::command)};
    }
};

}  // namespace orvane
