#pragma once

#include <map>
#include <mutex>
#include <string>

#include "AudioFiles.h"

namespace orvane::platform {

/// Sound files kept in memory by path, and a linear-interpolation converter: enough for
/// the layers above to round-trip samples and change rates without a sound library.
class SimAudioFiles final : public AudioFiles {
  public:
    Result<Info, std::string> info(const std::string& path) override;
    Result<AudioBuffer, std::string> read(const std::string& path) override;
    Result<void, std::string> writeWAV(const AudioBuffer& buffer, const std::string& path) override;
    std::unique_ptr<AudioConverter> makeConverter(AudioFormat from, AudioFormat to) override;

    void put(const std::string& path, AudioBuffer buffer);

  private:
    std::mutex lock_;
    std::map<std::string, AudioBuffer> files_;
};

}  // namespace orvane::platform
