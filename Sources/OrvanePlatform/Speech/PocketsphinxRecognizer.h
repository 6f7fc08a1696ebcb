#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AudioFiles.h"
#include "SpeechRecognizer.h"

namespace orvane::platform {

/// On-device recognition with pocketsphinx and its US English model, listening for the
/// command language (`VoiceCommandLanguage`) with the context strings as its names rather
/// than for free English, which this model gets wrong. Other speech comes out empty.
///
/// pocketsphinx is not thread-safe: each live stream makes a decoder of its own, bare
/// (acoustic model and dictionary only), on its own decoding thread; `push` only queues.
/// A decoder kept from one take to the next would carry its noise tracking over and hear
/// the same speech differently the second time, so only the cepstral mean (what the
/// decoder learned of the microphone) passes from a stream to the next. File transcription
/// keeps one decoder for the object's life and holds it while a file runs.
class PocketsphinxRecognizer final : public SpeechRecognizer {
  public:
    struct Options {
        /// The folder of the model package (`en-us/` and `cmudict-en-us.dict` inside).
        std::string modelFolder;
        /// Word insertion penalty of the grammar search.
        double wordPenalty = 0.01;
        /// Debug lines (missing words, timings).
        std::function<void(const std::string&)> log;
        /// Other speech decoded as a loop of common words beside the commands, a result
        /// with any of them heard as nothing (true); or the commands alone, a result
        /// kept only when it scores close enough to a free phone loop over the same sound.
        bool wordLoop = true;
        /// How likely each word of the loop is against a command's (1: as likely): lower keeps
        /// more commands and lets more other speech through as commands.
        double loopWordProbability = 1;
        /// The least mean score per frame of the command's path over the phone loop's
        /// (log base 1.0001) for a command to be heard, without the word loop; none: no
        /// phone loop runs (it costs many times the grammar's search).
        std::optional<double> leastMargin{};
        /// Dither against the exact silence of a synthetic or gated take (seeded, so a take is
        /// heard alike).
        bool dither = false;
        /// The probability of silence between words: high enough that noise before and after
        /// the words is heard as silence rather than as a short word (the library's 0.005 let
        /// white noise pass as "float").
        double silenceProbability = 0.3;
        /// The model's own voice-activity gate, which drops frames it takes for silence before
        /// the search sees them (off: it cut the quiet starts of words).
        bool voiceActivity = false;
        /// A take heard with its own cepstral mean rather than with the one carried from earlier
        /// takes, which starts wrong and has no time to settle in a short command: while the
        /// take comes, the part so far is heard again with its mean whenever that has moved,
        /// so nothing is left to hear again at the release. The take also gets a microphone's
        /// floor of noise, without which its own mean loses clean synthetic commands.
        bool ownMean = true;
        /// Further decoder settings as flag and value (`-lw`, `-beam`…), for tuning.
        std::vector<std::pair<std::string, std::string>> tuning{};
    };
    class Decoder;

    /// `files` reads and resamples the files to transcribe; it outlives the recogniser.
    PocketsphinxRecognizer(Options options, AudioFiles& files);
    ~PocketsphinxRecognizer() override;

    /// The model folder the package installs.
    static std::string installedModelFolder();
    /// Whether the model's files are there.
    bool hasModel() const;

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

    /// A decoder as each live stream makes one (for measuring its start).
    std::shared_ptr<Decoder> liveDecoder();
    /// What passes from one live stream's decoder to the next.
    struct Channel;

  private:
    std::shared_ptr<Decoder> decoder(std::shared_ptr<Decoder>& slot, bool phoneLoop = false);

    Options options_;
    AudioFiles& files_;
    std::mutex lock_;
    std::shared_ptr<Channel> channel_;
    std::shared_ptr<Decoder> file_;
    std::shared_ptr<Decoder> filePhones_;
};

}  // namespace orvane::platform
