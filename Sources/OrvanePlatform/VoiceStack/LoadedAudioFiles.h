#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "AudioFiles.h"

namespace orvane::platform {

/// The sound files of the voice module (`VoiceStackModule`), which is opened on the first
/// call. When it cannot be opened, reads and writes fail with the reason and no converter is
/// made.
class LoadedAudioFiles final : public AudioFiles {
  public:
    explicit LoadedAudioFiles(std::string modulePath);
    ~LoadedAudioFiles() override;

    Result<Info, std::string> info(const std::string& path) override;
    Result<AudioBuffer, std::string> read(const std::string& path) override;
    Result<void, std::string> writeWAV(const AudioBuffer& buffer, const std::string& path) override;
    std::unique_ptr<AudioConverter> makeConverter(AudioFormat from, AudioFormat to) override;

  private:
    /// The module's files; null (with `error_` set) when they cannot be had.
    AudioFiles* loaded();

    std::string modulePath_;
    std::once_flag once_;
    std::unique_ptr<AudioFiles> files_;
    std::string error_;
};

}  // namespace orvane::platform
