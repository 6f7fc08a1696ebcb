// Spoken sessions through the program as its entry assembles it, on the simulated desktop
// and virtual time: the talk key's events reach the controller, a file-backed microphone and
// a scripted recogniser give the take, and the daemon's own request path runs the command;
// the status panel shows each stage.

#include <gtest/gtest.h>

#include "Daemon/Arrange/ArrangeRequests.h"
#include "Palette/CommandPalette.h"
#include "Sim/EventInjector.h"
#include "Sim/FakeSpeechModelLibrary.h"
#include "Sim/ScriptedSpeechRecognizer.h"
#include "Sim/SimAudioDevices.h"
#include "Sim/SimAudioFiles.h"
#include "TestSupport/SimProgram.h"
#include "Voice/VoiceController.h"
#include "Voice/VoiceExecutor.h"
#include "Voice/VoiceRecognizerChoice.h"

namespace orvane {
// gtest finds this by argument-dependent lookup, so it has to stand in the namespace that holds
// VoiceHUD. A failed comparison then prints the kind as a number with the text, and " undo" only
// when the phase can be undone.
inline void PrintTo(const VoiceHUD::Phase& phase, std::ostream* out) {
    *out << static_cast<int>(phase.kind) << " \"" << phase.text << "\""
         << (phase.undoable ? " undo" : "");
}
}  // namespace orvane

namespace orvane::testing {
namespace {

using Phase = VoiceHUD::Phase;
namespace D = platform::DeviceModifier;

/// A script of the model library: which sets are on disk, the loads' progress and pace,
/// and the failure of the transcription model's load.
platform::FakeSpeechModelLibrary::Script modelScript(bool onDisk, std::vector<double> progress = {},
                                                     std::vector<double> ctc = {},
                                                     double step = 0.1,
                                                     std::optional<std::string> failure = {}) {
    platform::FakeSpeechModelLibrary::Script s;
    // Both sets share one flag: a test gets either both on disk or neither.
    s.transcriptionOnDisk = s.ctcOnDisk = onDisk;
    s.transcriptionProgress = std::move(progress);
    s.ctcProgress = std::move(ctc);
    s.stepSeconds = step;
    // Left empty, the load succeeds once the progress lists are played out.
    s.transcriptionFailure = std::move(failure);
    return s;
}

// SimProgram is a base, so its runtime, desktop and host exist before the fakes below are built
// from them. The display is added by a member's initialiser, which puts it in place before the
// constructor's body opens windows.
struct VoiceSessions : ::testing::Test, SimProgram {
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::SimAudioDevices devices{runtime};
    platform::SimAudioFiles files;
    platform::ScriptedSpeechRecognizer recognizer{runtime};
    platform::FakeSpeechModelLibrary models{runtime};
    platform::EventInjector input{host};

    VoiceSessions() {
        const auto pid = launchApp();
        for (Rect frame : {Rect{100, 100, 600, 400}, Rect{200, 150, 600, 400}})
            openWindow(pid, frame, "Doc");
        // By default the model is neither on disk nor loadable. A test that needs a working
        // download sets another script before it chooses the recogniser.
        models.setScript(
            modelScript(false, {}, {}, 0.1, "No Parakeet speech model on this system"));
        speak("switch to dev", 1.5);
    }
    // The program was given the addresses of the fakes, so it is stopped here, while those members
    // still exist.
    ~VoiceSessions() override { stop(); }

    /// Every take plays `seconds` of sound, heard as `text` once half of it was fed.
    void speak(const std::string& text, double seconds) {
        platform::FileAudioInput::Script script;
        // At 16000 samples a second, 1.5 s gives 24000 samples. They are all at one level, so
        // takes differ only in length and cues.
        script.samples.assign(static_cast<std::size_t>(seconds * 16000), 0.1f);
        devices.setInput(script);
        recognizer.cues.clear();
        // The partial cue comes after 2048 samples and the final one halfway: for "switch to dev"
        // in 1.5 s, that is "switch" (13 / 2 = 6 characters), then the whole text at 12000. A take
        // needs more than 0.256 s for the two to stay in this order. Empty text leaves no cues, so
        // nothing is heard.
        if (!text.empty())
            recognizer.cues = {{2048, {text.substr(0, text.size() / 2), false}},
                               {static_cast<std::size_t>(seconds * 8000), {text, true}}};
    }
    void start() {
        // The fakes are put in place before the program starts, as the controller is assembled
        // during that start.
        platform.audioDevices = &devices;
        platform.audioFiles = &files;
        platform.speechRecognizer = &recognizer;
        platform.speechModels = &models;
        SimProgram::start({.tiled = true});
        ASSERT_NE(voice(), nullptr);
    }
    VoiceController* voice() { return controller->voiceController(); }
    VoiceHUD& hud() { return voice()->hud(); }
    std::optional<Phase> phase() { return hud().phase(); }
    std::string active() { return controller->publishedState().activeWorkspaceID; }

