#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "AudioFiles.h"
#include "Speech/PocketsphinxRecognizer.h"
#include "SpeechRecognizer.h"

namespace orvane::platform {

/// The recogniser of the voice module (`VoiceStackModule`), which is opened on the first
/// call. When it cannot be opened, every call fails with the reason: no locale, no format,
/// `ensureAssets`, a stream's start and a file's transcription give it as their error.
class LoadedSpeechRecognizer final : public SpeechRecognizer {
  public:
    /// `files` outlives the recogniser.
    LoadedSpeechRecognizer(std::string modulePath, PocketsphinxRecognizer::Options options,
                           AudioFiles& files);
    ~LoadedSpeechRecognizer() override;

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

  private:
    /// The module's recogniser; null (with `error_` set) when it cannot be had.
    SpeechRecognizer* loaded();

    std::string modulePath_;
    PocketsphinxRecognizer::Options options_;
    AudioFiles& files_;
    std::once_flag once_;
    std::unique_ptr<SpeechRecognizer> recognizer_;
    std::string error_;
};

}  // namespace orvane::platform
