// The feature pages of the settings window as the window's section content gives them, in the
// declarative host over the simulated desktop's preferences: read and driven by identifier,
// with the alerts they ask and the folders they show recorded.

#include <gtest/gtest.h>

#include <filesystem>

#include "Declarative/DeclarativeHost.h"
#include "Settings/AssistantSettings.h"
#include "Settings/CenterStageSettingsView.h"
#include "Settings/DisplaySettingsText.h"
#include "Settings/FloatingAppsSettingsText.h"
#include "Settings/GestureSettingsText.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSection.h"
#include "Settings/VoiceSettingsText.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using platform::PlistValue;
using platform::Preferences;

// Drives the settings pages through a real SettingsModel and DeclarativeHost, with preferences
// simulated, files kept in a temporary folder, and alerts and revealed paths recorded instead of
// shown. A test first plants preferences or files, then calls open(), which builds a new model and
// a host on one section. It acts through the host by identifier or through the model's observable
// values, and reads the outcome from the page, the model or the preferences. Changes reach the
// page when the runtime is drained, which shown() and list() do themselves. The
// FeatureSettingsText tests at the end need no page and call the text functions directly.
class FeatureSettingsPagesTest : public ::testing::Test {
  protected:
    platform::ManualRuntime runtime;
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Animator animator{runtime};
    platform::SimDesktop preferences{runtime};
    testing::TemporaryDirectory directory;
    // Places the assistants' home, configuration, data and program folders under the temporary
    // directory, so connecting one writes nothing to the user's own files. It reads directory
    // while being initialised, so it must be declared after it.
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
    std::vector<platform::Alert> alerts;
    // The alert callback reads this when an alert is asked, not when the page is opened, so a test
    // can change the answer between two presses.
    int answer = platform::alertFirstButtonReturn;
    std::vector<fs::path> revealed;
    std::unique_ptr<SettingsModel> model;
    // Declared after model so that it is destroyed first; its build function dereferences model.
    std::unique_ptr<ui::DeclarativeHost> host;

    // Only these two folders exist at the start; a test creates what else it needs.
    FeatureSettingsPagesTest() {
        fs::create_directories(environment.home);
        fs::create_directories(environment.executableFolder);
    }
    ~FeatureSettingsPagesTest() override {
        // The host goes first, then the drain runs whatever is still queued while the model and
        // the services it may use are alive.
        host.reset();
        runtime.drain();
    }

    /// The model fresh from the preferences, and `section`'s page on it, 640 points wide.
    void open(SettingsSection section) {
        // The old host's build function reads whichever model is current, so the host is dropped
        // before the model is replaced.
        host.reset();
        int serial = 0;
        // The identifier maker holds its own copy of serial, so numbering starts again at review-1
        // with every open().
        model = std::make_unique<SettingsModel>(
            preferences, integrations, nullptr,
            [serial]() mutable { return "review-" + std::to_string(++serial); });
        // The services are in place before the host exists, so no build of the page can run
        // without them.
        model->pageServices = {&runtime,
                               &animator,
                               text.get(),
                               [this](const platform::Alert& alert) {
                                   alerts.push_back(alert);
                                   return answer;
                               },
                               [this](const fs::path& path) { revealed.push_back(path); },
                               {},
                               nullptr,
                               nullptr};
        // The section is captured by value because the function outlives this call; the model is
        // reached through the fixture.
        host = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, &animator},
            [this, section](ui::BuildContext& context) {
                return content(section, *model, context);
            });
        host->setSize(640, 1200);
    }
    std::string shown(const std::string& identifier) {
        runtime.drain();
        auto found = host->find(identifier);
        return found ? found->text : "<none>";
    }
    std::optional<PlistValue> stored(const char* key) {
        return preferences.get(Preferences::ownDomain, key);
    }
    // Puts an executable script where the integrations expect their helper program; the test that
    // carries a connection through to the configuration file calls this first.
    void installHelper() {
        testing::writeFileText(integrations.mcpBinaryPath(), "#!/bin/sh\n");
        fs::permissions(integrations.mcpBinaryPath(), fs::perms(0755));
    }
    // Replaces the whole snapshot, not just its rows: everything else in it returns to its
    // default.
    void list(std::vector<SettingsSnapshot::AssistantRow> rows) {
        SettingsSnapshot snapshot;
        snapshot.assistants = std::move(rows);
        model->snapshot.set(std::move(snapshot));
        runtime.drain();
    }
};

