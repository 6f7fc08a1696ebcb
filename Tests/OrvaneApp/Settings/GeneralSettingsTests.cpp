// The General page: in the program as its entry assembles it, over the simulated desktop on
// virtual time, the two switches, the palette's key cap, the editor's rows and the report
// copied to a recording clipboard; over a model with the controller's side scripted, the
// permission rows, their badges and the retry.

#include <gtest/gtest.h>

#include <algorithm>

#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Settings/GeneralSettings.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsSnapshot.h"
#include "Settings/SupportReportCard.h"
#include "Shortcuts/HotkeyManager.h"
#include "Sim/ManualRuntime.h"
#include "Sim/MemoryPasteboard.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimEventTaps.h"
#include "Sim/SimWindow.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

// The page in the whole running program. model() and view() go through the controller's settings
// panel, so they can be used only after start() has shown the window.
struct GeneralPage : ::testing::Test, SimProgram {
    platform::DisplayID main =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
    platform::MemoryPasteboard pasteboard;

    // The program is stopped before the members go: platform.pasteboard points at pasteboard,
    // which is destroyed ahead of the SimProgram base.
    ~GeneralPage() override { stop(); }
    // Hides SimProgram::start() to put the recording clipboard and the simulated event taps in
    // place before the program starts. A test that stores a preference or other starting state has
    // to do so before this call.
    void start() {
        platform.pasteboard = &pasteboard;
        platform.eventTaps = &host.eventTaps();
        SimProgram::start();
        controller->settings().show(SettingsSection::general);
        runtime.advance(0.3);
    }
    SettingsModel& model() { return controller->settings().panel()->model(); }
    ui::DeclarativeHost& view() { return *controller->settings().panel()->host(); }
    // Draining runs the work already queued, and the rebuild then makes the page from the
    // resulting state, so a find() afterwards does not see elements from before the change.
    void settle() {
        runtime.drain();
        view().rebuild();
    }
    std::string text(const std::string& identifier) {
        auto found = view().find(identifier);
        return found ? found->text : "(none)";
    }
    // An absent key and a value of another type both give nullopt, so comparing with false passes
    // only when a real false is stored.
    std::optional<bool> preference(const char* key) {
        auto value = desktop.get(platform::Preferences::ownDomain, key);
        if (!value || !value->boolean()) return std::nullopt;
        return *value->boolean();
    }
};

TEST_F(GeneralPage, SwitchesWriteTheirPreferencesAndTheKeyCapFollowsTheTalkKey) {
    // The text "no" is no boolean, and it has to be there before the start for the page's first
    // reading to meet it.
    desktop.set(platform::Preferences::ownDomain, "layoutAutosave", platform::PlistValue("no"));
    start();
    EXPECT_EQ(view().find("settings.general.autosave")->accessibilityValue, "1")
        << "a value that is not a Bool reads as on";
    EXPECT_TRUE(view().press("settings.general.autosave"));
    EXPECT_EQ(preference("layoutAutosave"), false);
    settle();
    EXPECT_EQ(view().find("settings.general.autosave")->accessibilityValue, "0");

    EXPECT_EQ(view().find("settings.general.confirmGroupClose")->accessibilityValue, "1");
    // The switch and its key are opposites: the switch at 1 means closing a group is confirmed,
    // while the key says to skip that. Pressing it from 1 to 0 therefore stores true, and setting
    // it back to 1 stores false.
    EXPECT_TRUE(view().press("settings.general.confirmGroupClose"));
    EXPECT_EQ(preference("OrvaneSkipCloseGroupConfirmation"), true);
    settle();
    EXPECT_TRUE(view().set("settings.general.confirmGroupClose", true));
    EXPECT_EQ(preference("OrvaneSkipCloseGroupConfirmation"), false) << "stored, not removed";

    EXPECT_EQ(text("settings.general.paletteKey"), "Right Super \u00D72");
    // The trigger is changed on the model, not through a control on the page, so the key cap has
    // to follow the model's value at the next build.
    model().setVoiceTrigger(VoiceTrigger::rightControl);
    settle();
    EXPECT_EQ(text("settings.general.paletteKey"), "Right Ctrl \u00D72");
    model().setVoiceTrigger(VoiceTrigger::off);
    settle();
    EXPECT_EQ(text("settings.general.paletteKey"), "Off");
    // The editor's rows are on the page.
    EXPECT_EQ(text("shortcuts.retile"), "Alt+R");
}

