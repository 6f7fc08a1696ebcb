/*
 * Drives the settings model over preferences in memory, a recorder in place of the program's
 * actions, and assistant configuration files in a temporary home folder. Stored values are checked
 * by writing a preference and building a new model over it; setters are checked in the preference
 * map or the recorder's call list. The assistant tests go in two steps: a request either prepares
 * a review or explains why there is none, and applying a review then changes the files and counts
 * the successes. Tests with several steps depend on their order, since later steps use the
 * preferences, snapshot and files left by earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "Settings/SettingsModel.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Action = AIIntegrations::Action;
using platform::PlistValue;

/// The program's preferences in memory, one domain.
class MemoryPreferences final : public platform::Preferences {
  public:
    // The domain is ignored, here and in `set`, so a key means the same whatever domain the model
    // names. A missing key is nullopt, which is what makes the model fall back to its defaults.
    std::optional<PlistValue> get(std::string_view, std::string_view key) override {
        auto it = values.find(std::string(key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    // No value removes the key rather than storing an empty one; the microphone test depends on
    // telling the two apart.
    void set(std::string_view, std::string_view key, std::optional<PlistValue> value) override {
        if (value)
            values[std::string(key)] = std::move(*value);
        else
            values.erase(std::string(key));
    }
    bool synchronize(std::string_view) override { return true; }
    // Public so that a test can look at what was really stored, which may differ from what the
    // model's getter returns.
    std::map<std::string, PlistValue> values;
};

// Writes each call it records as one line of text, so a test can compare both arguments and order
// in a single list. The overrides with empty bodies leave no trace: a call to one of them would go
// unnoticed.
class RecordingActions final : public SettingsActions {
  public:
    // Fetching the snapshot is logged as well, which lets a test see that a refresh came after a
    // change and not before it. Tests set `next` to decide what the model receives.
    SettingsSnapshot settingsSnapshot() override {
        calls.push_back("snapshot");
        return next;
    }
    void settingsSetDisplayTiled(const std::string& uuid, bool tiled) override {
        calls.push_back("tiled " + uuid + " " + (tiled ? "yes" : "no"));
    }
    void settingsSetDisplayPinned(const std::string& uuid, bool pinned) override {
        calls.push_back("pinned " + uuid + " " + (pinned ? "yes" : "no"));
    }
    void settingsShowAppPins() override {}
    void settingsRetryShortcuts() override {}
    void showVoiceWords() override {}
    void settingsTestMicrophone() override {}
    void settingsUseRecognizer(VoiceRecognizer recognizer) override {
        calls.push_back("recognizer " + std::string(rawValue(recognizer)));
    }
    void settingsSetFloating(const std::string& bundleID, const std::string& name,
                             bool floating) override {
        calls.push_back("floating " + bundleID + " " + name + " " + (floating ? "yes" : "no"));
    }
    SettingsSnapshot next;
    std::vector<std::string> calls;
};

class SettingsModelTest : public ::testing::Test {
  protected:
    // The members are already initialised when this body runs, so the folders come from the
    // finished environment. The helper and the configuration files are later written beneath them.
    SettingsModelTest() {
        fs::create_directories(environment.home);
        fs::create_directories(environment.executableFolder);
    }
    // Every call gives a new model over the same preferences, so it stands for a restart of the
    // program. The null argument leaves out the check for models on disk. The counter is copied
    // into the lambda and starts again with each model, so the first review is always "review-1".
    std::unique_ptr<SettingsModel> model() {
        int serial = 0;
        return std::make_unique<SettingsModel>(
            preferences, integrations, nullptr,
            [serial]() mutable { return "review-" + std::to_string(++serial); });
    }
    void installHelper() {
        testing::writeFileText(integrations.mcpBinaryPath(), "#!/bin/sh\n");
        fs::permissions(integrations.mcpBinaryPath(), fs::perms(0755));
    }

    MemoryPreferences preferences;
    testing::TemporaryDirectory directory;
    // Needs `directory` before it and is needed by `integrations` after it, so these three must
    // keep their order. All paths lie under the temporary directory, which keeps the tests away
    // from the user's real configuration.
    AssistantEnvironment environment = [this] {
        AssistantEnvironment e;
        e.home = directory.path() / "home";
        e.configHome = e.home / ".config";
        e.dataHome = e.home / ".local" / "share";
        e.executableFolder = directory.path() / "bin";
        e.systemRoot = directory.path() / "root";
        return e;
    }();
    AIIntegrations integrations{environment};
};

TEST_F(SettingsModelTest, TheCentreSizeIsReadThroughTheStageRuleAndWrittenClamped) {
    struct Case {
        std::optional<PlistValue> stored;
        double read;
    };
    // Usable numbers are held between 0.5 and 0.95: 0.3 rises to 0.5, 1.2 drops to 0.95. Zero is
    // not clamped to 0.5 but counts as unset and gives 0.75, as do text and NaN. The integer 1 is
    // accepted as a number and then clamped.
    const Case cases[] = {{std::nullopt, 0.75},
                          {PlistValue{0.0}, 0.75},
                          {PlistValue{0.3}, 0.5},
                          {PlistValue{1.2}, 0.95},
                          {PlistValue{0.8}, 0.8},
                          {PlistValue{"big"}, 0.75},
                          {PlistValue{std::nan("")}, 0.75},
                          {PlistValue{1}, 0.95}};
    for (const auto& c : cases) {
        preferences.set("", SettingsModel::centerStageSizeKey, c.stored);
        EXPECT_DOUBLE_EQ(model()->centerSize(), c.read);
    }
    auto settings = model();
    settings->setCenterSize(0.99);
    // The model keeps the 0.99 it was given while the preference gets 0.95, so the two differ
    // until a new model reads the stored value.
    EXPECT_EQ(settings->centerSize(), 0.99);
    EXPECT_EQ(preferences.values.at("centerStageSize"), PlistValue{0.95});
}

TEST_F(SettingsModelTest, FlagsTriggerAndMicrophoneReadTheirDefaultsAndWriteAtOnce) {
    auto fresh = model();
    EXPECT_TRUE(fresh->autosavesLayout());
    EXPECT_TRUE(fresh->confirmsGroupClose());
    EXPECT_EQ(fresh->voiceTrigger(), VoiceTrigger::rightCommand);
    EXPECT_EQ(fresh->recognizer(), VoiceRecognizer::apple);
    EXPECT_EQ(fresh->microphone(), "");

    // Neither value is usable: "no" is text rather than a boolean, and "RightOption" differs from
    // the known name in its first letter. Both settings therefore keep their defaults instead of
    // failing.
    preferences.set("", "layoutAutosave", PlistValue{"no"});
    preferences.set("", "voiceTrigger", PlistValue{"RightOption"});
    EXPECT_TRUE(model()->autosavesLayout());
    EXPECT_EQ(model()->voiceTrigger(), VoiceTrigger::rightCommand);
    preferences.set("", "layoutAutosave", PlistValue{false});
    preferences.set("", "voiceTrigger", PlistValue{"rightOption"});
    EXPECT_FALSE(model()->autosavesLayout());
    EXPECT_EQ(model()->voiceTrigger(), VoiceTrigger::rightOption);

    auto settings = model();
    settings->setConfirmsGroupClose(false);
    // This key is stored the other way round: it says to skip the confirmation, so turning
    // confirmation off writes true.
    EXPECT_EQ(preferences.values.at("OrvaneSkipCloseGroupConfirmation"), PlistValue{true});
    EXPECT_FALSE(model()->confirmsGroupClose());
    settings->setAutosavesLayout(true);
    EXPECT_EQ(preferences.values.at("layoutAutosave"), PlistValue{true});
    settings->setVoiceTrigger(VoiceTrigger::off);
    EXPECT_EQ(preferences.values.at("voiceTrigger"), PlistValue{"off"});
    settings->setMicrophone("usb-mic-1");
    EXPECT_EQ(preferences.values.at("voiceMicrophone"), PlistValue{"usb-mic-1"});
    // An empty name means no chosen microphone and removes the key, so the next read takes the
    // same path as a first launch.
    settings->setMicrophone("");
    EXPECT_FALSE(preferences.values.count("voiceMicrophone"));
    EXPECT_EQ(settings->microphone(), "");
}

TEST_F(SettingsModelTest, TheRecognizerDefaultsByTheModelsOnDiskAndHandsOnlyAChangeToTheActions) {
    // With nothing stored, the check for models on disk decides, and true gives parakeet. Once a
    // choice is stored it wins, even though the check still says true.
    EXPECT_EQ(SettingsModel(preferences, integrations, [] { return true; }).recognizer(),
              VoiceRecognizer::parakeet);
    preferences.set("", "voiceRecognizer", PlistValue{"apple"});
    EXPECT_EQ(SettingsModel(preferences, integrations, [] { return true; }).recognizer(),
              VoiceRecognizer::apple);

    auto settings = model();
    settings->setRecognizer(VoiceRecognizer::parakeetOnly);  // no actions: the field only
    EXPECT_EQ(settings->recognizer(), VoiceRecognizer::parakeetOnly);
    auto actions = std::make_shared<RecordingActions>();
    settings->setActions(actions);
    // The field already holds this value from the call made before there were actions, so nothing
    // is passed on; only the change to parakeet reaches the recorder.
    settings->setRecognizer(VoiceRecognizer::parakeetOnly);
    settings->setRecognizer(VoiceRecognizer::parakeet);
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"recognizer parakeet"}));
}

TEST_F(SettingsModelTest, RefreshPublishesOnlyADifferentSnapshotAndTheActionsRefreshAfter) {
    auto settings = model();
    settings->refresh();  // no actions: nothing
    auto actions = std::make_shared<RecordingActions>();
    settings->setActions(actions);
    int heard = 0;
    auto subscription = settings->observe([&] { ++heard; });
    // The recorder's `next` is still a default snapshot, equal to the one the model began with, so
    // observers hear nothing.
    settings->refresh();
    EXPECT_EQ(heard, 0);
    actions->next.displays = {{"D1", "Built-in", true, false}};
    settings->refresh();
    // The second refresh brings an equal snapshot and stays silent, which is why `heard` is 1 and
    // not 2.
    settings->refresh();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(settings->snapshot->displays.size(), 1u);

    // The refreshes above logged "snapshot" lines; clearing them leaves just the calls made by the
    // three setters.
    actions->calls.clear();
    settings->setDisplayTiled("D1", false);
    settings->setDisplayPinned("D1", true);
    settings->setFloating("org.example.app", "App", true);
    // Each setter passes its change on first and fetches the snapshot second. In the reverse order
    // the model would show the state from before the change.
    EXPECT_EQ(actions->calls,
              (std::vector<std::string>{"tiled D1 no", "snapshot", "pinned D1 yes", "snapshot",
                                        "floating org.example.app App yes", "snapshot"}));

    // Held weakly: a controller that is gone leaves the snapshot as it was.
    actions.reset();
    settings->refresh();
    settings->setFloating("org.example.app", "App", false);
    EXPECT_EQ(settings->snapshot->displays.size(), 1u);
}

TEST_F(SettingsModelTest, ReviewingAssistantsSaysWhyThereIsNothingToConfirm) {
    auto settings = model();
    // The rows near the end carry an identifier, a name and whether the assistant is connected.
    // The first two already are, and the third has an identifier that no integration knows.
    settings->snapshot.set({false,
                            false,
                            false,
                            {},
                            "",
                            {},
                            "",
                            {{"claude-code", "Claude Code", true},
                             {"cursor", "Cursor", true},
                             {"no-such-assistant", "Ghost", false}},
                            {}});
    // Without a row the request covers all assistants in the snapshot. The connected ones need
    // nothing and the unknown one is passed over without an error, so no review is prepared.
    settings->reviewAssistants(Action::connect, std::nullopt);
    EXPECT_EQ(settings->assistantSummary.get(), std::optional<std::string>("No changes needed."));
    EXPECT_FALSE(settings->assistantReview());

    // Without the helper a connect cannot be prepared.
    settings->reviewAssistants(Action::connect,
                               SettingsModel::AssistantRow{"cursor", "Cursor", true});
    EXPECT_EQ(settings->assistantSummary.get(),
              std::optional<std::string>("No changes made. Review the errors below."));
    // Errors are kept by the assistant's identifier, not by its shown name.
    EXPECT_EQ(settings->assistantErrors->at("cursor"),
              "Cannot find the orvane-mcp executable. Reinstall Tindra and try again.");
    EXPECT_FALSE(settings->assistantReview());
}

TEST_F(SettingsModelTest, AReviewListsTheChangesAndTheSkippedAndApplyingCountsTheSuccesses) {
    installHelper();
    // Cursor's folder is a file: its connect cannot be prepared.
    testing::writeFileText(environment.home / ".cursor", "");
    auto settings = model();
    // All four are unconnected, so connecting all tries each of them: three can be prepared and
    // Cursor cannot.
    settings->snapshot.set({false,
                            false,
                            false,
                            {},
                            "",
                            {},
                            "",
                            {{"claude-code", "Claude Code", false},
                             {"warp", "Warp", false},
                             {"cursor", "Cursor", false},
                             {"claude-desktop", "Claude Desktop", false}},
                            {}});
    settings->reviewAssistants(Action::connect, std::nullopt);
    ASSERT_TRUE(settings->assistantReview());
    const auto review = *settings->assistantReview();
    EXPECT_EQ(review.id, "review-1");
    EXPECT_EQ(review.title, "Connect All");
    // The changes are listed in an order of their own, not the snapshot's, where Claude Code comes
    // first. Paths are shortened to `~` or the configuration variable, so the text does not depend
    // on the temporary folder.
    EXPECT_EQ(review.message,
              "Allow these tools to control Tindra through its local MCP server? Existing files "
              "will be backed up.\n\n"
              "Claude Desktop: $XDG_CONFIG_HOME/Claude/claude_desktop_config.json\n"
              "Claude Code: ~/.claude.json\n"
              "Warp: ~/.warp/mcp_servers.json\n\n"
              "Skipped: Cursor");
    // One assistant that cannot be prepared does not stop the review: it is named as skipped and
    // its error is kept.
    EXPECT_TRUE(settings->assistantErrors->count("cursor"));

    // One of the three fails when it runs: Warp's folder became a file meanwhile.
    testing::writeFileText(environment.home / ".warp", "");
    // The files are written only now, and a failure does not end the run: Warp fails while the
    // other two go through, giving 2 of 3.
    settings->applyAssistants(review);
    EXPECT_EQ(settings->assistantSummary.get(),
              std::optional<std::string>(
                  "Updated 2 of 3 selected configurations. Restart the affected tools."));
    EXPECT_TRUE(settings->assistantErrors->count("warp"));
    EXPECT_TRUE(fs::exists(environment.home / ".claude.json"));

    // A review made by hand with the same three clients, each with a step that only returns an
    // error. With no success the summary leaves out the advice to restart.
    SettingsModel::Review failing{"r", "Disconnect", "", {}};
    for (const auto& change : review.changes)
        failing.changes.push_back({change.client, [] {
                                       return Result<void, AssistantConfig::Error>(Failure{
                                           AssistantConfig::Error{AssistantConfig::Failure{}}});
                                   }});
    settings->applyAssistants(failing);
    EXPECT_EQ(settings->assistantSummary.get(),
              std::optional<std::string>("Updated 0 of 3 selected configurations."));

    // Comes after the applied connect, which wrote the entry in `~/.claude.json` that this request
    // prepares to remove. For a single row the title is the bare action, without "All".
    settings->reviewAssistants(Action::disconnect,
                               SettingsModel::AssistantRow{"claude-code", "Claude Code", true});
    EXPECT_EQ(settings->assistantReview()->title, "Disconnect");
    EXPECT_EQ(settings->assistantReview()->message,
              "Back up the configuration and remove Tindra\u2019s server entry?\n\n"
              "Claude Code: ~/.claude.json");
}

}  // namespace
}  // namespace orvane