// ---- Centre stage

TEST_F(FeatureSettingsPagesTest, TheSizeSliderStoresTwoDecimalsAndShowsTheWholePercent) {
    constexpr const char* slider = CenterStageSettingsView::sliderIdentifier;
    constexpr const char* percent = CenterStageSettingsView::percentageIdentifier;
    open(SettingsSection::centerStage);
    struct Case {
        double given, stored;
        const char* shown;
    };
    // Rounding goes to the nearest hundredth, so 0.7349 becomes 0.73 and 0.736 becomes 0.74. A
    // value beyond the range, 3.0, ends at the upper limit of 0.95.
    for (const Case c : {Case{0.5, 0.5, "50%"},
                         {0.95, 0.95, "95%"},
                         {0.7349, 0.73, "73%"},
                         {0.736, 0.74, "74%"},
                         {3.0, 0.95, "95%"}}) {
        ASSERT_TRUE(host->set(slider, c.given));
        EXPECT_EQ(model->centerSize(), c.stored) << c.given;
        // The preference holds the rounded value, not the one given, so the page shows the same
        // percentage when it is opened again.
        EXPECT_EQ(stored("centerStageSize"), PlistValue(c.stored)) << c.given;
        EXPECT_EQ(shown(percent), c.shown) << c.given;
    }
    EXPECT_EQ(CenterStageSettingsView::percentage(0.745), "75%");  // halves away from zero
    // 0.125 is exact in binary, so this is a true tie, and it goes up to 0.13. The result also
    // shows that this function only rounds: it does not raise a size below 50%.
    EXPECT_EQ(CenterStageSettingsView::storedSize(0.125), 0.13);

    // The pointer: a press at the track's left end, then a drag to its far right.
    const ui::ViewRect track = host->find(slider)->frame;
    EXPECT_EQ(track.width, 220);
    // Two points into a track of 220 is under one percent of its length, too little to move the
    // shown figure off 50%.
    ASSERT_TRUE(host->beginDrag({track.x + 2, track.y + track.height / 2}));
    EXPECT_EQ(shown(percent), "50%");
    // The pointer ends 40 points past the track, and the value stays at the limit instead of
    // running on with it.
    host->drag({track.maxX() + 40, track.y});
    host->endDrag();
    EXPECT_EQ(shown(percent), "95%");
    EXPECT_EQ(stored("centerStageSize"), PlistValue(0.95));
}

TEST_F(FeatureSettingsPagesTest, TheCentreStagePageOpensAt75PercentWithoutAStoredSizeOrWithZero) {
    // The preference is written directly, so the page has to be opened again for a new model to
    // read it.
    const auto opensAt75 = [&](const std::optional<PlistValue>& value) {
        preferences.set(Preferences::ownDomain, "centerStageSize", value);
        open(SettingsSection::centerStage);
        EXPECT_EQ(shown(CenterStageSettingsView::percentageIdentifier), "75%");
    };
    opensAt75(std::nullopt);
    opensAt75(PlistValue(0.0));
    // The contrast to the two cases above: a stored size that is neither missing nor zero is used
    // as it is.
    preferences.set(Preferences::ownDomain, "centerStageSize", PlistValue(0.6));
    open(SettingsSection::centerStage);
    EXPECT_EQ(shown(CenterStageSettingsView::percentageIdentifier), "60%");

    // The showcase above the card, 220 high; the two gesture rows below it.
    const auto showcase = host->find("settings.centerStage.showcase");
    ASSERT_TRUE(showcase);
    EXPECT_EQ(showcase->frame.height, 220);
    EXPECT_LT(showcase->frame.maxY(),
              host->find(CenterStageSettingsView::sliderIdentifier)->frame.y);
    EXPECT_EQ(shown("settings.centerStage.gesture.centre"), "Centre a container");
    EXPECT_EQ(shown("settings.centerStage.gesture.putBack"), "Put it back");
    EXPECT_LT(host->find("settings.centerStage.gesture.centre")->frame.y,
              host->find("settings.centerStage.gesture.putBack")->frame.y);
}

