/*
 * Forwards speech recognition to the recogniser made by the voice module, opened through
 * `loaded()` on the first call. When that gives null, callers still get an answer in the form they
 * expect: an empty optional, a callback with `error_`, or an `UnloadedStream` that reports it on
 * start.
 */
#include "VoiceStack/LoadedSpeechRecognizer.h"

#include <utility>

#include "VoiceStack/VoiceStackModule.h"

namespace orvane::platform {

namespace {

/// A stream of a recogniser that is not there: it fails to start.
class UnloadedStream final : public SpeechStream {
  public:
    explicit UnloadedStream(std::string error) : error_(std::move(error)) {}
    // Reports the error before returning, so the caller's handler runs inside its own call to
    // `start`.
    void start(ResultHandler, std::function<void(std::optional<std::string>)> started) override {
        started(error_);
    }
    void push(const AudioBuffer&) override {}
    void endInput() override {}
    // Calls `done` at once, as there is no pending result; a caller waiting for it would otherwise
    // hang.
    void finalize(std::function<void()> done) override { done(); }
    void cancel() override {}

  private:
    std::string error_;
};

}  // namespace

LoadedSpeechRecognizer::LoadedSpeechRecognizer(std::string modulePath,
                                               PocketsphinxRecognizer::Options options,
                                               AudioFiles& files)
    : modulePath_(std::move(modulePath)), options_(std::move(options)), files_(files) {}

LoadedSpeechRecognizer::~LoadedSpeechRecognizer() = default;

SpeechRecognizer* LoadedSpeechRecognizer::loaded() {
    // Success or failure is kept for good, so the log line appears at most once. The log handler
    // must not call back into this recogniser, since re-entering the same `once_flag` can
    // deadlock.
    std::call_once(once_, [this] {
        auto entry = VoiceStackModule::open(modulePath_);
        if (!entry) {
            error_ = "the speech recogniser could not be loaded: " + entry.error();
            if (options_.log) options_.log("voice " + error_);
            return;
        }
        recognizer_ = (*entry)->makeRecognizer(options_, files_);
    });
    return recognizer_.get();
}

// An empty answer can mean an unsupported locale or a module that did not open; only the calls
// that carry an error tell them apart.
std::optional<std::string> LoadedSpeechRecognizer::supportedLocale(const std::string& identifier) {
    auto* recognizer = loaded();
    return recognizer ? recognizer->supportedLocale(identifier) : std::nullopt;
}

void LoadedSpeechRecognizer::ensureAssets(const std::string& locale,
                                          std::function<void(std::optional<std::string>)> done) {
    if (auto* recognizer = loaded())
        recognizer->ensureAssets(locale, std::move(done));
    else
        done(error_);
}

std::optional<AudioFormat> LoadedSpeechRecognizer::bestAudioFormat(const std::string& locale) {
    auto* recognizer = loaded();
    return recognizer ? recognizer->bestAudioFormat(locale) : std::nullopt;
}

std::shared_ptr<SpeechStream> LoadedSpeechRecognizer::makeStream(
    const std::string& locale, const std::vector<std::string>& context, bool volatileResults) {
    if (auto* recognizer = loaded())
        return recognizer->makeStream(locale, context, volatileResults);
    // Never null here: the failure surfaces at `start`, from the stream's own copy of the error,
    // which stays valid after this recogniser is gone.
    return std::make_shared<UnloadedStream>(error_);
}

void LoadedSpeechRecognizer::transcribeFile(
    const std::string& path, const std::string& locale, const std::vector<std::string>& context,
    std::function<void(Result<std::string, std::string>)> done) {
    if (auto* recognizer = loaded())
        recognizer->transcribeFile(path, locale, context, std::move(done));
    else
        done(Failure{error_});
}

}  // namespace orvane::platform
