// A spoken command through the program as its entry assembles it, on the sim with 100
// windows: a fixture spoken by espeak-ng played through the file-backed microphone into the
// real recogniser; timed from the talk key's release to the done phase of the panel (final
// text, interpretation, the switch, the panel's layout), for the process's first take and,
// after one untimed take, for its second (heard with the cepstral mean the first left).

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "Audio/SndfileAudioFiles.h"
#include "OrvanePlatform/Speech/SpokenFixtures.h"
#include "Sim/EventInjector.h"
#include "Sim/SimAudioDevices.h"
#include "Speech/PocketsphinxRecognizer.h"
#include "TestSupport/SimProgram.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Voice/VoiceController.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

void BM_VoiceHoldEndedToDone(benchmark::State& state) {
    testing::SimProgram sim;
    auto& runtime = sim.runtime;
    auto& desktop = sim.desktop;
    auto& platform = sim.platform;
    desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    for (int app = 0; app < 10; ++app) {
        platform::SimAppSpec spec;
        spec.name = "App " + std::to_string(app);
        spec.bundleID = "com.example.app" + std::to_string(app);
        const auto pid = desktop.launchApp(spec);
        for (int w = 0; w < 10; ++w) {
            platform::SimWindowSpec window;
            window.pid = pid;
            window.frame = {100.0 + w * 10, 100.0 + app * 10, 600, 400};
            window.title = "Doc";
            desktop.openWindow(window);
        }
    }
    testing::TemporaryDirectory folder;
    platform::SndfileAudioFiles files;
    platform::PocketsphinxRecognizer recognizer({"", 0.01, {}}, files);
    if (!recognizer.hasModel()) return state.SkipWithError("pocketsphinx-en-us is not installed");
    const auto wav = folder.path() / "command.wav";
    // Workspace three is Comms; espeak-ng's "dev" is heard as "two" or as no command, and its
    // "two" only at the recogniser's initial cepstral mean.
    if (!testing::speakFixture("switch to three", testing::fixtureVoices()[0], wav))
        return state.SkipWithError("espeak-ng is not installed");
    auto read = VoiceTranscriber::read(files, wav.string());
    if (!read) return state.SkipWithError(read.error().c_str());
    platform::SimAudioDevices devices{runtime};
    platform::FileAudioInput::Script script;
    script.samples = *read;
    devices.setInput(script);
    platform.audioDevices = &devices;
    platform.audioFiles = &files;
    platform.speechRecognizer = &recognizer;
    const double seconds = static_cast<double>(script.samples.size()) / 16000.0;

    OrvaneDaemonController* controller = &sim.start({.settle = false});
    runtime.advance(1);
    VoiceController* voice = controller->voiceController();
    if (!voice) {
        sim.stop();
        return state.SkipWithError("no voice controller");
    }
    platform::EventInjector input{sim.host};
    auto talkKey = [&](bool down) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::flagsChanged;
        e.keyCode = 54;
        e.modifiers =
            down ? platform::DeviceModifier::rightCommand | platform::ModifierFlag::command : 0;
        input.inject(e);
    };
    // Real time for the decoder's thread, virtual time for everything else.
    auto settle = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            runtime.drain();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return done();
    };
    int missed = 0;
    // One take: the key held while the fixture plays, then let go; only the release to the
    // done phase is timed.
    auto take = [&](bool timed) {
        (void)controller->handle(IPCRequest{"bench", commands::SwitchWorkspace{"1"}});
        runtime.advance(3);
        talkKey(true);
        runtime.advance(0.3);
        // The recogniser starts on threads of its own (the decoder, the session's words).
        for (int i = 0; i < 150; ++i) {
            runtime.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The take plays in 1024-frame buffers, paced so that the decoder keeps up.
        for (double t = 0; t < seconds; t += 0.064) {
            runtime.advance(0.064);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        for (int i = 0; i < 100; ++i) {
            runtime.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (timed) state.ResumeTiming();
        talkKey(false);
        const bool done = settle([&] {
            const auto& phase = voice->hud().phase();
            return phase && phase->kind == VoiceHUD::Phase::Kind::done;
        });
        if (timed) state.PauseTiming();
        if (!done || controller->publishedState().activeWorkspaceID != "3") ++missed;
        runtime.advance(10);
    };
    for (auto _ : state) {
        state.PauseTiming();
        for (int earlier = 1; earlier < state.range(0); ++earlier) take(false);
        take(true);
        state.ResumeTiming();
    }
    state.counters["missed"] = missed;
    sim.stop();
}
// Argument: which take of a freshly assembled program is timed (1: the first, 2: the second).
BENCHMARK(BM_VoiceHoldEndedToDone)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace
}  // namespace orvane
