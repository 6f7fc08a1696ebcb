/*
 * Keeps sound buffers in a locked map by path and converts between formats without a sound
 * library. Writing a WAV stores the samples as they are, so a later read returns them unchanged.
 * Converters are separate objects that carry their own position between calls, so one converter
 * serves one continuous sound.
 */
#include "Sim/SimAudioFiles.h"

#include <cmath>

namespace orvane::platform {
namespace {

/// Mixes down to mono and resamples by linear interpolation, keeping the last frame and the
/// read position across buffers.
class LinearConverter final : public AudioConverter {
  public:
    LinearConverter(AudioFormat from, AudioFormat to) : from_(from), to_(to) {}

    std::optional<AudioBuffer> convert(const AudioBuffer& input, std::size_t capacity) override {
        if (input.format != from_) return std::nullopt;
        std::vector<float> mono(input.frameLength());
        for (std::size_t f = 0; f < mono.size(); ++f) {
            float sum = 0;
            for (std::uint32_t c = 0; c < from_.channels; ++c)
                sum += input.samples[f * from_.channels + c];
            // Channels are averaged, so a stereo frame of 0.25 and 0.75 becomes 0.5.
            mono[f] = sum / static_cast<float>(from_.channels);
        }
        AudioBuffer out{to_, {}};
        // Input frames per output frame: 48000 to 24000 gives 2, 24000 to 48000 gives 0.5.
        const double step = from_.sampleRate / to_.sampleRate;
        // Positions are relative to the previous buffer's last frame (index -1).
        while (out.frameLength() < capacity) {
            const double at = position_;
            // Interpolation needs the frame after the position too, so the last frame waits for
            // the next buffer. With 4 frames and step 0.5, output stops at position 3, which
            // becomes -1 for the next call and starts exactly on the kept frame.
            if (at >= static_cast<double>(mono.size()) - 1) break;
            const auto i = static_cast<std::ptrdiff_t>(std::floor(at));
            const float a = i < 0 ? previous_ : mono[static_cast<std::size_t>(i)];
            const float b = mono[static_cast<std::size_t>(i + 1)];
            const float value = a + static_cast<float>(at - static_cast<double>(i)) * (b - a);
            for (std::uint32_t c = 0; c < to_.channels; ++c) out.samples.push_back(value);
            position_ += step;
        }
        // An empty input has no last frame to keep and leaves the state as it was.
        if (!mono.empty()) {
            position_ -= static_cast<double>(mono.size());
            previous_ = mono.back();
        }
        return out;
    }

  private:
    AudioFormat from_;
    AudioFormat to_;
    double position_ = 0;
    float previous_ = 0;
};

}  // namespace

void SimAudioFiles::put(const std::string& path, AudioBuffer buffer) {
    std::lock_guard guard(lock_);
    files_[path] = std::move(buffer);
}

Result<AudioFiles::Info, std::string> SimAudioFiles::info(const std::string& path) {
    std::lock_guard guard(lock_);
    auto it = files_.find(path);
    if (it == files_.end()) return Failure{"no such file: " + path};
    return Info{it->second.format, it->second.frameLength()};
}

Result<AudioBuffer, std::string> SimAudioFiles::read(const std::string& path) {
    std::lock_guard guard(lock_);
    auto it = files_.find(path);
    if (it == files_.end()) return Failure{"no such file: " + path};
    return it->second;
}

Result<void, std::string> SimAudioFiles::writeWAV(const AudioBuffer& buffer,
                                                  const std::string& path) {
    // put takes the lock itself, and std::mutex is not recursive, so it must not be held here.
    put(path, buffer);
    return {};
}

std::unique_ptr<AudioConverter> SimAudioFiles::makeConverter(AudioFormat from, AudioFormat to) {
    // The negated comparison also turns away a NaN rate, which `<= 0` would let through.
    if (!(from.sampleRate > 0) || !(to.sampleRate > 0) || from.channels == 0 || to.channels == 0)
        return nullptr;
    return std::make_unique<LinearConverter>(from, to);
}

}  // namespace orvane::platform