    // Press and release are the same kind of event with the same key code; only the modifiers tell
    // them apart. A press carries both the right-hand device bit and the general command flag, a
    // release carries none.
    void talkKey(bool down) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::flagsChanged;
        e.keyCode = 54;
        e.modifiers = down ? D::rightCommand | platform::ModifierFlag::command : 0;
        input.inject(e);
    }
    // The clock stops at the release, so a test has to advance it again before it looks for the
    // command's result.
    void hold(double seconds) {
        talkKey(true);
        runtime.advance(seconds);
        talkKey(false);
    }
    void escape() {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::keyDown;
        e.keyCode = 53;
        input.inject(e);
    }
};

TEST_F(VoiceSessions, PushToTalkRunsTheCommandAndShowsItsResult) {
    start();
    talkKey(true);
    runtime.advance(0.3);
    EXPECT_TRUE(voice()->listening());
    EXPECT_EQ(phase(), Phase::listening(""));
    runtime.advance(0.4);
    // Only 0.7 s have passed since the press, and the final cue needs 12000 samples, which is 0.75
    // s of sound. The panel can therefore show no more than the partial text.
    EXPECT_EQ(phase(), Phase::listening("switch"));
    EXPECT_TRUE(hud().isShown());
    runtime.advance(0.6);
    talkKey(false);
    EXPECT_FALSE(voice()->listening());
    // No time passes between the release and this check: the panel changes within the key event
    // itself, and the command follows later.
    EXPECT_EQ(phase()->kind, Phase::Kind::working);
    runtime.advance(1);
    EXPECT_EQ(active(), "2");
    EXPECT_EQ(phase(), Phase::done("Switched to Dev", false));
    EXPECT_FALSE(hud().showsUndo());
    // The result may have appeared at any moment of the last second. Waiting 2.6 s covers its 2.5
    // s even if it came at the very end.
    runtime.advance(2.6);
    EXPECT_FALSE(hud().isShown());
}

TEST_F(VoiceSessions, TidyOffersUndoWhichRunsOnce) {
    start();
    speak("tidy", 1.0);
    hold(1.2);
    runtime.advance(1);
    ASSERT_EQ(phase()->kind, Phase::Kind::done) << phase()->text;
    EXPECT_TRUE(hud().showsUndo());
    EXPECT_TRUE(controller->voice().hasUndo());

    hud().undoPressed();
    EXPECT_EQ(phase(), Phase::working("Undoing\u2026"));
    runtime.advance(2);
    EXPECT_EQ(phase(), Phase::done("Undone", false));
    EXPECT_FALSE(controller->voice().hasUndo());
    // "Undone" stays 2.5 s and may still be up. Hiding it first means that any message from the
    // second undo would show the panel again and fail the last check.
    hud().hide(0);
    voice()->undo();
    runtime.advance(1);
    EXPECT_FALSE(hud().isShown()) << "a second undo finds no undo point and does nothing";
}

TEST_F(VoiceSessions, ASilentShortTakeRunsNothing) {
    start();
    // This take has 2400 samples and the later one 16000, at the same level and both without cues.
    // The length alone decides which of the two failure texts appears.
    speak("", 0.15);
    hold(0.4);
    runtime.advance(1);
    EXPECT_EQ(phase(), Phase::failed("No sound from the microphone"));
    EXPECT_EQ(active(), "1");

    speak("", 1.0);
    hold(1.2);
    runtime.advance(1);
    EXPECT_EQ(phase(), Phase::failed("Didn't catch anything"));
}

TEST_F(VoiceSessions, HandsFreeEndsAfterSixtySecondsAndEscCancels) {
    start();
    // The sound outlasts the 60 s limit, so it is the limit that ends the session and not the end
    // of the input. The final text comes at 30.5 s.
    speak("switch to dev", 61);
    voice()->listenHandsFree();
    EXPECT_TRUE(voice()->listening());
    hold(0.5);
    // The clock now stands at 58.5 s, still inside the limit; the next 2 s take it to 60.5 s, past
    // it.
    runtime.advance(58);
    EXPECT_TRUE(voice()->listening()) << "the key's release does not end a hands-free session";
    runtime.advance(2);
    EXPECT_FALSE(voice()->listening());
    runtime.advance(2);
    EXPECT_EQ(active(), "2");

    voice()->listenHandsFree();
    runtime.advance(1);
    // Cancelling takes effect within the key event: listening and the panel both end before the
    // clock moves.
    escape();
    EXPECT_FALSE(voice()->listening());
    EXPECT_FALSE(hud().isShown());
}

TEST_F(VoiceSessions, TheMicrophoneTestShowsTheIntentAndRunsNothing) {
    start();
    voice()->testMicrophone();
    EXPECT_EQ(phase(), Phase::listening("Say a command \u00B7 6 seconds \u00B7 Esc cancels"));
    // The refusal replaces the message but leaves the running test alone, which still gives its
    // result below.
    voice()->testMicrophone();
    EXPECT_EQ(phase(), Phase::failed("Finish the current session first."));
    runtime.advance(6.5);
    EXPECT_EQ(phase(), Phase::tested("\u201Cswitch to dev\u201D\nIntent: switch workspace"));
    EXPECT_EQ(active(), "1");
    EXPECT_FALSE(voice()->testing());
    // A result shown between 6 and 6.5 s leaves between 14 and 14.5 s. The checks fall at 13.9 s
    // and 14.9 s, on either side of that range.
    runtime.advance(7.4);
    EXPECT_TRUE(hud().isShown());
    runtime.advance(1);
    EXPECT_FALSE(hud().isShown()) << "a test's result stays 8 seconds";
}

TEST_F(VoiceSessions, AFailedStartShowsItsText) {
    start();
    platform::FileAudioInput::Script failing;
    // The input fails on starting, before it gives any sound. The check below searches for this
    // text inside the message, so words around it are allowed.
    failing.startError = "The input is in use";
    devices.setInput(failing);
    hold(0.5);
    runtime.advance(1);
    ASSERT_TRUE(phase());
    EXPECT_EQ(phase()->kind, Phase::Kind::failed);
    EXPECT_NE(phase()->text.find("The input is in use"), std::string::npos) << phase()->text;
    EXPECT_FALSE(voice()->listening());
}

TEST_F(VoiceSessions, TheRecogniserChoiceReportsThePreparation) {
    start();
    EXPECT_EQ(VoiceRecognizerChoice::current(desktop, &models), VoiceRecognizer::apple);
    voice()->useRecognizer(VoiceRecognizer::parakeet);
    // Draining runs the work that is ready without moving the clock, which catches the message
    // before the load fails.
    runtime.drain();
    EXPECT_EQ(phase(), Phase::working("Downloading Parakeet speech model\u2026 0 %"));
    runtime.advance(1);
    EXPECT_EQ(phase(), Phase::failed("Parakeet unavailable. Using pocketsphinx."));
    // A take with the failed engine falls back to the live text.
    hold(1.6);
    runtime.advance(1);
    EXPECT_EQ(phase(), Phase::done("Switched to Dev", false));

    // This choice has no fallback: the same take that ran through the live text above now fails.
    voice()->useRecognizer(VoiceRecognizer::parakeetOnly);
    runtime.advance(1);
    EXPECT_EQ(phase(),
              Phase::failed("Parakeet unavailable. Choose pocketsphinx in Voice settings."));
    hold(1.6);
    runtime.advance(1);
    EXPECT_EQ(phase(), Phase::failed("Parakeet unavailable. Check Recognition in Voice settings."));

    // A download that succeeds: its progress, then ready; choosing it again shows nothing.
    models.setScript(modelScript(false, {0.5}, {0.5}));
    voice()->useRecognizer(VoiceRecognizer::parakeet);
    // The steps are 0.1 s apart, so 0.05 s sees the first set at half and 0.15 s the second. The
    // figures fit shares of 90 and 10: 0.5 × 90 = 45, then 90 + 0.5 × 10 = 95.
    runtime.advance(0.05);
    EXPECT_EQ(phase(), Phase::working("Downloading Parakeet speech model\u2026 45 %"));
    runtime.advance(0.1);
    EXPECT_EQ(phase(), Phase::working("Downloading Parakeet speech model\u2026 95 %"));
    runtime.advance(1);
    EXPECT_EQ(phase(), Phase::done("Parakeet ready: voice commands now use it", false));
    hud().hide(0);
    voice()->useRecognizer(VoiceRecognizer::parakeet);
    runtime.advance(1);
    EXPECT_FALSE(hud().isShown());
    EXPECT_EQ(voice()->parakeetStatus(), ParakeetEngine::Status::ready());
}

TEST_F(VoiceSessions, ChoosingAppleDuringADownloadHidesItsMessages) {
    start();
    // Four steps of 0.5 s keep the download running at 0.6 s, when the choice changes. The ready
    // status at the end shows that the change did not stop it.
    models.setScript(modelScript(false, {0.1, 0.2, 0.3, 0.4}, {}, 0.5));
    voice()->useRecognizer(VoiceRecognizer::parakeet);
    runtime.advance(0.6);
    EXPECT_EQ(phase()->kind, Phase::Kind::working);
    voice()->useRecognizer(VoiceRecognizer::apple);
    EXPECT_FALSE(hud().isShown());
    runtime.advance(5);
    EXPECT_FALSE(hud().isShown()) << "the preparation goes on without messages";
    EXPECT_EQ(voice()->parakeetStatus(), ParakeetEngine::Status::ready());
}

TEST_F(VoiceSessions, ATabFailureAndTheDoubleTapReachTheirPlaces) {
    start();
    controller->arrange().reportTabFailure("No app called Nothing");
    runtime.drain();
    EXPECT_EQ(phase(), Phase::failed("No app called Nothing"));

    ASSERT_NE(controller->palette(), nullptr);
    EXPECT_FALSE(controller->palette()->isShown());
    // Two presses of 0.1 s with 0.1 s between them count as a double tap and not as two takes.
    hold(0.1);
    runtime.advance(0.1);
    hold(0.1);
    runtime.advance(1);
    EXPECT_TRUE(controller->palette()->isShown()) << "a double tap toggles the palette";
}

}  // namespace
}  // namespace orvane::testing
