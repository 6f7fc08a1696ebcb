// What the recogniser hears on Linux: every command form of the grammar and sentences outside
// it, spoken by espeak-ng in six voices at three speeds, clean and under white noise at
// 20 dB SNR, decoded as a live take is (a stream per take, 64 ms buffers, then the release).
// The counters are shares of the takes: commands heard exactly, sentences outside the
// grammar that do nothing. The decision is timed from the last buffer, paced as a microphone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "Audio/SndfileAudioFiles.h"
#include "OrvanePlatform/Speech/SpokenSet.h"
#include "Speech/PocketsphinxRecognizer.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Voice/VoiceCommandLanguage.h"
#include "Voice/VoiceGrammar.h"
#include "Voice/VoicePlan.h"

namespace orvane {
namespace {

using namespace platform;

constexpr std::size_t bufferFrames = 1024;  // 64 ms at 16 kHz
constexpr double noiseSNR = 20;
/// Voices each sentence is spoken in, of the eighteen voice and speed pairs (the sentences
/// take them in turn, so every pair is heard).
constexpr std::size_t takesPerSentence = 1;

struct Take {
    testing::SpokenTake spoken;
    bool command = false;
};

/// The set: each sentence in `takesPerSentence` voice and speed pairs, turn about, clean and
/// noisy. Empty when espeak-ng cannot speak here.
std::vector<Take> spokenSet() {
    testing::TemporaryDirectory folder;
    const auto voices = testing::spokenVoices();
    std::vector<Take> takes;
    std::size_t turn = 0;
    std::uint32_t seed = 1;
    auto add = [&](const std::string& said, bool command) {
        for (std::size_t k = 0; k < takesPerSentence; ++k) {
            const auto& voice = voices[(turn++ * 7) % voices.size()];
            auto samples = testing::spokenSamples(said, voice, folder.path() / "take.wav");
            if (!samples) return false;
            const std::string name = std::string(voice.name) + "@" + std::to_string(voice.speed);
            takes.push_back({{said, name, false, *samples}, command});
            takes.push_back(
                {{said, name, true, testing::withWhiteNoise(*samples, noiseSNR, seed++)}, command});
        }
        return true;
    };
    for (const auto& said : testing::spokenCommands())
        if (!add(said, true)) return {};
    for (const auto& said : testing::spokenOutsideSentences())
        if (!add(said, false)) return {};
    return takes;
}

const std::vector<Take>& theSet() {
    static const std::vector<Take> takes = spokenSet();
    return takes;
}

/// One take as the program hears it: a stream, the buffers (paced `pace` apart when given),
/// the release; the final text and the seconds from the last buffer to it.
std::pair<std::string, double> hear(PocketsphinxRecognizer& recognizer,
                                    const std::vector<float>& samples,
                                    std::chrono::milliseconds pace = {}) {
    auto stream = recognizer.makeStream("en-US", testing::spokenDesktopNames(), true);
    std::mutex lock;
    std::condition_variable done;
    bool started = false, finished = false;
    std::string text;
    stream->start(
        [&](const SpeechResult& result) {
            if (!result.isFinal) return;
            std::lock_guard guard(lock);
            text = result.text;
        },
        [&](std::optional<std::string>) {
            std::lock_guard guard(lock);
            started = true;
            done.notify_one();
        });
    {
        std::unique_lock guard(lock);
        done.wait(guard, [&] { return started; });
    }
    for (std::size_t at = 0; at < samples.size(); at += bufferFrames) {
        const auto end = std::min(samples.size(), at + bufferFrames);
        stream->push({{16000, 1},
                      {samples.begin() + static_cast<std::ptrdiff_t>(at),
                       samples.begin() + static_cast<std::ptrdiff_t>(end)}});
        if (pace.count() > 0) std::this_thread::sleep_for(pace);
    }
    const auto last = std::chrono::steady_clock::now();
    stream->finalize([&] {
        std::lock_guard guard(lock);
        finished = true;
        done.notify_one();
    });
    std::unique_lock guard(lock);
    done.wait(guard, [&] { return finished; });
    return {text, std::chrono::duration<double>(std::chrono::steady_clock::now() - last).count()};
}

/// Whether a heard text would change the desktop: the grammar makes a plan of it.
bool acts(const std::string& heard) {
    static const OrvaneState desktop = testing::spokenDesktop();
    return !heard.empty() && VoiceGrammar::plan(heard, desktop, {}).has_value();
}

struct Heard {
    std::string text;
    /// The phone-loop margin of a text the grammar gave; none without the check.
    std::optional<double> margin;
};

/// Every take of the set heard by `workers` recognisers at once, each take by a stream of its
/// own. With the phone check, nothing is rejected here: the margins are judged afterwards.
/// The recogniser's settings compared.
enum class Variant {
    loop,
    bare,
    checked,
    loopEarlier,
    loopDithered,
    carried,
    bareCarried,
    cheapLoop
};

/// Further decoder settings from ORVANE_BENCH_TUNING ("-lw 8 -beam 1e-60"), for trying
/// settings without a build.
std::vector<std::pair<std::string, std::string>> tuning() {
    std::vector<std::pair<std::string, std::string>> out;
    const char* text = std::getenv("ORVANE_BENCH_TUNING");
    std::istringstream words(text ? text : "");
    for (std::string flag, value; words >> flag >> value;) out.emplace_back(flag, value);
    return out;
}

std::vector<Heard> hearAll(const std::vector<Take>& takes, Variant variant) {
    std::vector<Heard> heard(takes.size());
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency() / 2));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            SndfileAudioFiles files;
            std::optional<double> margin;
            PocketsphinxRecognizer::Options options{"", 0.01, [&](const std::string& line) {
                                                        if (line.starts_with("voice margin "))
                                                            margin = std::stod(line.substr(13));
                                                    }};
            options.wordLoop = variant != Variant::bare && variant != Variant::checked &&
                               variant != Variant::bareCarried;
            options.ownMean = variant != Variant::carried && variant != Variant::bareCarried;
            if (variant == Variant::cheapLoop) options.loopWordProbability = 0.3;
            options.tuning = tuning();
            if (variant == Variant::loopEarlier) {
                // The settings before the tuning: the library's silence probability, its
                // voice-activity gate, no dither, the carried mean.
                options.silenceProbability = 0.005;
                options.voiceActivity = true;
                options.dither = false;
                options.ownMean = false;
            }
            if (variant == Variant::loopDithered) options.dither = true;
            if (variant == Variant::checked) options.leastMargin = -1e12;
            PocketsphinxRecognizer recognizer(options, files);
            // Every worker-th take, so that each recogniser hears the same takes in the same
            // order each run: the channel mean it carries from take to take moves the result.
            for (std::size_t i = w; i < takes.size(); i += workers) {
                margin.reset();
                heard[i].text = hear(recognizer, takes[i].spoken.samples).first;
                heard[i].margin = margin;
            }
        });
    for (auto& thread : threads) thread.join();
    return heard;
}