// ---- Assistants

TEST_F(FeatureSettingsPagesTest, WithoutAssistantsOnlyTheEmptyCardShows) {
    open(SettingsSection::assistants);
    // A summary is set although no rows were listed, to show that the empty card replaces it and
    // does not merely appear when there is nothing to say.
    model->assistantSummary.set("Left over.");
    runtime.drain();
    EXPECT_EQ(shown("settings.assistants.empty"), "No AI tools found");
    EXPECT_FALSE(host->find("settings.assistants.summary"));
    EXPECT_FALSE(host->find("settings.assistants.connectAll"));
}

TEST_F(FeatureSettingsPagesTest, EachRowOffersWhatItsStateAllowsInOrder) {
    open(SettingsSection::assistants);
    // Claude Code holds a receipt; Cursor none.
    const AIClientTool* claude = nullptr;
    // The pointer is used after the loop ends, which relies on allClients() returning a container
    // that lasts.
    for (const auto& client : AIIntegrations::allClients())
        if (client.id == "claude-code") claude = &client;
    ASSERT_TRUE(claude);
    // The receipt is the file latest.json in the assistant's backups folder. An empty JSON object
    // is enough here for the row to offer its backup buttons.
    const fs::path receipt = integrations.config(*claude).backups / "latest.json";
    fs::create_directories(receipt.parent_path());
    testing::writeFileText(receipt, "{}");
    // Both rows are connected, so the receipt is the only difference that can explain their
    // different buttons. It is written beforehand so that the build list() sets off can find it.
    list({{"claude-code", "Claude Code", true}, {"cursor", "Cursor", true}});

    auto id = [](const char* assistant, const char* control) {
        return AssistantSettings::identifier(assistant, control);
    };
    const auto showBackup = host->find(id("claude-code", "showBackup"));
    const auto undo = host->find(id("claude-code", "undo"));
    const auto disconnect = host->find(id("claude-code", "disconnect"));
    ASSERT_TRUE(showBackup && undo && disconnect);
    EXPECT_EQ(showBackup->text, "Show Backup");
    EXPECT_EQ(undo->text, "Undo\u2026");
    EXPECT_EQ(disconnect->text, "Disconnect\u2026");
    EXPECT_LT(showBackup->frame.x, undo->frame.x);
    EXPECT_LT(undo->frame.x, disconnect->frame.x);
    EXPECT_FALSE(host->find(id("claude-code", "connect")));
    EXPECT_EQ(shown(id("cursor", "disconnect")), "Disconnect\u2026");
    EXPECT_FALSE(host->find(id("cursor", "showBackup")));
    EXPECT_FALSE(host->find(id("cursor", "undo")));
    // All connected: nothing to connect them all.
    EXPECT_FALSE(host->find("settings.assistants.connectAll"));

    ASSERT_TRUE(host->press(id("claude-code", "showBackup")));
    // The path handed over is the receipt itself, not the folder around it, and one press reveals
    // it once.
    EXPECT_EQ(revealed, std::vector<fs::path>{receipt});

    // Not connected and without a receipt: "Connect…" alone; an unknown id gets no backups.
    list({{"cursor", "Cursor", false}, {"no-such-assistant", "Ghost", true}});
    // The new list replaces the old one, so the same assistant now offers the opposite button.
    EXPECT_EQ(shown(id("cursor", "connect")), "Connect\u2026");
    EXPECT_FALSE(host->find(id("cursor", "disconnect")));
    EXPECT_FALSE(host->find(id("cursor", "showBackup")));
    // The row's buttons follow its connected flag even when its identifier matches no known
    // assistant.
    EXPECT_EQ(shown(id("no-such-assistant", "disconnect")), "Disconnect\u2026");
    // One unconnected row is enough to bring the button back.
    EXPECT_EQ(shown("settings.assistants.connectAll"), "Connect All\u2026");
}

