#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "SpeechRecognizer.h"

namespace orvane::platform {

/// On-device recognition with pocketsphinx and its US English model, listening for the
/// command language (`VoiceCommandLanguage`) with the context strings as its names rather
/// than for free English, which this model gets wrong. Other speech comes out empty.
///
/// pocketsphinx is not thread-safe: there is one decoder for live streams and one for file
/// transcription, each made bare (acoustic model and dictionary only) on first use and kept
/// for the object's life, and a stream or a file holds its decoder while it runs. Each
/// stream decodes on a thread of its own; `push` only queues.
class PocketsphinxRecognizer final : public SpeechRecognizer {
  public:
    struct Options {
        /// The folder of the model package (`en-us/` and `cmudict-en-us.dict` inside).
        std::string modelFolder;
        /// Word insertion penalty of the grammar search.
        double wordPenalty = 0.01;
        /// Debug lines (missing words, timings).
        std::function<void(const std::string&)> log;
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

    /// The live decoder, made now if it was not (for measuring its start).
    std::shared_ptr<Decoder> liveDecoder();

  private:
    std::shared_ptr<Decoder> decoder(std::shared_ptr<Decoder>& slot);

    Options options_;
    AudioFiles& files_;
    std::mutex lock_;
    std::shared_ptr<Decoder> live_;
    std::shared_ptr<Decoder> file_;
};

}  // namespace orvane::platform
