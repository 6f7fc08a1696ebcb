// The voice bench as the socket answers it: a headless daemon of the program's own assembly
// hearing with pocketsphinx and libsndfile, over the fifteen bench phrases spoken by
// espeak-ng in two voices (the second recogniser has no model here and fails at once).

#include <benchmark/benchmark.h>

#include <fstream>

#include "Audio/SndfileAudioFiles.h"
#include "Daemon/CheckpointRecovery.h"
#include "OrvanePlatform/Speech/SpokenFixtures.h"
#include "Sim/SimAudioDevices.h"
#include "Speech/PocketsphinxRecognizer.h"
#include "TestSupport/SimProgram.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Voice/VoiceBench.h"
#include "Voice/VoiceScoring.h"

namespace orvane {
namespace {

// Writes the phrases as numbered pairs of sound and text files, starts the daemon on them and
// times only its answer to the bench command. The speaking and the start are outside the loop.
void BM_VoiceBenchOfFifteenRecordings(benchmark::State& state) {
    testing::SimProgram parts;
    platform::SndfileAudioFiles files;
    platform::PocketsphinxRecognizer recognizer({"", 0.01, {}}, files);
    if (!recognizer.hasModel()) return state.SkipWithError("pocketsphinx-en-us is not installed");
    platform::SimAudioDevices devices{parts.runtime};
    testing::TemporaryDirectory samples;
    const auto& phrases = VoiceBenchPhrases::all;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        // Pads to two digits so that name order is phrase order: i = 8 gives "09". From i = 9 the
        // empty part only adds the separator, giving "10".
        const std::string base =
            (samples.path() / (i < 9 ? "0" : "")).string() + std::to_string(i + 1);
        if (!testing::speakFixture(phrases[i], testing::fixtureVoices()[i % 2], base + ".wav"))
            return state.SkipWithError("espeak-ng cannot speak here");
        // The phrase goes beside its recording under the same number. The temporary stream closes
        // at the end of the statement, so the file is complete before the daemon reads it.
        std::ofstream(base + ".txt") << phrases[i];
    }
    // The platform gets plain pointers to locals declared after parts, which are therefore
    // destroyed before it. Both ways out after start() call stop() first for this reason.
    parts.platform.audioDevices = &devices;
    parts.platform.audioFiles = &files;
    parts.platform.speechRecognizer = &recognizer;
    OrvaneState start = CheckpointRecovery::defaultState();
    start.workspaces.push_back(start.workspaces[0]);
    start.workspaces.back().id = "4";
    start.workspaces.back().name = "Trading";
    OrvaneDaemonController* controller =
        &parts.start({.state = start, .headless = true, .settle = false});
    double apple = 0, seconds = 0;
    for (auto _ : state) {
        IPCResponse answer =
            controller->handle(IPCRequest{"b", commands::VoiceBench{samples.path().string(), {}}});
        if (!answer.ok || !answer.message) {
            parts.stop();
            return state.SkipWithError(answer.error.value_or("").c_str());
        }
        auto report = decodeJSON<VoiceBenchReport>(*answer.message);
        // Each readable report replaces the last, so the counter shows the final one.
        if (report.ok()) apple = report.value().overall.at("apple");
    }
    // Adds up the length of the recordings: 32000 frames at 16000 Hz count as 2 seconds. Texts and
    // unreadable files are passed over.
    for (const auto& entry : std::filesystem::directory_iterator(samples.path()))
        if (entry.path().extension() == ".wav")
            if (auto info = files.info(entry.path().string()))
                seconds += static_cast<double>(info->frames) / info->format.sampleRate;
    state.counters["appleOverall"] = apple;
    state.counters["audioSeconds"] = seconds;
    parts.stop();
}
// Wall time, since the default CPU time of the main thread would miss work done or waited for on
// other threads.
BENCHMARK(BM_VoiceBenchOfFifteenRecordings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace orvane
