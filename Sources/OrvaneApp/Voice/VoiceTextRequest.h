#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "Codec/JSONCodec.h"
#include "Codec/JSONField.h"
#include "Protocol/IPCResponse.h"
#include "Runtime.h"
#include "Support/Result.h"
#include "Voice/VoiceExecutor.h"
#include "Voice/VoicePlan.h"
#include "Voice/VoiceSource.h"

namespace orvane {

/// The socket's two voice requests: `voiceText` runs a typed text through the same
/// interpretation and execution as a spoken one and answers a JSON report of it (with a dry
/// run, only the plan and the commands it would send); `voiceUndo` undoes the last voice
/// command, whichever entry performed it. Both block the connection's worker thread while
/// the work runs; the interpretation itself runs on a global queue.
struct VoiceTextRequest {
    /// What a `voiceText` answer's message holds.
    struct VoiceReport {
        std::string transcript;
        VoiceSource source = VoiceSource::grammar;
        std::optional<VoicePlan> plan;
        bool ok = false;
        std::string summary;

        static constexpr auto jsonFields() {
            return std::tuple{
                jsonField("transcript", &VoiceReport::transcript),
                jsonField("source", &VoiceReport::source), jsonField("plan", &VoiceReport::plan),
                jsonField("ok", &VoiceReport::ok), jsonField("summary", &VoiceReport::summary)};
        }
    };

    static IPCResponse voiceTextResponse(VoiceExecutor& executor, platform::Runtime& runtime,
                                         const std::string& id, const std::string& text,
                                         bool dryRun);
    static IPCResponse voiceUndoResponse(VoiceExecutor& executor, const std::string& id);

    /// One compact line, keys sorted at every level, "/" as it is; "{}" when the value
    /// cannot be written.
    template <class T>
    static std::string json(const T& value) {
        auto text = encodeJSON(value, JSONStyle::compactSorted());
        return text.ok() ? std::move(text).value() : std::string("{}");
    }

    /// Runs `body` on the runtime's global queue and blocks the calling thread until it
    /// ends; the plan error "no result" when it ended without an answer. `E` must be
    /// constructible from a `VoicePlan::PlanError`. Never on the main thread.
    template <class T, class E>
    static Result<T, E> waitAsync(platform::Runtime& runtime, std::function<Result<T, E>()> body) {
        struct Box {
            std::mutex lock;
            std::optional<Result<T, E>> value;
        };
        auto box = std::make_shared<Box>();
        auto group = runtime.makeGroup();
        group->enter();
        runtime.globalQueue(QualityOfService::userInitiated)
            .async([box, group, body = std::move(body)] {
                try {
                    auto result = body();
                    std::lock_guard guard(box->lock);
                    box->value.emplace(std::move(result));
                } catch (...) {
                }
                group->leave();
            });
        while (!group->wait(3600)) {
        }
        std::lock_guard guard(box->lock);
        if (!box->value) return Failure{E{VoicePlan::PlanError{"no result"}}};
        return std::move(*box->value);
    }
};

}  // namespace orvane
