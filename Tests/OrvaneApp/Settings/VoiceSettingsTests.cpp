// The Voice page in the settings window of the program as its entry assembles it, over the
// simulated desktop with its microphones, a scripted recogniser and model library on virtual
// time: its pickers set by identifier or opened, its buttons pressed, what it stored read
// from the preferences and what it started read from the voice controller.

#include <gtest/gtest.h>

#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "PopupMenuHost.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "Settings/VoiceSettings.h"
#include "Settings/VoiceSettingsText.h"
#include "Sim/EventInjector.h"
#include "Sim/FakeSpeechModelLibrary.h"
#include "Sim/ScriptedSpeechRecognizer.h"
#include "Sim/SimAudioDevices.h"
#include "Sim/SimAudioFiles.h"
#include "TestSupport/SimProgram.h"
#include "Voice/VoiceController.h"
#include "Voice/VoiceWordsWindowController.h"

namespace orvane::testing {
namespace {

using platform::PlistValue;
using platform::Preferences;
using Text = VoiceSettingsText;
namespace D = platform::DeviceModifier;

// The fixture is both the gtest case and the program under test. SimProgram is a base class, so it
// is built before the fakes below and destroyed after them.
struct VoicePage : ::testing::Test, SimProgram {
    // The display is added while the fixture is constructed, so it already exists when start()
    // assembles the program.
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::SimAudioDevices microphones{runtime};
    platform::SimAudioFiles files;
    platform::ScriptedSpeechRecognizer recognizer{runtime};
    platform::FakeSpeechModelLibrary models{runtime};
    platform::EventInjector input{host};

    // The body of this destructor runs before the members are destroyed, so the program stops
    // while the microphones, files, recogniser and models it holds pointers to still exist.
    ~VoicePage() override { stop(); }

