#pragma once

#include <memory>
#include <string>

#include "AudioBuffer.h"
#include "Support/Result.h"

namespace orvane::platform {

/// Sound files and format conversion. Any thread; nothing is shared between calls.
class AudioFiles {
  public:
    virtual ~AudioFiles() = default;
    /// The frames and format of a file without reading its samples.
    struct Info {
        AudioFormat format;
        std::uint64_t frames = 0;
    };
    virtual Result<Info, std::string> info(const std::string& path) = 0;
    /// The whole file as float samples in its own rate and channels. The error is the
    /// platform's description.
    virtual Result<AudioBuffer, std::string> read(const std::string& path) = 0;
    /// Writes `buffer` as a float WAV file in its format.
    virtual Result<void, std::string> writeWAV(const AudioBuffer& buffer,
                                               const std::string& path) = 0;
    /// A stream converter from `from` to `to`; null when the pair cannot be converted.
    virtual std::unique_ptr<AudioConverter> makeConverter(AudioFormat from, AudioFormat to) = 0;
};

}  // namespace orvane::platform
