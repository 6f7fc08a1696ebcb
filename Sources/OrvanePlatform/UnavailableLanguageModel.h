#pragma once

#include <memory>
#include <string>

#include "LanguageModel.h"

namespace orvane::platform {

/// The model of every backend of this port: no on-device language model or runtime is
/// installed, so it reports itself unavailable and its sessions answer nothing.
class UnavailableLanguageModel final : public LanguageModel {
  public:
    static constexpr const char* reason = "deviceNotEligible";

    Availability availability() override { return {false, reason}; }
    std::unique_ptr<LanguageModelSession> makeSession(std::string) override {
        return std::make_unique<Session>();
    }

    /// The one instance the backends share.
    static UnavailableLanguageModel& shared() {
        static UnavailableLanguageModel model;
        return model;
    }

  private:
    class Session final : public LanguageModelSession {
      public:
        void prewarm() override {}
        Result<JSONValue, Error> respond(const std::string&, const JSONValue&, bool,
                                         const Options&) override {
            return Failure{
                Error{std::string("Apple Intelligence model unavailable (") + reason + ")"}};
        }
    };
};

}  // namespace orvane::platform