    /// The program with its voice controller, the settings window open on the Voice page.
    void start() {
        platform::FakeSpeechModelLibrary::Script script;
        // With neither model on disk and nothing stored, the page starts on the built-in
        // recogniser; the recogniser test relies on that.
        script.transcriptionOnDisk = script.ctcOnDisk = false;
        script.transcriptionProgress = {0.5, 1};
        models.setScript(script);
        platform::FileAudioInput::Script sound;
        sound.samples.assign(16000, 0.1f);
        microphones.setInput(sound);
        // The fakes are handed over as plain pointers before SimProgram::start(), so the program
        // is assembled over them. What a test wants present from the first snapshot, such as its
        // device list, must likewise be set before start().
        platform.audioDevices = &microphones;
        platform.audioFiles = &files;
        platform.speechRecognizer = &recognizer;
        platform.speechModels = &models;
        SimProgram::start();
        // A failed ASSERT returns from the enclosing function, so start() has to return void.
        ASSERT_NE(voice(), nullptr);
        // page() and model() reach through the settings panel without a null check, so they may be
        // used only once the window has been shown here.
        controller->settings().show(SettingsSection::voice);
        runtime.drain();
    }
    VoiceController* voice() { return controller->voiceController(); }
    SettingsModel& model() { return controller->settings().panel()->model(); }
    ui::DeclarativeHost& page() { return *controller->settings().panel()->host(); }
    // Draining first lets queued work reach the page, so callers see its current state. The result
    // is empty when the identifier is not on the page.
    std::optional<ui::DeclarativeHost::Found> find(const std::string& identifier) {
        runtime.drain();
        return page().find(identifier);
    }
    std::string shown(const std::string& identifier) {
        auto found = find(identifier);
        return found ? found->text : "<none>";
    }
    // Row descriptions are read from the accessibility value, whereas shown() reads the visible
    // text.
    std::string detail(const std::string& identifier) {
        auto found = find(identifier);
        return found ? found->accessibilityValue : "<none>";
    }
    // The result says only that the page took the tag, not that anything changed: choosing the
    // current entry again also returns true. The drain afterwards lets the effects land before the
    // caller looks at the preferences.
    bool set(const std::string& identifier, std::string tag) {
        const bool taken = page().set(identifier, std::move(tag));
        runtime.drain();
        return taken;
    }
    /// The picker's menu as it pops up, its current choice checked; closed again after.
    std::string menu(const std::string& identifier) {
        if (!page().press(identifier) || !assembly->menus->isOpen()) return "<closed>";
        // The outline is copied into a string before the menu closes, as the view it is read from
        // belongs to the open menu.
        const std::string outline = assembly->menus->views().at(0)->menu().outline();
        assembly->menus->close();
        return outline;
    }
    // Empty when the key is absent, which is how the tests tell "nothing stored" from a stored
    // empty text.
    std::optional<PlistValue> stored(std::string_view key) {
        return desktop.get(Preferences::ownDomain, key);
    }
    // A modifier key sends flagsChanged for press and release alike, so only the modifiers tell
    // them apart: both the right-hand device bit and the general command flag when down, none when
    // up.
    void talkKey(bool down) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::flagsChanged;
        e.keyCode = 54;
        e.modifiers = down ? D::rightCommand | platform::ModifierFlag::command : 0;
        input.inject(e);
    }
};

TEST_F(VoicePage, OffStoresOffAndNoKeyListensAnyMoreWhileTheGeneralKeyCapSaysOff) {
    start();
    // The gallery above the voice card, 220 high.
    const auto examples = find(VoiceSettings::examplesIdentifier);
    ASSERT_TRUE(examples);
    EXPECT_EQ(examples->frame.height, 220);
    const auto talkKeyPicker = find(Text::talkKeyIdentifier);
    ASSERT_TRUE(talkKeyPicker);
    // Frames on the page grow downwards, so the gallery ending at a smaller y than the picker's
    // top means it lies above.
    EXPECT_LT(examples->frame.maxY(), talkKeyPicker->frame.y);
    EXPECT_EQ(talkKeyPicker->frame.width, 180);
    EXPECT_EQ(talkKeyPicker->text, "Hold Right Super");
    EXPECT_EQ(menu(Text::talkKeyIdentifier),
              "[x] Hold Right Super\nHold Right Alt\nHold Right Ctrl\nOff\n");

    // The right-hand Super key talks...
    talkKey(true);
    runtime.advance(0.3);
    EXPECT_TRUE(voice()->listening());
    talkKey(false);
    runtime.advance(3);
    // Listening must have ended here, or the check after switching the key off would prove
    // nothing.
    ASSERT_FALSE(voice()->listening());

    // ...until the talk key is off.
    ASSERT_TRUE(set(Text::talkKeyIdentifier, "off"));
    EXPECT_EQ(stored("voiceTrigger"), PlistValue(std::string("off")));
    EXPECT_EQ(model().voiceTrigger(), VoiceTrigger::off);
    EXPECT_EQ(shown(Text::talkKeyIdentifier), "Off");
    // The same press and the same 0.3 seconds that started listening above, so only the new
    // setting can account for the silence.
    talkKey(true);
    runtime.advance(0.3);
    EXPECT_FALSE(voice()->listening());
    talkKey(false);

    // The General page shows the same preference in its own wording: the tag rightOption is stored
    // as it stands, reads "Right Alt" with a multiplication sign and 2 there.
    controller->settings().show(SettingsSection::general);
    EXPECT_EQ(shown("settings.general.paletteKey"), "Off");
    controller->settings().show(SettingsSection::voice);
    ASSERT_TRUE(set(Text::talkKeyIdentifier, "rightOption"));
    EXPECT_EQ(stored("voiceTrigger"), PlistValue(std::string("rightOption")));
    controller->settings().show(SettingsSection::general);
    EXPECT_EQ(shown("settings.general.paletteKey"), "Right Alt \u00D72");
}

TEST_F(VoicePage, TheChosenRecogniserCallsNothingAndItsDetailFollowsTheSnapshot) {
    start();
    // No models on disk and nothing stored: the built-in recogniser, its fixed detail.
    const auto picker = find(Text::recognizerIdentifier);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->frame.width, 200);
    EXPECT_EQ(picker->text, "pocketsphinx (built in)");
    EXPECT_EQ(menu(Text::recognizerIdentifier),
              "Parakeet (most accurate)\nParakeet only (local)\n[x] pocketsphinx (built in)\n");
    EXPECT_EQ(detail(VoiceSettings::recognitionRowIdentifier),
              "On this computer, for the command grammar. Parakeet is not available here.");

    // The one already chosen: the voice controller is not asked, nothing is stored.
    EXPECT_TRUE(set(Text::recognizerIdentifier, "apple"));
    EXPECT_FALSE(stored("voiceRecognizer"));

    ASSERT_TRUE(set(Text::recognizerIdentifier, "parakeet"));
    EXPECT_EQ(stored("voiceRecognizer"), PlistValue(std::string("parakeet")));
    EXPECT_EQ(shown(Text::recognizerIdentifier), "Parakeet (most accurate)");
    // The preparation's progress reaches the detail with the window's next snapshots.
    std::vector<std::string> details;
    // Samples the row once per virtual second and keeps a text only when it differs from the last
    // one kept, so a steady status is recorded once.
    for (int second = 0; second < 4; ++second) {
        runtime.advance(1);
        const std::string now = detail(VoiceSettings::recognitionRowIdentifier);
        if (details.empty() || details.back() != now) details.push_back(now);
    }
    ASSERT_FALSE(details.empty());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with the prefix.
    for (const auto& text : details)
        EXPECT_EQ(text.rfind("pocketsphinx live preview and fallback. ", 0), 0u) << text;
    EXPECT_EQ(details.back(),
              "pocketsphinx live preview and fallback. " + model().snapshot->parakeetStatus);