TEST_F(GeneralPage, TheReportIsCopiedAsShownAndClosesWithTheWindow) {
    start();
    EXPECT_TRUE(view().press("settings.general.previewReport"));
    settle();
    const std::string shown = text("settings.general.reportText");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(shown.rfind("Tindra: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("\nLinux: "), std::string::npos);
    EXPECT_NE(shown.find("\nDisplays: 1 ("), std::string::npos) << shown;
    EXPECT_NE(shown.find(" 0 pinned)\n"), std::string::npos) << shown;
    // Fixes the number of lines: a line added to the report changes this count.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 6);
    EXPECT_FALSE(view().find("settings.general.copyStatus"));

    // Copied is the text shown, not a report gathered again.
    controller->settings().settingsSetDisplayPinned(model().snapshot->displays.at(0).id, true);
    // Time for the window's refresh to take in the pin. A report gathered from here on would read
    // 1 pinned where the one on show reads 0, which is what lets the next checks tell the two
    // apart.
    runtime.advance(1.1);
    settle();
    EXPECT_TRUE(view().press("settings.general.copyReport"));
    settle();
    EXPECT_EQ(pasteboard.string(), shown);
    EXPECT_EQ(text("settings.general.copyStatus"), "Copied");
    EXPECT_EQ(text("settings.general.reportText"), shown);

    // Refused: "Copy failed", the popover stays.
    pasteboard.setRefusing(true);
    EXPECT_TRUE(view().press("settings.general.copyReport"));
    settle();
    EXPECT_EQ(text("settings.general.copyStatus"), "Copy failed");
    EXPECT_TRUE(view().find("settings.general.reportText"));
    // Done closes it; the next preview is a new report without a status.
    EXPECT_TRUE(view().press("settings.general.closeReport"));
    settle();
    EXPECT_FALSE(view().find("settings.general.reportText"));
    EXPECT_TRUE(view().press("settings.general.previewReport"));
    settle();
    EXPECT_FALSE(view().find("settings.general.copyStatus"));
    // The new preview counts the pin made earlier, so the copy above kept its text although the
    // model already had newer figures.
    EXPECT_NE(text("settings.general.reportText").find(" 1 pinned)"), std::string::npos);

    // Hiding the window closes it, and reopening shows the card without it.
    controller->settings().panel()->close();
    settle();
    EXPECT_FALSE(view().find("settings.general.reportText"));
    // No section is named, and the General page is still the one that comes up, as its preview
    // button below shows.
    controller->settings().show(std::nullopt);
    runtime.advance(0.3);
    settle();
    EXPECT_FALSE(view().find("settings.general.reportText"));
    EXPECT_TRUE(view().find("settings.general.previewReport"));
}

TEST_F(GeneralPage, EscapeInTheShortcutEditorCancelsItAndLeavesTheWindowOpen) {
    start();
    ASSERT_TRUE(view().press("shortcuts.tidy"));
    settle();
    ASSERT_TRUE(view().find("shortcuts.tidy.save"));
    platform::InputEvent escape;
    escape.type = platform::InputEvent::Type::keyDown;
    escape.keyCode = ui::KeyCode::escape;
    escape.characters = "\x1b";
    // The key goes to the window's content, not to the editor, so the test covers who gets Escape
    // first: the open editor, and only without one the window.
    auto& window = *host.window(controller->settings().panel()->panel()->window().number());
    EXPECT_TRUE(window.content()->handle(escape));
    settle();
    EXPECT_FALSE(view().find("shortcuts.tidy.save"));
    EXPECT_TRUE(model().isOnScreen.get());
    // With the editor closed, Escape closes the window.
    EXPECT_TRUE(window.content()->handle(escape));
    // Read without draining the runtime: the flag has to drop while the key is being handled.
    EXPECT_FALSE(model().isOnScreen.get());
}

/// The controller's side as a script: the snapshot it gives and what a retry does.
class ScriptedActions final : public SettingsActions {
  public:
    SettingsSnapshot settingsSnapshot() override { return snapshot; }
    void settingsSetDisplayTiled(const std::string&, bool) override {}
    void settingsSetDisplayPinned(const std::string&, bool) override {}
    void settingsShowAppPins() override {}
    // Changes only the script's own snapshot. The model learns of it by asking for
    // settingsSnapshot() again, and with retryStarts false it gets one equal to the last.
    void settingsRetryShortcuts() override {
        ++retries;
        if (retryStarts) snapshot.shortcutsReady = true;
    }
    void showVoiceWords() override {}
    void settingsTestMicrophone() override {}
    void settingsUseRecognizer(VoiceRecognizer) override {}
    void settingsSetFloating(const std::string&, const std::string&, bool) override {}

    SettingsSnapshot snapshot;
    int retries = 0;
    bool retryStarts = false;
};

/// The page over a model whose actions are scripted.
struct PermissionsCard : ::testing::Test {
    // The order of the members matters: desktop is built on runtime and model on desktop and
    // integrations. The view comes last and so is destroyed first, as it uses the runtime, theme,
    // text system and model.
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    const AIIntegrations integrations{AssistantEnvironment{}};
    SettingsModel model{desktop, integrations};
    // Shared with the model, so a test can alter the script after show() has handed it over.
    std::shared_ptr<ScriptedActions> actions = std::make_shared<ScriptedActions>();
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    std::unique_ptr<ui::DeclarativeHost> view;

    // The script and the services are set before the refresh, and the view is made after it, so
    // the first build already shows the scripted state.
    void show(bool accessibility, bool shortcutsReady) {
        actions->snapshot.accessibility = accessibility;
        actions->snapshot.shortcutsReady = shortcutsReady;
        model.setActions(actions);
        model.services.workspace = &desktop;
        model.services.screenCapture = &desktop;
        model.refresh();
        view = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, nullptr},
            [this](ui::BuildContext& context) { return GeneralSettings{model}.body(context); });
        view->setSize(736, 1400);
    }
    // Named with an underscore because text is the text system here.
    std::string text_(const std::string& identifier) {
        auto found = view->find(identifier);
        return found ? found->text : "(none)";
    }
};

