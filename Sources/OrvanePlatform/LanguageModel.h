#pragma once

#include <memory>
#include <string>

#include "LanguageModelSession.h"

namespace orvane::platform {

/// The system's on-device language model: whether it can answer now, and sessions on it.
/// Any thread.
class LanguageModel {
  public:
    /// Available, or not with the reason in the framework's printed form.
    struct Availability {
        bool available = false;
        std::string reason;
        bool operator==(const Availability&) const = default;
    };

    virtual ~LanguageModel() = default;

    virtual Availability availability() = 0;
    /// A new session that starts from `instructions` alone; no tools.
    virtual std::unique_ptr<LanguageModelSession> makeSession(std::string instructions) = 0;
};

}  // namespace orvane::platform
