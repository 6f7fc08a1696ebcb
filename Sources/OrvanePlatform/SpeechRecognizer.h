#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AudioBuffer.h"
#include "Support/Result.h"

namespace orvane::platform {

/// One result of a transcription: a volatile one is replaced by the next, a final one
/// stays.
struct SpeechResult {
    std::string text;
    bool isFinal = false;
    bool operator==(const SpeechResult&) const = default;
};

/// One running analysis: buffers go in, results come out in order on a thread of the
/// recogniser's own. `push` never blocks (the input buffers without limit).
class SpeechStream {
  public:
    using ResultHandler = std::function<void(const SpeechResult&)>;

    virtual ~SpeechStream() = default;
    /// Begins the analysis; `onResult` gets every result, `started` the start's outcome
    /// (the error's description when it failed). Called once.
    virtual void start(ResultHandler onResult,
                       std::function<void(std::optional<std::string> error)> started) = 0;
    /// Samples in the format the recogniser asked for.
    virtual void push(const AudioBuffer& buffer) = 0;
    /// No more input.
    virtual void endInput() = 0;
    /// Waits for the start to end, finalises through the end of the input and calls `done`
    /// once the last result has been delivered (at once when the stream never started).
    virtual void finalize(std::function<void()> done) = 0;
    /// Ends the analysis at once; no result is delivered after it returns.
    virtual void cancel() = 0;
};

/// The on-device speech recogniser. Any thread.
class SpeechRecognizer {
  public:
    virtual ~SpeechRecognizer() = default;
    /// The supported locale equivalent to `identifier` ("en-US", "de_DE"), if any.
    virtual std::optional<std::string> supportedLocale(const std::string& identifier) = 0;
    /// Installs the locale's assets if they are missing; `done` gets the error's
    /// description, or nothing once they are there.
    virtual void ensureAssets(const std::string& locale,
                              std::function<void(std::optional<std::string> error)> done) = 0;
    /// The format the recogniser wants its audio in, if it has one.
    virtual std::optional<AudioFormat> bestAudioFormat(const std::string& locale) = 0;
    /// A new stream for `locale`, favouring the `context` strings; `volatileResults` asks
    /// for partial results as well.
    virtual std::shared_ptr<SpeechStream> makeStream(const std::string& locale,
                                                     const std::vector<std::string>& context,
                                                     bool volatileResults) = 0;
    /// The final results of a whole file, joined without separator; `done` gets the text or
    /// the error's description.
    virtual void transcribeFile(const std::string& path, const std::string& locale,
                                const std::vector<std::string>& context,
                                std::function<void(Result<std::string, std::string>)> done) = 0;
};

}  // namespace orvane::platform