TEST_F(PermissionsCard, WithoutAccessibilityTwoRowsAndItsBadgeOpensItsLocation) {
    // Without a handler for this scheme the badges would open nothing, as the last checks of this
    // test show for another scheme.
    desktop.setURLHandler("x-apple.systempreferences:", "/System/Applications/System Settings.app");
    desktop.setScreenCaptureAccess(false);
    show(false, false);
    EXPECT_EQ(text_("settings.general.accessibility"), "Grant\u2026");
    // The retry row needs accessibility granted and the shortcuts not ready. With both false only
    // the badge shows; the next test has the row at true and false, and loses it once both are
    // true.
    EXPECT_FALSE(view->find("settings.general.retryShortcuts")) << "the badge covers it";
    EXPECT_EQ(text_("settings.general.screenRecording"), "Grant\u2026");

    EXPECT_TRUE(view->press("settings.general.accessibility"));
    ASSERT_EQ(desktop.openRequests().size(), 1u);
    EXPECT_EQ(desktop.openRequests()[0].items,
              (std::vector<std::string>{GeneralSettings::accessibilityLocation}));
    EXPECT_EQ(desktop.screenCaptureAccessRequests(), 0);
    // Screen Recording asks for access first, then opens its own location.
    EXPECT_TRUE(view->press("settings.general.screenRecording"));
    EXPECT_EQ(desktop.screenCaptureAccessRequests(), 1);
    ASSERT_EQ(desktop.openRequests().size(), 2u);
    EXPECT_EQ(desktop.openRequests()[1].items,
              (std::vector<std::string>{GeneralSettings::screenRecordingLocation}));
    // Nothing opens a text that is no URL, or one no application handles.
    GeneralSettings::open(&desktop, "no url here");
    // A proper URL this time, but only the scheme registered above has a handler, so the count
    // stays at the two requests from the badges.
    GeneralSettings::open(&desktop, "mailto:someone");
    EXPECT_EQ(desktop.openRequests().size(), 2u);
}

TEST_F(PermissionsCard, TrustedWithoutTheTapOffersARetryThatRepublishesOnlyAChange) {
    show(true, false);
    EXPECT_EQ(text_("settings.general.accessibility"), "Granted");
    ASSERT_TRUE(view->find("settings.general.retryShortcuts"));
    // A retry whose restart fails: an equal snapshot, nothing published.
    const auto changes = model.changeCount();
    EXPECT_TRUE(view->press("settings.general.retryShortcuts"));
    EXPECT_EQ(actions->retries, 1);
    EXPECT_EQ(model.changeCount(), changes);
    // One that starts the tap: the new snapshot removes the row.
    actions->retryStarts = true;
    EXPECT_TRUE(view->press("settings.general.retryShortcuts"));
    // True before the runtime is drained: the press itself retries and brings the model up to
    // date, and only the page waits for the drain.
    EXPECT_TRUE(model.snapshot->shortcutsReady);
    runtime.drain();
    EXPECT_FALSE(view->find("settings.general.retryShortcuts"));
    // Without actions it does nothing.
    model.setActions({});
    // With no actions to fetch from, the snapshot is put into the model directly. This brings the
    // retry row back so that there is a button to press, and the count of retries then stays at 2.
    actions->snapshot.shortcutsReady = false;
    model.snapshot.set(actions->snapshot);
    runtime.drain();
    EXPECT_TRUE(view->press("settings.general.retryShortcuts"));
    EXPECT_EQ(actions->retries, 2);
}

TEST(SupportReportCard, ReadsThisProcesssResidentMemoryAndSystem) {
    const auto resident = SupportReportCard::residentMiB();
    ASSERT_TRUE(resident);
    // The bound is 1,048,576 MiB, or 1 TiB, and catches a figure left in bytes: 20 MiB would read
    // as 20,971,520 and fail.
    EXPECT_LT(*resident, 1u << 20);
    EXPECT_EQ(SupportReportCard::runningSystem().name, "Linux");
    EXPECT_GT(SupportReportCard::runningSystem().numbers[0], 0);
}

}  // namespace
}  // namespace orvane::testing
