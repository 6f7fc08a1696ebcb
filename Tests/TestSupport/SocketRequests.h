#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"
#include "Socket/UnixSocketClient.h"

namespace orvane::testing {

/// The answer of a daemon's socket at `path` to `command`; an empty one, and a test failure,
/// when the exchange itself failed. Apart from the socket helpers, which the benchmarks use
/// without GoogleTest's names in scope.
inline IPCResponse requestOrFail(OrvaneCommand command, const std::string& path) {
    auto answer = UnixSocketClient::send(IPCRequest{"t", std::move(command)}, path);
    if (!answer.ok()) {
        ADD_FAILURE() << UnixSocketClient::describe(answer.error());
        return {};
    }
    return std::move(answer).value();
}

}  // namespace orvane::testing
