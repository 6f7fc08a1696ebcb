/*
 * Answers typed voice requests and undo requests over the socket. A text is interpreted on a
 * global queue while the caller waits, then the resulting plan is either described or performed on
 * the calling thread. The executor carries the state between requests: performing stores an undo
 * point there, and a later undo request takes it out.
 */
#include "Voice/VoiceTextRequest.h"

#include "Voice/VoiceCommandText.h"

namespace orvane {

namespace {

IPCResponse answer(const std::string& id, bool ok, std::optional<std::string> error,
                   std::optional<std::string> message) {
    IPCResponse response;
    response.id = id;
    response.ok = ok;
    response.error = std::move(error);
    response.message = std::move(message);
    return response;
}

}  // namespace

IPCResponse VoiceTextRequest::voiceTextResponse(VoiceExecutor& executor, platform::Runtime& runtime,
                                                const std::string& id, const std::string& text,
                                                bool dryRun) {
    using Interpreted = Result<VoiceExecutor::Interpretation, VoiceExecutor::Error>;
    // The queued job holds its own reference, so the executor lives until the interpretation ends.
    std::shared_ptr<VoiceExecutor> shared = executor.shared_from_this();
    Interpreted interpreted = waitAsync<VoiceExecutor::Interpretation, VoiceExecutor::Error>(
        runtime, [shared, text]() -> Interpreted { return shared->interpretVoice(text); });
    if (!interpreted.ok())
        return answer(id, false, interpreted.error().description(), std::nullopt);
    const auto& [plan, source] = interpreted.value();

    VoiceReport report{text, source, plan, true, ""};
    if (dryRun) {
        auto steps = plan.steps(executor.stateCopy());
        // A plan whose steps cannot be worked out still answers ok, with the summary of an empty
        // command list.
        report.summary =
            VoiceCommandText::summary(steps.ok() ? steps.value() : std::vector<OrvaneCommand>{});
        return answer(id, true, std::nullopt, json(report));
    }
    VoiceOutcome outcome = executor.performVoice(plan);
    if (outcome.undo) executor.storeUndo(std::move(*outcome.undo));
    report.ok = outcome.ok;
    report.summary = outcome.summary;
    // A failed command gives its summary twice, as the error and inside the report.
    return answer(id, outcome.ok, outcome.ok ? std::nullopt : std::optional(outcome.summary),
                  json(report));
}

IPCResponse VoiceTextRequest::voiceUndoResponse(VoiceExecutor& executor, const std::string& id) {
    // The undo point is taken out before it is tried, and a refusal does not put it back here.
    auto undo = executor.takeUndo();
    if (!undo) return answer(id, false, "Nothing to undo", std::nullopt);
    if (auto refused = executor.undoVoice(*undo)) return answer(id, false, *refused, std::nullopt);
    return answer(id, true, std::nullopt, "undone");
}

}  // namespace orvane
