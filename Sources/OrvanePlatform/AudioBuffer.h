#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::platform {

/// A stream's sample layout: 32-bit float samples at `sampleRate` with `channels` channels.
/// The voice format is 16,000 Hz mono.
struct AudioFormat {
    double sampleRate = 0;
    std::uint32_t channels = 0;
    bool operator==(const AudioFormat&) const = default;
};

/// Float samples in one format, interleaved frame by frame.
struct AudioBuffer {
    AudioFormat format;
    std::vector<float> samples;

    std::size_t frameLength() const {
        return format.channels == 0 ? 0 : samples.size() / format.channels;
    }
    /// The samples of one channel, in order.
    std::vector<float> channel(std::uint32_t index) const {
        if (format.channels == 1 && index == 0) return samples;
        std::vector<float> out;
        if (index >= format.channels) return out;
        out.reserve(frameLength());
        for (std::size_t i = index; i < samples.size(); i += format.channels)
            out.push_back(samples[i]);
        return out;
    }
};

/// Turns a stream of buffers from one format into another (rate and channels). It keeps
/// its history across calls, so consecutive buffers of one stream convert without seams.
/// One thread at a time.
class AudioConverter {
  public:
    virtual ~AudioConverter() = default;
    /// Converts `input` (in the converter's source format) into at most `capacity` frames;
    /// absent when the conversion failed.
    virtual std::optional<AudioBuffer> convert(const AudioBuffer& input, std::size_t capacity) = 0;
};

}  // namespace orvane::platform
