#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Socket/UnixSocketServer.h"

namespace orvane::testing {

/// A daemon stand-in on a real socket: it records every request it receives and answers each
/// with the canned response (its id set to the request's).
class FakeDaemon {
  public:
    explicit FakeDaemon(std::string socketPath)
        : server_(std::move(socketPath), [this](const IPCRequest& request) {
              std::lock_guard lock(mutex_);
              requests_.push_back(request);
              IPCResponse response = response_;
              response.id = request.id;
              return response;
          }) {
        response_.ok = true;
    }

    bool start() { return server_.start().ok(); }

    void answer(IPCResponse response) {
        std::lock_guard lock(mutex_);
        response_ = std::move(response);
    }

    std::vector<IPCRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    /// The commands received, each as its compact JSON.
    std::vector<std::string> commandTexts() const {
        std::vector<std::string> texts;
        for (const auto& request : requests()) texts.push_back(*encodeJSON(request.command));
        return texts;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<IPCRequest> requests_;
    IPCResponse response_;
    UnixSocketServer server_;
};

}  // namespace orvane::testing
