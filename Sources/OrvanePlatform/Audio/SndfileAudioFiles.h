#pragma once

#include "AudioFiles.h"

namespace orvane::platform {

/// Sound files through libsndfile (any format it reads, float WAV written) and stream
/// conversion through libsamplerate.
class SndfileAudioFiles final : public AudioFiles {
  public:
    Result<Info, std::string> info(const std::string& path) override;
    Result<AudioBuffer, std::string> read(const std::string& path) override;
    Result<void, std::string> writeWAV(const AudioBuffer& buffer, const std::string& path) override;
    std::unique_ptr<AudioConverter> makeConverter(AudioFormat from, AudioFormat to) override;
};

}  // namespace orvane::platform
