/*
 * Reads and writes sound files through libsndfile and converts streams through libsamplerate.
 * `info` and `read` share one opening helper that also checks the header, while `writeWAV` deletes
 * its file when samples are missing. `makeConverter` rejects pairs it cannot serve before it
 * builds a converter, and the converter relies on those checks for its channel mixing and ratio.
 */
#include "Audio/SndfileAudioFiles.h"

#include <samplerate.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvane::platform {
namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

Result<std::pair<SndfileHandle, SF_INFO>, std::string> openForReading(const std::string& path) {
    // libsndfile wants the format field zero before opening for reading, hence the cleared struct.
    SF_INFO info{};
    SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    // With no handle to ask, a null argument fetches the error of the failed open.
    if (!file) return Failure{path + ": " + sf_strerror(nullptr)};
    // Zero frames pass, so an empty but valid file opens normally.
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0)
        return Failure{path + ": no audio in the file"};
    return std::make_pair(std::move(file), info);
}

/// libsamplerate's fastest sinc converter over a stream: it keeps its history between
/// buffers (end of input is never signalled, as a live stream has none), and what it did
/// not consume of a buffer is fed again, so no samples are lost. Several channels are mixed
/// down first when the target is mono.
class SamplerateConverter final : public AudioConverter {
  public:
    // Takes ownership of `state`, which must have been created for the channel count of `to`,
    // because mixing happens before resampling.
    SamplerateConverter(AudioFormat from, AudioFormat to, SRC_STATE* state)
        : from_(from), to_(to), state_(state) {}
    ~SamplerateConverter() override { src_delete(state_); }

    std::optional<AudioBuffer> convert(const AudioBuffer& input, std::size_t capacity) override {
        if (input.format != from_) return std::nullopt;
        const auto frames = input.frameLength();
        const std::uint32_t channels = to_.channels;
        std::vector<float> source;
        // `makeConverter` lets the counts differ only for a mono target, so the other branch is a
        // mixdown: a stereo frame of 0.5 and 0.1 becomes 0.3.
        if (from_.channels == channels) {
            source = input.samples;
        } else {
            source.resize(frames * channels);
            for (std::size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (std::uint32_t c = 0; c < from_.channels; ++c)
                    sum += input.samples[f * from_.channels + c];
                const float mono = sum / static_cast<float>(from_.channels);
                for (std::uint32_t c = 0; c < channels; ++c) source[f * channels + c] = mono;
            }
        }
        // Allocated at full capacity so the library can write in place, then cut to the frames
        // really made.
        AudioBuffer out{to_, std::vector<float>(capacity * channels)};
        std::size_t used = 0, made = 0;
        // Output rate over input rate: 48000 to 16000 Hz gives one third, so 1024 frames in yield
        // roughly 341 out.
        const double ratio = to_.sampleRate / from_.sampleRate;
        // One call may take only part of the input or fill only part of the output, so both
        // positions advance by what the library reports.
        while (made < capacity) {
            SRC_DATA data{};
            data.data_in = source.data() + used * channels;
            data.input_frames = static_cast<long>(frames - used);
            data.data_out = out.samples.data() + made * channels;
            data.output_frames = static_cast<long>(capacity - made);
            data.src_ratio = ratio;
            data.end_of_input = 0;
            if (src_process(state_, &data) != 0) return std::nullopt;
            used += static_cast<std::size_t>(data.input_frames_used);
            made += static_cast<std::size_t>(data.output_frames_gen);
            // No progress on either side would otherwise loop forever.
            if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
            // With the input used up, the loop goes on only while the converter still gives out
            // frames.
            if (used >= frames && data.output_frames_gen == 0) break;
        }
        out.samples.resize(made * channels);
        return out;
    }

  private:
    AudioFormat from_;
    AudioFormat to_;
    SRC_STATE* state_;
};

}  // namespace

Result<AudioFiles::Info, std::string> SndfileAudioFiles::info(const std::string& path) {
    auto opened = openForReading(path);
    if (!opened) return Failure{opened.error()};
    const auto& info = opened->second;
    return Info{{static_cast<double>(info.samplerate), static_cast<std::uint32_t>(info.channels)},
                static_cast<std::uint64_t>(info.frames)};
}

Result<AudioBuffer, std::string> SndfileAudioFiles::read(const std::string& path) {
    auto opened = openForReading(path);
    if (!opened) return Failure{opened.error()};
    auto& [file, info] = *opened;
    AudioBuffer buffer{
        {static_cast<double>(info.samplerate), static_cast<std::uint32_t>(info.channels)}, {}};
    // Sized from the header's frame count, then cut to what was delivered: 1000 stereo frames
    // announced and 900 read leave 1800 floats.
    buffer.samples.resize(static_cast<std::size_t>(info.frames) *
                          static_cast<std::size_t>(info.channels));
    const auto read = sf_readf_float(file.get(), buffer.samples.data(), info.frames);
    // A short read is not negative, so the handle's error state is checked too.
    if (read < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR)
        return Failure{path + ": " + sf_strerror(file.get())};
    buffer.samples.resize(static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels));
    return buffer;
}

Result<void, std::string> SndfileAudioFiles::writeWAV(const AudioBuffer& buffer,
                                                      const std::string& path) {
    // Written as a negated comparison so that NaN is refused as well. The upper bound keeps the
    // cast to `int` below in range.
    if (!(buffer.format.sampleRate > 0) ||
        buffer.format.sampleRate > std::numeric_limits<int>::max() || buffer.format.channels == 0)
        return Failure{path + ": no audio format to write"};
    SF_INFO info{};
    info.samplerate = static_cast<int>(buffer.format.sampleRate);
    info.channels = static_cast<int>(buffer.format.channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SndfileHandle file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) return Failure{path + ": " + sf_strerror(nullptr)};
    // Counts whole frames only: five samples in two channels make two frames.
    const auto frames = static_cast<sf_count_t>(buffer.frameLength());
    const auto written = sf_writef_float(file.get(), buffer.samples.data(), frames);
    if (written != frames) {
        // A file without its samples would later be scored as silence: leave none.
        std::string error = path + ": " + sf_strerror(file.get());
        // The message was copied before this, since the handle it comes from is gone afterwards.
        // The file is closed before it is removed.
        file.reset();
        ::unlink(path.c_str());
        return Failure{error};
    }
    // Closing finishes the file and can itself fail, which the handle's deleter would ignore.
    // `release` keeps the deleter from closing it twice.
    if (sf_close(file.release()) != 0) return Failure{path + ": the file could not be completed"};
    return {};
}

std::unique_ptr<AudioConverter> SndfileAudioFiles::makeConverter(AudioFormat from, AudioFormat to) {
    if (!(from.sampleRate > 0) || !(to.sampleRate > 0) || from.channels == 0 || to.channels == 0)
        return nullptr;
    // Equal counts or a mono target are served; mono to stereo is not.
    if (from.channels != to.channels && to.channels != 1) return nullptr;
    const double ratio = to.sampleRate / from.sampleRate;
    // libsamplerate accepts ratios from 1/256 to 256, so 8000 to 48000 Hz, a ratio of 6, passes.
    if (!src_is_valid_ratio(ratio)) return nullptr;
    int error = 0;
    SRC_STATE* state = src_new(SRC_SINC_FASTEST, static_cast<int>(to.channels), &error);
    if (!state) return nullptr;
    return std::make_unique<SamplerateConverter>(from, to, state);
}

}  // namespace orvane::platform
