/*
 * Writes generated tones to WAV files, reads them back and converts them to 16000 Hz mono. `tone`
 * makes the samples, `writeWAV` and `read` carry them through a temporary folder, and a converter
 * then takes the other rates piece by piece. One converter has to serve a whole stream, because it
 * carries history from each piece to the next.
 */
#include "Audio/SndfileAudioFiles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport/TemporaryDirectory.h"

namespace orvane::platform {
namespace {

AudioBuffer tone(AudioFormat format, double seconds) {
    AudioBuffer buffer{format, {}};
    // The count is cut to whole frames: 16000 Hz for 0.5 seconds gives 8000.
    const auto frames = static_cast<std::size_t>(format.sampleRate * seconds);
    // Samples are interleaved and each channel of a frame gets the same value, so a stereo buffer
    // holds twice as many samples as frames.
    for (std::size_t f = 0; f < frames; ++f)
        for (std::uint32_t c = 0; c < format.channels; ++c)
            buffer.samples.push_back(
                0.5f * static_cast<float>(
                           std::sin(2 * M_PI * 440 * static_cast<double>(f) / format.sampleRate)));
    return buffer;
}

TEST(SndfileAudioFilesTests, FloatWAVRoundTripsAndOtherRatesConvertToVoiceRate) {
    testing::TemporaryDirectory folder;
    SndfileAudioFiles files;
    const auto take = (folder.path() / "01.wav").string();
    const auto original = tone({16000, 1}, 0.5);
    ASSERT_TRUE(files.writeWAV(original, take));
    auto back = files.read(take);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->format, (AudioFormat{16000, 1}));
    // Floats can be compared exactly here because the file stores them as floats; integer samples
    // would round them.
    EXPECT_EQ(back->samples, original.samples);

    for (AudioFormat format : {AudioFormat{48000, 2}, AudioFormat{22050, 1}}) {
        const auto path = (folder.path() / "other.wav").string();
        ASSERT_TRUE(files.writeWAV(tone(format, 1.0), path));
        auto info = files.info(path);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->frames, static_cast<std::uint64_t>(format.sampleRate));
        auto read = files.read(path);
        ASSERT_TRUE(read);
        // As the live converter runs: several buffers of one stream, history kept.
        auto converter = files.makeConverter(format, {16000, 1});
        ASSERT_TRUE(converter);
        std::size_t made = 0;
        // Counted in samples, so that no frame is split between two pieces: 1024 stereo frames are
        // 2048 samples.
        const auto step = std::size_t(1024) * format.channels;
        // 48000 frames make 46 full pieces and a last one of 896 frames; `std::min` keeps that one
        // inside the buffer.
        for (std::size_t at = 0; at < read->samples.size(); at += step) {
            AudioBuffer piece{
                format,
                std::vector<float>(read->samples.begin() + static_cast<std::ptrdiff_t>(at),
                                   read->samples.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                               at + step, read->samples.size())))};
            auto out = converter->convert(
                piece, static_cast<std::size_t>(16000 / format.sampleRate * 1024) + 1);
            ASSERT_TRUE(out);
            made += out->frameLength();
        }
        EXPECT_NEAR(static_cast<double>(made), 16000.0, 200.0) << format.sampleRate;
    }

    EXPECT_FALSE(files.read((folder.path() / "missing.wav").string()));
    // A rate of zero gives no conversion ratio, so no converter may come back.
    EXPECT_FALSE(files.makeConverter({0, 1}, {16000, 1}));
}

}  // namespace
}  // namespace orvane::platform