TEST_F(FeatureSettingsPagesTest, TheMiddleRowsErrorIsItsDetailAndOnlyTheLastRowHasNoRule) {
    open(SettingsSection::assistants);
    list({{"claude-code", "Claude Code", false},
          {"cursor", "Cursor", false},
          {"warp", "Warp", false}});
    // Errors are kept apart from the snapshot and keyed by assistant identifier, so only the
    // middle row gains a second line.
    model->assistantErrors.set({{"cursor", "Cannot read ~/.cursor/mcp.json"}});
    runtime.drain();
    auto height = [&](const char* assistant) {
        return host->find(AssistantSettings::identifier(assistant))->frame.height;
    };
    // A row is its padding around the taller of its button (22) and its texts; a rule adds 1.
    // Fixed-advance text: a body line is 15.6 high, a caption line 12, 2 apart.
    const double last = height("warp");
    // One body line of 15.6 is lower than the button's 22, so the button sets the height: 42 in
    // all.
    EXPECT_DOUBLE_EQ(last, 10 + 22 + 10);
    EXPECT_DOUBLE_EQ(height("claude-code"), last + 1);
    // Two lines come to 15.6 + 2 + 12 = 29.6, more than the button's 22, so here the texts set the
    // height: 50.6 with padding and rule. The sum is not exact in binary, hence the tolerance.
    EXPECT_NEAR(height("cursor"), 10 + 15.6 + 2 + 12 + 10 + 1, 1e-9);
}

TEST_F(FeatureSettingsPagesTest, TheReviewsAlertConfirmsWithItsTitleAndEitherAnswerClearsIt) {
    installHelper();
    open(SettingsSection::assistants);
    list({{"claude-code", "Claude Code", false}, {"warp", "Warp", false}});

    answer = platform::alertFirstButtonReturn + 1;  // Cancel
    // The press only publishes a review on the model; the alert comes from the page once the
    // runtime is drained.
    ASSERT_TRUE(host->press(AssistantSettings::identifier("claude-code", "connect")));
    runtime.drain();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].messageText, "Connect");
    // A search from position 0 that returns 0 means the text starts with these words; what follows
    // them is left open.
    EXPECT_EQ(alerts[0].informativeText.rfind("Allow these tools to control Tindra", 0), 0u);
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Connect", "Cancel"}));
    EXPECT_EQ(alerts[0].windowLevel, 27);
    EXPECT_FALSE(model->assistantReview());
    // Cancelling must clear the review without touching the assistant's configuration. The same
    // file is expected to exist once the second alert is confirmed.
    EXPECT_FALSE(fs::exists(environment.home / ".claude.json"));
    runtime.drain();
    EXPECT_EQ(alerts.size(), 1u);  // asked once

    answer = platform::alertFirstButtonReturn;
    // The rows still say unconnected, since only list() changes them here, so both assistants are
    // taken in.
    ASSERT_TRUE(host->press("settings.assistants.connectAll"));
    runtime.drain();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].messageText, "Connect All");
    EXPECT_EQ(alerts[1].buttons[0], "Connect All");
    EXPECT_FALSE(model->assistantReview());
    EXPECT_TRUE(fs::exists(environment.home / ".claude.json"));
    // Both listed assistants count as selected, which gives 2 of 2.
    EXPECT_EQ(shown("settings.assistants.summary"),
              "Updated 2 of 2 selected configurations. Restart the affected tools.");
}

// ---- The other pages' words

TEST(FeatureSettingsText, DisplaysSayTheirModeAndNeverShareAnIdentifier) {
    EXPECT_EQ(DisplaySettingsText::modeDetail(true), "Windows are tiled and tabbed.");
    EXPECT_EQ(DisplaySettingsText::modeDetail(false), "Windows float freely.");
    const std::string a = "37D8832A-2D66-02CA-B9F7-8F30A301B230", b = "LEFT";
    EXPECT_EQ(DisplaySettingsText::modeIdentifier(a), "settings.display." + a + ".mode");
    EXPECT_EQ(DisplaySettingsText::frozenIdentifier(a), "settings.display." + a + ".frozen");
    // Identifiers must differ between displays for the same control, and between controls on the
    // same display; otherwise finding one by identifier could reach the wrong control.
    EXPECT_NE(DisplaySettingsText::modeIdentifier(a), DisplaySettingsText::modeIdentifier(b));
    EXPECT_NE(DisplaySettingsText::frozenIdentifier(b), DisplaySettingsText::modeIdentifier(b));
}