struct Figures {
    double commands[2] = {0, 0};  ///< clean, noisy: heard exactly, in per cent
    double quiet[2] = {0, 0};     ///< clean, noisy: outside sentences doing nothing
};

/// The voices the settings were tuned on; the others are held out, to show the figures do
/// not hold for the tuned voices alone.
bool tunedOn(const Take& take) {
    const auto voice = take.spoken.voice.substr(0, take.spoken.voice.find('@'));
    return voice == "en-us" || voice == "en-us+m3" || voice == "en-gb+f2";
}

enum class Half { all, tuned, heldOut };

/// The shares with texts below `least` heard as nothing, over the takes of `half`.
Figures judged(const std::vector<Take>& takes, const std::vector<Heard>& heard, double least,
               bool verbose, Half half = Half::all) {
    int right[2] = {0, 0}, commands[2] = {0, 0}, quiet[2] = {0, 0}, outside[2] = {0, 0};
    for (std::size_t i = 0; i < takes.size(); ++i) {
        const auto& take = takes[i];
        if (half != Half::all && tunedOn(take) != (half == Half::tuned)) continue;
        const int noisy = take.spoken.noisy ? 1 : 0;
        const bool kept = !heard[i].margin || *heard[i].margin >= least;
        const std::string text = kept ? heard[i].text : "";
        if (take.command) {
            ++commands[noisy];
            if (text == take.spoken.said)
                ++right[noisy];
            else if (verbose)
                std::fprintf(stderr, "missed \"%s\" [%s%s]: \"%s\" (%.0f)\n",
                             take.spoken.said.c_str(), take.spoken.voice.c_str(),
                             noisy ? " noisy" : "", heard[i].text.c_str(),
                             heard[i].margin.value_or(0));
        } else {
            ++outside[noisy];
            if (!acts(text))
                ++quiet[noisy];
            else if (verbose)
                std::fprintf(stderr, "acted on \"%s\" [%s%s]: \"%s\" (%.0f)\n",
                             take.spoken.said.c_str(), take.spoken.voice.c_str(),
                             noisy ? " noisy" : "", text.c_str(), heard[i].margin.value_or(0));
        }
    }
    Figures figures;
    for (int n : {0, 1}) {
        figures.commands[n] = commands[n] ? 100.0 * right[n] / commands[n] : 0;
        figures.quiet[n] = outside[n] ? 100.0 * quiet[n] / outside[n] : 0;
    }
    return figures;
}

