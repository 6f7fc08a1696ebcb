#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AudioBuffer.h"
#include "AudioInput.h"
#include "SpeechRecognizer.h"
#include "Subscription.h"
#include "Support/Result.h"
#include "Voice/VoiceHearing.h"
#include "Voice/VoiceRecognizer.h"

namespace orvane {

/// One listening session: records the chosen microphone as 16,000 Hz mono float samples and
/// turns the speech into text on the device while the user speaks. Every recorded sample is
/// kept (up to two minutes) so a second recogniser can hear the same audio.
///
/// Calling order: `make`, `start`, then exactly one of `finish` or `cancel`, which may come
/// while `start` is still preparing. Audio recorded before the recogniser is ready waits in
/// `recorded` and reaches it in one batch. One lock guards every mutable field; it is never
/// held across a call into the engine that waits for the tap, nor across `onText`.
/// Callbacks come on the threads of the engine and the recogniser; a session is kept alive
/// by its caller, and the tap and the results hold it weakly.
class VoiceTranscriber : public std::enable_shared_from_this<VoiceTranscriber> {
  public:
    enum class StartError { microphoneDenied, noLocale, noAudioFormat, noMicrophone };
    static std::string_view description(StartError error);

    /// Why listening or a transcription failed: one of `StartError`, or the platform's own
    /// error as it described it.
    struct Error {
        std::optional<StartError> startError;
        std::string description;
        static Error of(StartError error) {
            return {error, std::string(VoiceTranscriber::description(error))};
        }
        static Error platform(std::string text) { return {std::nullopt, std::move(text)}; }
        bool operator==(const Error&) const = default;
    };

    using OnText = std::function<void(const std::string&)>;

    static constexpr platform::AudioFormat recordingFormat{16000, 1};
    /// 120 seconds in `recordingFormat`.
    static constexpr std::size_t maximumSamples = 1'920'000;
    /// The longest file `read` takes, in seconds.
    static constexpr double maximumFileSeconds = 600;
    static constexpr std::uint32_t tapFrames = 1024;

    static std::shared_ptr<VoiceTranscriber> make(VoiceHearing& hearing,
                                                  VoiceRecognizer recognizer);
    ~VoiceTranscriber();

    /// Starts recording and, unless `parakeetOnly`, the live recogniser; `done` comes once
    /// the recogniser runs (at once without one, or when the session was stopped meanwhile).
    /// `onText` gets the whole transcript so far at each result, from any thread. On failure
    /// the session is cancelled first.
    void start(std::vector<std::string> vocabulary, OnText onText,
               std::function<void(Result<void, Error>)> done);
    /// Stops listening; `done` gets the final transcript once the recogniser has given its
    /// last result.
    void finish(std::function<void(std::string)> done);
    /// Ends the session at once; nothing more is reported.
    void cancel();

    std::vector<float> recorded() const;
    /// The transcript so far: the final texts followed by the latest volatile one.
    std::string text() const;

    /// The file's audio in `recordingFormat`. Fails with the platform's error, for a file of
    /// more than `maximumFileSeconds`, and when the audio cannot be converted.
    static Result<std::vector<float>, std::string> read(platform::AudioFiles& files,
                                                        const std::string& path);
    /// Stores samples in `recordingFormat` as a float WAV file.
    static Result<void, std::string> write(platform::AudioFiles& files,
                                           const std::vector<float>& samples,
                                           const std::string& path);
    /// The text of a whole file by the same recogniser as live sessions, trimmed; the
    /// locale and assets are looked up at every call, without the process's cache.
    static void transcribe(VoiceHearing& hearing, const std::string& path,
                           const std::vector<std::string>& vocabulary,
                           std::function<void(Result<std::string, Error>)> done);

    /// One buffer through a converter; the buffer itself when it is in `format` already.
    static std::optional<platform::AudioBuffer> convert(const platform::AudioBuffer& buffer,
                                                        platform::AudioFormat format,
                                                        platform::AudioConverter* converter);

  private:
    VoiceTranscriber(VoiceHearing& hearing, VoiceRecognizer recognizer);

    using Done = std::function<void(Result<void, Error>)>;
    void listen(std::vector<std::string> vocabulary, OnText onText, Done done);
    void listenGranted(std::vector<std::string> vocabulary, OnText onText, Done done);
    void listenPrepared(const std::string& locale, std::vector<std::string> vocabulary,
                        OnText onText, Done done);
    Result<std::string, Error> locale();
    void ensureAssets(const std::string& locale,
                      std::function<void(std::optional<std::string>)> done);
    std::shared_ptr<platform::SpeechStream> takeRecogniser();
    void receive(const platform::SpeechResult& result, const OnText& onText);
    void feedAnalyzerLocked();
    std::string transcriptLocked() const;
    void traceSeconds(const char* format);

    // Capture.
    Result<void, Error> attachMicrophone();
    void stopEngine();
    void tap(const platform::AudioBuffer& buffer);
    void reconfigured();

    VoiceHearing& hearing_;
    const VoiceRecognizer recognizer_;
    const std::unique_ptr<platform::AudioInput> engine_;

    mutable std::mutex lock_;
    /// The running analysis: the analyser, its results and its start in one. Set only while
    /// not stopped.
    std::shared_ptr<platform::SpeechStream> analyzer_;
    /// Where audio is pushed; stays set once the recogniser was ready.
    std::shared_ptr<platform::SpeechStream> inputBuilder_;
    std::unique_ptr<platform::AudioConverter> recorder_;
    std::vector<float> recorded_;
    bool stopped_ = false;
    std::string finalized_;
    std::string volatile_;
    std::optional<platform::AudioFormat> analyzerFormat_;
    std::unique_ptr<platform::AudioConverter> feeder_;
    std::size_t fed_ = 0;
    std::optional<platform::Subscription> configurationObserver_;
};

}  // namespace orvane
