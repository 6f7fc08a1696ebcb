#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "AI/JSONValue.h"
#include "Support/Result.h"

namespace orvane::platform {

/// One conversation with the on-device language model, begun from its instructions and
/// without tools. A session serves one caller at a time; `respond` blocks that caller until
/// the model has answered.
class LanguageModelSession {
  public:
    /// How the model samples its answer; an absent value leaves the model's default.
    struct Options {
        std::optional<std::string> sampling;
        std::optional<double> temperature;
        std::optional<int64_t> maximumResponseTokens;
        bool operator==(const Options&) const = default;
    };
    /// A failed request, in the words the model's framework gives.
    struct Error {
        std::string message;
        const std::string& description() const { return message; }
        bool operator==(const Error&) const = default;
    };

    virtual ~LanguageModelSession() = default;

    /// Loads what the first answer needs ahead of time; returns at once.
    virtual void prewarm() = 0;
    /// The generated content for `prompt`, shaped by `schema` (a JSON tree that describes
    /// the answer); the schema goes into the prompt when `includeSchemaInPrompt` is set.
    virtual Result<JSONValue, Error> respond(const std::string& prompt, const JSONValue& schema,
                                             bool includeSchemaInPrompt,
                                             const Options& options) = 0;
};

}  // namespace orvane::platform
