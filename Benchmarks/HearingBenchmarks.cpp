// Listening on Linux: the command language, pocketsphinx's decoder and the sound-file path,
// on fixtures spoken by espeak-ng at run time over the fixture desktop of the speech tests.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Audio/SndfileAudioFiles.h"
#include "OrvanePlatform/Speech/SpokenFixtures.h"
#include "Speech/PocketsphinxRecognizer.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Voice/VoiceCommandLanguage.h"

namespace orvane {
namespace {

using namespace platform;

/// A 1.5 s utterance of a command at 16 kHz, in 1024-frame buffers.
std::vector<AudioBuffer> utterance(SndfileAudioFiles& files, const std::filesystem::path& folder) {
    // A fixture that cannot be spoken or read back gives an empty vector, which the benchmarks
    // take as the sign to skip.
    const auto path = folder / "command.wav";
    if (!testing::speakFixture("always open slack on work", testing::fixtureVoices()[0], path))
        return {};
    auto buffer = files.read(path.string());
    if (!buffer) return {};
    auto converter = files.makeConverter(buffer->format, {16000, 1});
    auto converted = converter->convert(*buffer, buffer->frameLength());
    std::vector<AudioBuffer> pieces;
    // The converted audio has one channel, so a sample index is also a frame index. The min cuts
    // the last piece to what is left: 2500 samples give pieces of 1024, 1024 and 452.
    for (std::size_t at = 0; at < converted->samples.size(); at += 1024)
        pieces.push_back(
            {{16000, 1},
             {converted->samples.begin() + static_cast<std::ptrdiff_t>(at),
              converted->samples.begin() +
                  static_cast<std::ptrdiff_t>(std::min(at + 1024, converted->samples.size()))}});
    return pieces;
}

/// Streams the buffers and finalises; the seconds from the last buffer to the final text
/// land in `tail`. With `tail` the buffers come paced (10 ms apart, faster than a
/// microphone's 64 ms), so that the decoder keeps up as it does live.
void decode(PocketsphinxRecognizer& recognizer, const std::vector<AudioBuffer>& pieces,
            double* tail) {
    // The callbacks below hold references to the locals declared here, so this function must not
    // return until the finalize callback has run; the last wait ensures that.
    auto stream = recognizer.makeStream("en-US", testing::spokenDesktopNames(), true);
    std::mutex lock;
    std::condition_variable done;
    bool started = false, finished = false;
    // Partial results are ignored, and the start callback's optional text is dropped, so started
    // becomes true whatever it says.
    stream->start([](const SpeechResult&) {},
                  [&](std::optional<std::string>) {
                      std::lock_guard guard(lock);
                      started = true;
                      done.notify_one();
                  });
    {
        // No buffer is pushed before the start callback has run. The predicate also covers a
        // callback that came before the wait began, whose notification would otherwise be missed.
        std::unique_lock guard(lock);
        done.wait(guard, [&] { return started; });
    }
    for (const auto& piece : pieces) {
        stream->push(piece);
        if (tail) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Read after the last push and, when paced, after the pause that follows it, so that 10 ms is
    // not part of the tail.
    const auto last = std::chrono::steady_clock::now();
    stream->finalize([&] {
        // Notifying while the lock is held matters here: the waiter cannot wake, return and
        // destroy the condition variable until notify_one is done with it.
        std::lock_guard guard(lock);
        finished = true;
        done.notify_one();
    });
    std::unique_lock guard(lock);
    done.wait(guard, [&] { return finished; });
    if (tail)
        *tail = std::chrono::duration<double>(std::chrono::steady_clock::now() - last).count();
}

void BM_HearingDecodeUtterance(benchmark::State& state) {
    testing::TemporaryDirectory folder;
    SndfileAudioFiles files;
    PocketsphinxRecognizer recognizer({"", 0.01, {}}, files);
    if (!recognizer.hasModel()) return state.SkipWithError("pocketsphinx-en-us is not installed");
    const auto pieces = utterance(files, folder.path());
    if (pieces.empty()) return state.SkipWithError("espeak-ng could not speak the fixture");
    // One decode runs outside the timed loop, so whatever the recognizer's first use costs is not
    // counted. The null tail means the buffers are pushed without pauses.
    decode(recognizer, pieces, nullptr);
    for (auto _ : state) decode(recognizer, pieces, nullptr);
    // Counts the last piece as a full one, so the figure can be up to 64 ms too long. 24 pieces
    // give 24 * 1024 / 16000 = 1.536 s.
    state.counters["audio_s"] = static_cast<double>(pieces.size()) * 1024 / 16000;
}
BENCHMARK(BM_HearingDecodeUtterance)->Unit(benchmark::kMillisecond);

void BM_HearingFinalTextAfterLastBuffer(benchmark::State& state) {
    testing::TemporaryDirectory folder;
    SndfileAudioFiles files;
    PocketsphinxRecognizer recognizer({"", 0.01, {}}, files);
    if (!recognizer.hasModel()) return state.SkipWithError("pocketsphinx-en-us is not installed");
    const auto pieces = utterance(files, folder.path());
    if (pieces.empty()) return state.SkipWithError("espeak-ng could not speak the fixture");
    decode(recognizer, pieces, nullptr);
    // Each pass streams the whole utterance at the paced rate but reports just the tail that
    // decode measured, so the pauses between buffers stay out of the result.
    for (auto _ : state) {
        double tail = 0;
        decode(recognizer, pieces, &tail);
        state.SetIterationTime(tail);
    }
}
// The iteration count is fixed because a pass takes far longer than the time it reports: 24
// buffers alone sleep for at least 240 ms. Left to itself, the library would add passes until the
// short tails summed to its minimum time.
BENCHMARK(BM_HearingFinalTextAfterLastBuffer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_HearingCommandLanguage(benchmark::State& state) {
    std::vector<std::string> names = testing::spokenDesktopNames();
    // Tops the list up to 40 names with "Project 0", "Project 1" and so on; i serves the names,
    // while the size ends the loop.
    for (int i = 0; names.size() < 40; ++i) names.push_back("Project " + std::to_string(i));
    for (auto _ : state) benchmark::DoNotOptimize(VoiceCommandLanguage::make(names));
}
BENCHMARK(BM_HearingCommandLanguage)->Unit(benchmark::kMillisecond);

void BM_HearingDecoderStart(benchmark::State& state) {
    SndfileAudioFiles files;
    for (auto _ : state) {
        // A new recognizer each pass keeps a decoder from being reused between passes. Its
        // construction, the model check and its destruction are therefore timed along with
        // liveDecoder.
        PocketsphinxRecognizer recognizer({"", 0.01, {}}, files);
        if (!recognizer.hasModel())
            return state.SkipWithError("pocketsphinx-en-us is not installed");
        benchmark::DoNotOptimize(recognizer.liveDecoder());
    }
}
BENCHMARK(BM_HearingDecoderStart)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HearingReadAndResampleFile(benchmark::State& state) {
    testing::TemporaryDirectory folder;
    const auto path = folder.path() / "take.wav";
    if (!testing::speakFixture("show mission control", testing::fixtureVoices()[0], path))
        return state.SkipWithError("espeak-ng could not speak the fixture");
    SndfileAudioFiles files;
    // The file is spoken once, before the loop. Reading it, making the converter and resampling
    // are all inside the timed part.
    for (auto _ : state) {
        auto buffer = files.read(path.string());
        auto converter = files.makeConverter(buffer->format, {16000, 1});
        benchmark::DoNotOptimize(converter->convert(*buffer, buffer->frameLength()));
    }
}
BENCHMARK(BM_HearingReadAndResampleFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
