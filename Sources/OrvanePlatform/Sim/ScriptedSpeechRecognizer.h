#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Runtime.h"
#include "SpeechRecognizer.h"

namespace orvane::platform {

/// A recogniser that answers from a script on the runtime's clock: each result is given
/// once the stream has been fed a number of samples, the closing ones when it is
/// finalised. Results arrive on the main queue, as a recogniser's results task would
/// deliver them from a thread of its own. Streams record what they were given.
class ScriptedSpeechRecognizer final : public SpeechRecognizer {
  public:
    struct Cue {
        /// Given once this many samples were pushed.
        std::size_t afterSamples = 0;
        SpeechResult result;
    };
    class Stream;

    explicit ScriptedSpeechRecognizer(Runtime& runtime) : runtime_(runtime) {}

    std::set<std::string> locales{"en-US"};
    bool assetsMissing = false;
    std::optional<std::string> assetError;
    /// Seconds of the runtime's clock that installing missing assets takes.
    double installDelay = 0;
    std::optional<AudioFormat> format = AudioFormat{16000, 1};
    /// Seconds of the runtime's clock that a stream takes to start, and its failure.
    double startDelay = 0;
    std::optional<std::string> startError;
    std::vector<Cue> cues;
    /// Given by `finalize`, after the cues.
    std::vector<SpeechResult> closing;
    /// Whole-file answers by path; a path without one fails as missing.
    std::map<std::string, std::string> fileTexts;

    int assetChecks = 0;
    int installs = 0;
    std::vector<std::shared_ptr<Stream>> streams;

    std::optional<std::string> supportedLocale(const std::string& identifier) override;
    void ensureAssets(const std::string& locale,
                      std::function<void(std::optional<std::string>)> done) override;
    std::optional<AudioFormat> bestAudioFormat(const std::string& locale) override;
    std::shared_ptr<SpeechStream> makeStream(const std::string& locale,
                                             const std::vector<std::string>& context,
                                             bool volatileResults) override;
    void transcribeFile(const std::string& path, const std::string& locale,
                        const std::vector<std::string>& context,
                        std::function<void(Result<std::string, std::string>)> done) override;

    class Stream final : public SpeechStream, public std::enable_shared_from_this<Stream> {
      public:
        Stream(ScriptedSpeechRecognizer& owner, std::string locale,
               std::vector<std::string> context, bool volatileResults);
        void start(ResultHandler onResult,
                   std::function<void(std::optional<std::string>)> started) override;
        void push(const AudioBuffer& buffer) override;
        void endInput() override { inputEnded = true; }
        void finalize(std::function<void()> done) override;
        void cancel() override;

        const std::string locale;
        const std::vector<std::string> context;
        const bool volatileResults;
        std::size_t pushedSamples = 0;
        int pushes = 0;
        bool inputEnded = false;
        bool cancelled = false;
        bool finalized = false;
        bool started = false;

      private:
        void deliver(SpeechResult result);

        ScriptedSpeechRecognizer& owner_;
        ResultHandler onResult_;
        std::size_t nextCue_ = 0;
        std::vector<std::function<void()>> afterStart_;
    };

  private:
    Runtime& runtime_;
};

}  // namespace orvane::platform
