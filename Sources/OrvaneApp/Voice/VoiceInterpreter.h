#pragma once

#include <string>
#include <variant>

#include "LanguageModel.h"
#include "Support/Result.h"
#include "Support/SystemVersion.h"
#include "Voice/GeneratedPlan.h"
#include "Voice/VoiceContext.h"
#include "Voice/VoicePlan.h"

namespace orvane {

/// The second stage of voice interpretation: one request to the on-device language model,
/// with the desktop's facts and the transcript, answered in the shape of `GeneratedPlan`,
/// mapped onto a plan and checked against what was said. No state: each request makes its
/// own session and drops it. Callers ask only when the model is available. Any thread.
struct VoiceInterpreter {
    /// A failed request: the model's own error, or an answer that is not a plan.
    struct Error {
        std::variant<platform::LanguageModelSession::Error, GeneratedContentError> reason;
        const std::string& description() const;
    };

    /// The text every session starts from, shared with the talk key's prewarmed session.
    static const std::string& instructions();
    /// The context's facts, "\nRequest: " and the transcript unchanged.
    static std::string prompt(const std::string& transcript, const VoiceContext& context);
    /// Temperature 0, the default sampling and no token limit.
    static platform::LanguageModelSession::Options options();

    /// The checked plan the model answers for the transcript; blocks the calling thread
    /// while the model works.
    static Result<VoicePlan, Error> plan(const std::string& transcript, const VoiceContext& context,
                                         platform::LanguageModel& model,
                                         const SystemVersion& system);
    /// "" when the model is available, else "Apple Intelligence model unavailable (<reason>)".
    static std::string unavailableReason(platform::LanguageModel& model);
};

}  // namespace orvane
