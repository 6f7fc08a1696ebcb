#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LanguageModel.h"

namespace orvane::platform {

/// A language model for tests: it reports the availability it is given, records every
/// session's instructions and every request (prompt, schema, schema inclusion, options), and
/// answers each request with the next scripted content or error, in order; with nothing
/// scripted it fails with "no scripted answer". Any thread.
class ScriptedLanguageModel final : public LanguageModel {
  public:
    using Answer = Result<JSONValue, LanguageModelSession::Error>;

    struct Request {
        /// Which session asked: 0 for the first one made, and so on.
        std::size_t session = 0;
        std::string prompt;
        JSONValue schema;
        bool includeSchemaInPrompt = false;
        LanguageModelSession::Options options;
    };

    explicit ScriptedLanguageModel(Availability availability = {true, ""});

    Availability availability() override;
    std::unique_ptr<LanguageModelSession> makeSession(std::string instructions) override;

    void setAvailability(Availability availability);
    void answer(JSONValue content);
    void fail(std::string message);

    /// The instructions of every session made, in order.
    std::vector<std::string> instructions() const;
    std::vector<Request> requests() const;
    std::size_t prewarms() const;

  private:
    class Session;
    struct Shared {
        mutable std::mutex lock;
        Availability availability;
        std::deque<Answer> answers;
        std::vector<std::string> instructions;
        std::vector<Request> requests;
        std::size_t prewarms = 0;
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace orvane::platform