    // Chosen again: still no call (the controller would store it once more).
    desktop.set(Preferences::ownDomain, "voiceRecognizer", std::nullopt);
    EXPECT_TRUE(set(Text::recognizerIdentifier, "parakeet"));
    EXPECT_FALSE(stored("voiceRecognizer"));

    ASSERT_TRUE(set(Text::recognizerIdentifier, "parakeetOnly"));
    EXPECT_EQ(stored("voiceRecognizer"), PlistValue(std::string("parakeetOnly")));
    EXPECT_EQ(detail(VoiceSettings::recognitionRowIdentifier),
              "On release, without pocketsphinx. " + model().snapshot->parakeetStatus);
    // Back on the built-in recogniser the row returns to its fixed sentence, without the model
    // status the other two choices append.
    ASSERT_TRUE(set(Text::recognizerIdentifier, "apple"));
    EXPECT_EQ(detail(VoiceSettings::recognitionRowIdentifier),
              "On this computer, for the command grammar. Parakeet is not available here.");
}

TEST_F(VoicePage, TheMicrophoneChoicesComeFromEachSnapshotAndAutomaticStoresNothing) {
    // Set before start() so that the first snapshot lists both. The second text of each entry is
    // the tag the picker stores, the third its label; the wireless one gains "(slower to start)"
    // in the menu.
    microphones.devices = {{1, "mic", "Built-in Mic", MicrophoneTransport::builtIn},
                           {2, "pods", "Pods", MicrophoneTransport::wireless}};
    start();
    const auto picker = find(Text::microphoneIdentifier);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->frame.width, 200);
    EXPECT_EQ(picker->text, "Automatic: Fastest");
    EXPECT_EQ(menu(Text::microphoneIdentifier),
              "[x] Automatic: Fastest\nSystem Default\nBuilt-in Mic\nPods (slower to start)\n");
    EXPECT_EQ(detail(VoiceSettings::microphoneRowIdentifier),
              "In use: " + model().snapshot->microphoneInUse);

    ASSERT_TRUE(set(Text::microphoneIdentifier, "system-default"));
    EXPECT_EQ(stored("voiceMicrophone"), PlistValue(std::string("system-default")));
    EXPECT_EQ(shown(Text::microphoneIdentifier), "System Default");
    ASSERT_TRUE(set(Text::microphoneIdentifier, "pods"));
    // The tag "pods" is stored, not the label with its suffix.
    EXPECT_EQ(stored("voiceMicrophone"), PlistValue(std::string("pods")));
    // "In use: " follows with the next snapshot.
    runtime.advance(1);
    EXPECT_EQ(detail(VoiceSettings::microphoneRowIdentifier), "In use: Pods");
    // The automatic choice removes the preference rather than storing an empty text.
    ASSERT_TRUE(set(Text::microphoneIdentifier, ""));
    EXPECT_FALSE(stored("voiceMicrophone"));
    EXPECT_EQ(shown(Text::microphoneIdentifier), "Automatic: Fastest");

    // Unplugged: still offered until the window's next snapshot, gone after it.
    microphones.devices.pop_back();
    EXPECT_EQ(menu(Text::microphoneIdentifier),
              "[x] Automatic: Fastest\nSystem Default\nBuilt-in Mic\nPods (slower to start)\n");
    runtime.advance(1);
    EXPECT_EQ(menu(Text::microphoneIdentifier),
              "[x] Automatic: Fastest\nSystem Default\nBuilt-in Mic\n");
}

TEST_F(VoicePage, EditOpensVoiceWordsAndTestMicrophoneStartsTheTest) {
    start();
    EXPECT_EQ(shown(Text::wordsEditIdentifier), "Edit\u2026");
    // The controller makes this window on demand: there is none until the button is pressed.
    EXPECT_EQ(controller->voiceWordsWindow(), nullptr);
    ASSERT_TRUE(page().press(Text::wordsEditIdentifier));
    runtime.drain();
    // Both are asserted because the next lines dereference them.
    ASSERT_NE(controller->voiceWordsWindow(), nullptr);
    ASSERT_NE(controller->voiceWordsWindow()->window(), nullptr);
    EXPECT_TRUE(controller->voiceWordsWindow()->window()->isVisible());

    EXPECT_EQ(shown(VoiceSettings::testIdentifier), "Test Microphone");
    EXPECT_FALSE(voice()->testing());
    ASSERT_TRUE(page().press(VoiceSettings::testIdentifier));
    runtime.drain();
    EXPECT_TRUE(voice()->testing());
    EXPECT_TRUE(voice()->listening());
    // The test ends by itself: seven virtual seconds pass and nothing presses the button again.
    runtime.advance(7);
    EXPECT_FALSE(voice()->testing());
}

}  // namespace
}  // namespace orvane::testing
