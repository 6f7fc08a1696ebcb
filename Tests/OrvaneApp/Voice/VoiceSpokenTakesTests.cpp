// Spoken commands through the program as its entry assembles it, on the sim: a fixture
// spoken by espeak-ng plays through the file-backed microphone into the real pocketsphinx
// recogniser while the talk key is held.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

using testing::SimProgram;

struct SpokenTakes : ::testing::Test, SimProgram {
    void SetUp() override {
        if (!recognizer.hasModel()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
        // "Switch to three" (Comms): espeak-ng's "dev" is heard as "two" or as no command,
        // and its "switch to two" is heard right at the recogniser's initial cepstral mean
        // but as "who" at the mean the recogniser learns from it, so from the second take on.
        const auto wav = folder.path() / "command.wav";
        if (!testing::speakFixture("switch to three", testing::fixtureVoices()[0], wav))
            GTEST_SKIP() << "espeak-ng is not installed";
        auto read = VoiceTranscriber::read(files, wav.string());
        ASSERT_TRUE(read) << read.error();
        take = *read;
        platform::FileAudioInput::Script script;
        script.samples = take;
        devices.setInput(script);
        platform.audioDevices = &devices;
        platform.audioFiles = &files;
        platform.speechRecognizer = &recognizer;
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
        SimProgram::start({.settle = false});
        runtime.advance(1);
        voice = controller->voiceController();
        ASSERT_NE(voice, nullptr);
    }
    void TearDown() override { stop(); }

    void talkKey(bool down) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::flagsChanged;
        e.keyCode = 54;
        e.modifiers =
            down ? platform::DeviceModifier::rightCommand | platform::ModifierFlag::command : 0;
        input.inject(e);
    }
    /// Real time for the decoder's thread, virtual time for everything else.
    bool settle(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until) {
            runtime.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    /// Holds the talk key while the take plays, lets go and waits for the panel's last phase.
    std::optional<VoiceHUD::Phase> speak() {
        talkKey(true);
        runtime.advance(0.3);
        const double seconds = static_cast<double>(take.size()) / 16000.0;
        for (double t = 0; t < seconds; t += 0.064) runtime.advance(0.064);
        talkKey(false);
        settle([&] {
            const auto& phase = voice->hud().phase();
            return phase && phase->kind != VoiceHUD::Phase::Kind::listening &&
                   phase->kind != VoiceHUD::Phase::Kind::working;
        });
        return voice->hud().phase();
    }

    platform::SndfileAudioFiles files;
    platform::PocketsphinxRecognizer recognizer{{"", 0.01, {}}, files};
    platform::SimAudioDevices devices{runtime};
    testing::TemporaryDirectory folder;
    VoiceController* voice = nullptr;
    platform::EventInjector input{host};
    std::vector<float> take;
};

// The spoken command is carried out and the panel says so, on every take of the process:
// each take ends in the sim microphone's digital silence, so the recogniser adapts its
// cepstral mean after each, and the later takes are heard with the mean of the earlier.
TEST_F(SpokenTakes, EachSpokenTakeIsCarriedOut) {
    for (int take = 0; take < 3; ++take) {
        ASSERT_TRUE(controller->handle(IPCRequest{"back", commands::SwitchWorkspace{"1"}}).ok);
        ASSERT_EQ(controller->publishedState().activeWorkspaceID, "1");
        const auto phase = speak();
        ASSERT_TRUE(phase) << "take " << take;
        EXPECT_EQ(phase->kind, VoiceHUD::Phase::Kind::done) << "take " << take;
        EXPECT_EQ(phase->text, "Switched to Comms") << "take " << take;
        EXPECT_EQ(controller->publishedState().activeWorkspaceID, "3") << "take " << take;
        runtime.advance(10);
    }
}

}  // namespace
}  // namespace orvane