/// The argument is the variant: 0 the recogniser's settings (the word loop beside the
/// commands, loop words around a command dropped); 3 the same with the settings before the
/// tuning; 4 the same dithered; 1 the commands alone, which bounds what any rejection can keep;
/// 5 and 6 as 0 and 1 with the cepstral mean carried from the earlier takes instead of each
/// take's own (and no microphone floor); 7 as 0 with each loop word at 0.3 of a command word's
/// probability. 2, checked against a phone loop (margins swept with
/// ORVANE_BENCH_SWEEP=1), takes many times the grammar's search and is left out of the run.
/// ORVANE_BENCH_VERBOSE=1 prints every take gone wrong; ORVANE_BENCH_TUNING adds decoder settings
/// to every variant.
void BM_SpokenCommandsRecognised(benchmark::State& state) {
    SndfileAudioFiles probeFiles;
    if (!PocketsphinxRecognizer({"", 0.01, {}}, probeFiles).hasModel())
        return state.SkipWithError("pocketsphinx-en-us is not installed");
    const auto& takes = theSet();
    if (takes.empty()) return state.SkipWithError("espeak-ng cannot speak here");
    const auto variant = static_cast<Variant>(state.range(0));
    const bool verbose = std::getenv("ORVANE_BENCH_VERBOSE") != nullptr;
    for (auto _ : state) {
        const auto heard = hearAll(takes, variant);
        const Figures figures = judged(takes, heard, -1e12, verbose);
        state.counters["commands_clean_pct"] = figures.commands[0];
        state.counters["commands_noisy_pct"] = figures.commands[1];
        state.counters["outside_clean_quiet_pct"] = figures.quiet[0];
        state.counters["outside_noisy_quiet_pct"] = figures.quiet[1];
        state.counters["takes"] = static_cast<double>(takes.size());
        for (auto [half, name] : {std::pair{Half::tuned, "tuned"}, {Half::heldOut, "heldout"}}) {
            const Figures part = judged(takes, heard, -1e12, false, half);
            const std::string tail = std::string("_") + name + "_pct";
            state.counters["commands_clean" + tail] = part.commands[0];
            state.counters["commands_noisy" + tail] = part.commands[1];
            state.counters["outside_clean_quiet" + tail] = part.quiet[0];
            state.counters["outside_noisy_quiet" + tail] = part.quiet[1];
        }
        if (variant == Variant::checked && std::getenv("ORVANE_BENCH_SWEEP"))
            for (double m = -3000; m <= 0; m += 100) {
                const Figures at = judged(takes, heard, m, false);
                std::fprintf(stderr,
                             "least %6.0f: commands %5.1f %5.1f, outside quiet %5.1f %5.1f\n", m,
                             at.commands[0], at.commands[1], at.quiet[0], at.quiet[1]);
            }
    }
}
BENCHMARK(BM_SpokenCommandsRecognised)
    ->ArgName("variant")
    ->Arg(0)
    ->Arg(3)
    ->Arg(4)
    ->Arg(1)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

/// From the last 64 ms buffer of a paced take to the final text: the decision after the key
/// is let go (the capture's own last period comes on top).
void BM_SpokenDecisionAfterRelease(benchmark::State& state) {
    SndfileAudioFiles files;
    PocketsphinxRecognizer::Options options{"", 0.01, {}};
    options.tuning = tuning();
    PocketsphinxRecognizer recognizer(options, files);
    if (!recognizer.hasModel()) return state.SkipWithError("pocketsphinx-en-us is not installed");
    const auto& takes = theSet();
    if (takes.empty()) return state.SkipWithError("espeak-ng cannot speak here");
    std::vector<double> tails;
    std::size_t i = 0;
    for (auto _ : state) {
        // Every eleventh take: commands and other speech, clean and noisy, all voices.
        const auto& take = takes[(i++ * 11) % takes.size()];
        const double tail =
            hear(recognizer, take.spoken.samples, std::chrono::milliseconds(64)).second;
        tails.push_back(tail);
        state.SetIterationTime(tail);
    }
    std::sort(tails.begin(), tails.end());
    if (!tails.empty()) state.counters["max_ms"] = tails.back() * 1000;
}
BENCHMARK(BM_SpokenDecisionAfterRelease)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace orvane
