// The voice bench of the socket: every recording of a samples folder transcribed by each
// recogniser and scored against what was said in it.

#include <condition_variable>
#include <mutex>

#include "AppServices.h"
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/ScreenshotFiles.h"
#include "Protocol/OrvanePaths.h"
#include "Voice/ParakeetEngine.h"
#include "Voice/VoiceBench.h"
#include "Voice/VoiceHearing.h"
#include "Voice/VoiceSamples.h"
#include "Voice/VoiceTextRequest.h"
#include "Voice/VoiceTranscriber.h"

namespace orvane {

namespace {

/// Waits for one asynchronous transcription; none when it failed or gave no answer within
/// `seconds` (a recogniser that never answers must not hold the bench for ever). The box
/// is shared, so a late answer finds it still there.
class Answer {
  public:
    using Text = Result<std::string, std::string>;
    std::function<void(Text)> receiver() {
        return [state = state_](Text text) {
            std::lock_guard guard(state->lock);
            if (text) state->text = std::move(text).value();
            state->done = true;
            state->changed.notify_all();
        };
    }
    std::optional<std::string> wait(double seconds) {
        std::unique_lock guard(state_->lock);
        state_->changed.wait_for(guard, std::chrono::duration<double>(seconds),
                                 [&] { return state_->done; });
        return state_->text;
    }

  private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
        std::optional<std::string> text;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

constexpr double transcriptionLimit = 300;

}  // namespace

IPCResponse DiagnosticsRequests::voiceBench(const std::string& id,
                                            const std::optional<std::string>& directory,
                                            const std::optional<std::vector<std::string>>& names) {
    IPCResponse response;
    response.id = id;
    if (!services_.systemVersion.atLeast(26)) {
        response.error = "Not available on this system";
        return response;
    }
    platform::Platform& platform = services_.platform;
    if (!platform.audioDevices || !platform.audioFiles || !platform.speechRecognizer) {
        response.error = "voiceBench is not available in this build";
        return response;
    }
    const std::filesystem::path folder =
        VoiceBench::folder(directory, OrvanePaths::homeDirectory(), VoiceSamples::defaultFolder());
    // A folder the client names is held to the form of every other path it names: a relative
    // one would be read beside the daemon's working folder, a NUL would cut it short.
    if (directory) {
        if (auto problem = ScreenshotFiles::pathProblem(folder.native())) {
            response.error = std::move(problem);
            return response;
        }
    }
    VoiceVocabulary vocabulary =
        names ? VoiceBench::namesVocabulary(*names)
              : services_.appServices->installedApps.vocabulary(port_.voiceState());

    // The engine is the one talk-key sessions use, made by the interface's start-up (a
    // headless run has none).
    std::shared_ptr<ParakeetEngine> engine;
    auto take = [this, &engine] { engine = port_.parakeet(); };
    if (!services_.headless &&
        (platform.runtime.onMainThread() || !platform.runtime.mainQueue().sync(take)))
        take();

    auto hearing = std::make_shared<VoiceHearing>(*platform.audioDevices, *platform.audioFiles,
                                                  *platform.speechRecognizer, platform.preferences,
                                                  InputTrace::shared());
    VoiceBench::Recognizers recognizers;
    recognizers.read = [hearing](const std::string& path) {
        return VoiceTranscriber::read(hearing->files, path);
    };
    recognizers.file = [hearing](const std::string& path, const std::vector<std::string>& terms) {
        Answer answer;
        auto receive = answer.receiver();
        VoiceTranscriber::transcribe(*hearing, path, terms,
                                     [receive](Result<std::string, VoiceTranscriber::Error> text) {
                                         if (text)
                                             receive(std::move(text).value());
                                         else
                                             receive(Failure{text.error().description});
                                     });
        return answer.wait(transcriptionLimit);
    };
    recognizers.samples = [engine](
                              const std::vector<float>& samples,
                              const std::vector<std::string>& terms) -> std::optional<std::string> {
        if (!engine) return std::nullopt;
        Answer answer;
        engine->transcribe(samples, terms, answer.receiver());
        return answer.wait(transcriptionLimit);
    };

    using Outcome = Result<VoiceBenchReport, VoicePlan::PlanError>;
    Outcome report = VoiceTextRequest::waitAsync<VoiceBenchReport, VoicePlan::PlanError>(
        platform.runtime,
        [folder, vocabulary = std::move(vocabulary), recognizers, hearing]() -> Outcome {
            auto measured = VoiceBench::run(folder, vocabulary, recognizers);
            if (!measured) return Failure{VoicePlan::PlanError{measured.error()}};
            return std::move(measured).value();
        });
    if (!report) {
        response.error = report.error().message;
        return response;
    }
    response.ok = true;
    response.message = VoiceBench::json(*report);
    return response;
}

}  // namespace orvane