TEST(FeatureSettingsText, AFloatingAppWithoutAPathIsNotOnThisMacAndNotExcluded) {
    // The two rows differ in whether they have a path, and that alone decides the detail and the
    // exclusion checked below.
    const std::vector<SettingsSnapshot::FloatingAppRow> apps{
        {"org.gnome.Calculator", "Calculator",
         "/usr/share/applications/org.gnome.Calculator.desktop"},
        {"com.example.Gone", "Gone", std::nullopt}};
    EXPECT_EQ(FloatingAppsSettingsText::detail(apps[0]), std::nullopt);
    EXPECT_EQ(FloatingAppsSettingsText::detail(apps[1]), "Not on this computer");
    EXPECT_EQ(FloatingAppsSettingsText::removeHelp(apps[0]), "Stop floating Calculator");
    // The identifier ends in the app's name, not in its bundle-style identifier.
    EXPECT_EQ(FloatingAppsSettingsText::removeIdentifier(apps[1]), "settings.floating.remove.Gone");
    // A row without a path adds nothing to the set, not even an empty entry.
    EXPECT_EQ(FloatingAppsSettingsText::excludedPaths(apps),
              (std::set<std::string>{"/usr/share/applications/org.gnome.Calculator.desktop"}));
}

TEST(FeatureSettingsText, TheTakeoverCaptionIsThePassesErrorElseTheDefault) {
    // Without an error the caption falls back to the default; with one, the error's text is shown
    // unchanged and nothing is added.
    EXPECT_EQ(GestureSettingsText::caption(std::nullopt), GestureSettingsText::defaultCaption);
    EXPECT_EQ(
        GestureSettingsText::caption("Log out and back in to refresh the desktop\u2019s gestures."),
        "Log out and back in to refresh the desktop\u2019s gestures.");
    // Rows are checked by position, so reordering the table fails here even when its words stay
    // the same.
    const auto& rows = GestureSettingsText::rows();
    EXPECT_STREQ(rows[0].title, "Overview");
    EXPECT_STREQ(rows[1].keyCap, "4-finger swipe \u2190 \u2192");
    EXPECT_STREQ(rows[2].keyCap, "4-finger tap");
    EXPECT_STREQ(rows[3].title, "Centre a container for a while");
}

TEST(FeatureSettingsText, VoiceChoicesInOrderAndTheRecognitionDetail) {
    // Titles are gathered in the order of the lists themselves, so the comparisons below fix both
    // the wording and the order.
    std::vector<std::string> keys, recognizers;
    for (auto trigger : VoiceSettingsText::talkKeys)
        keys.push_back(VoiceSettingsText::talkKeyTitle(trigger));
    for (auto recognizer : VoiceSettingsText::recognizers)
        recognizers.push_back(VoiceSettingsText::recognizerTitle(recognizer));
    EXPECT_EQ(keys, (std::vector<std::string>{"Hold Right Super", "Hold Right Alt",
                                              "Hold Right Ctrl", "Off"}));
    EXPECT_EQ(recognizers,
              (std::vector<std::string>{"Parakeet (most accurate)", "Parakeet only (local)",
                                        "pocketsphinx (built in)"}));
    // The status is appended to the detail of the two Parakeet choices and left out for the
    // remaining one, whose text is fixed.
    const std::string status = "Ready, on this computer.";
    EXPECT_EQ(VoiceSettingsText::recognitionDetail(VoiceRecognizer::apple, status),
              "On this computer, for the command grammar. Parakeet is not available here.");
    EXPECT_EQ(VoiceSettingsText::recognitionDetail(VoiceRecognizer::parakeet, status),
              "pocketsphinx live preview and fallback. Ready, on this computer.");
    EXPECT_EQ(VoiceSettingsText::recognitionDetail(VoiceRecognizer::parakeetOnly, status),
              "On release, without pocketsphinx. Ready, on this computer.");
    EXPECT_EQ(VoiceSettingsText::microphoneDetail("Desk"), "In use: Desk");
}

}  // namespace
}  // namespace orvane
