// The Gestures page in the program as its entry assembles it, over the simulated desktop on
// virtual time: the switch, its confirmation and the passes it starts on the takeover's
// shared status, over the sim's gesture preferences (a desktop that keeps swipe settings)
// and over the Linux desktop's (none), with the refresh tools recorded.

#include <gtest/gtest.h>

#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Reducer/DisplayTransitionGuard.h"
#include "Settings/GestureSettings.h"
#include "Settings/GestureSettingsText.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "Sim/SimGestureDomains.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

using Host = platform::GestureDomains::Host;
using Text = GestureSettingsText;
constexpr const char* toggle = Text::switchIdentifier;

struct GesturesPage : ::testing::Test, SimProgram {
    platform::DisplayID main =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
    platform::SimGestureDomains domains;
    int runs = 0;

    ~GesturesPage() override { quit(); }
    /// The system's gestures as a user leaves them: every swipe on.
    void swipeSettings() {
        platform.gestureDomains = &domains;
        for (const char* key :
             {"TrackpadFourFingerVertSwipeGesture", "TrackpadFourFingerHorizSwipeGesture"})
            domains.preset("com.apple.AppleMultitouchTrackpad", Host::any, key,
                           platform::PlistValue{2});
        for (const char* key : {"showMissionControlGestureEnabled", "showAppExposeGestureEnabled"})
            domains.preset("com.apple.dock", Host::any, key, platform::PlistValue{true});
    }
    /// Starts the program; its interface and the launch pass come with the next turns.
    void launch() {
        socketPath = directory.path() + "/d" + std::to_string(++runs) + ".sock";
        SimProgram::start({.settle = false});
    }
    /// Starts the program and opens the page once the launch pass has ended.
    void start() {
        launch();
        runtime.advance(DisplayTransitionGuard::displayProtection + 0.5);
        controller->settings().show(SettingsSection::gestures);
        runtime.advance(0.3);
    }
    void quit() {
        stop();
        assembly.reset();
    }
    SystemGestureSettings::Status& status() { return controller->systemGestures().status(); }
    ui::DeclarativeHost& view() { return *controller->settings().panel()->host(); }
    /// Builds what the last changes asked for, without running the queued pass.
    void rebuild() { view().rebuild(); }
    void settle() {
        runtime.drain();
        view().rebuild();
    }
    /// "1 enabled", "0 disabled" and so on: what the switch shows.
    std::string shownSwitch() {
        auto found = view().find(toggle);
        if (!found) return "(none)";
        return found->accessibilityValue + (found->disabled ? " disabled" : " enabled");
    }
    std::string caption() {
        auto found = view().find(GestureSettings::takeoverIdentifier);
        return found ? found->accessibilityValue : "(none)";
    }
    bool asking() { return view().find(GestureSettings::allowIdentifier).has_value(); }
    /// The refresh tools run so far.
    std::vector<std::string> tools() {
        std::vector<std::string> lines;
        for (const auto& call : processes.calls())
            if (call.path == SystemGestureSettings::activateSettingsPath ||
                call.path == SystemGestureSettings::killallPath)
                lines.push_back(call.path);
        return lines;
    }
    /// The gesture card as shown: each row's title and key cap, in order from the top.
    std::vector<std::string> rows() {
        std::vector<std::string> shown;
        double above = -1;
        for (const char* row : GestureSettings::rowIdentifiers) {
            auto title = view().find(row);
            auto key = view().find(std::string(row) + ".key");
            if (!title || !key || title->frame.y <= above) return {"(missing) " + std::string(row)};
            above = title->frame.y;
            shown.push_back(title->text + " | " + key->text);
        }
        return shown;
    }
    const std::vector<std::string> fourRows{
        "Overview | 4-finger swipe \u2191",
        "Previous or next workspace | 4-finger swipe \u2190 \u2192", "New tab | 4-finger tap",
        "Centre a container for a while | 4-finger double-tap"};
};

TEST_F(GesturesPage, TurningTheSwitchOnAsksFirstAndCancelStartsNoPass) {
    swipeSettings();
    start();
    EXPECT_EQ(shownSwitch(), "0 enabled");
    EXPECT_EQ(caption(), Text::defaultCaption);
    EXPECT_EQ(rows(), fourRows);
    const auto showcase = view().find(GestureSettings::showcaseIdentifier);
    ASSERT_TRUE(showcase);
    EXPECT_EQ(showcase->frame.height, 220);
    EXPECT_LT(showcase->frame.maxY(), view().find(toggle)->frame.y);

    ASSERT_TRUE(view().press(toggle));
    settle();
    ASSERT_TRUE(asking());
    EXPECT_EQ(view().find(std::string(toggle) + ".dialogTitle")->text, Text::confirmTitle);
    EXPECT_EQ(view().find(std::string(toggle) + ".dialogMessage")->text, Text::confirmMessage);
    const auto cancel = view().find(GestureSettings::cancelIdentifier);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text, "Cancel");
    EXPECT_EQ(view().find(GestureSettings::allowIdentifier)->text, "Allow");
    EXPECT_LT(cancel->frame.x, view().find(GestureSettings::allowIdentifier)->frame.x);
    EXPECT_EQ(shownSwitch(), "0 enabled") << "off until a pass says otherwise";
    EXPECT_FALSE(status().busy());

    ASSERT_TRUE(view().press(GestureSettings::cancelIdentifier));
    settle();
    EXPECT_FALSE(asking());
    EXPECT_EQ(shownSwitch(), "0 enabled");
    EXPECT_FALSE(status().busy());
    EXPECT_FALSE(status().enabled());
    EXPECT_TRUE(domains.writes().empty());
    EXPECT_TRUE(tools().empty());
    EXPECT_EQ(rows(), fourRows);

    // Allowed: busy at once, the pass on its queue; its outcome turns the switch on.
    ASSERT_TRUE(view().press(toggle));
    settle();
    ASSERT_TRUE(view().press(GestureSettings::allowIdentifier));
    EXPECT_TRUE(status().busy());
    rebuild();
    EXPECT_FALSE(asking());
    EXPECT_EQ(shownSwitch(), "0 disabled");
    EXPECT_FALSE(view().press(toggle)) << "no second pass while one is pending";
    settle();
    EXPECT_EQ(shownSwitch(), "1 enabled");
    EXPECT_EQ(domains.value("com.apple.dock", Host::any, "showAppExposeGestureEnabled"),
              platform::PlistValue{false});
    EXPECT_EQ(tools().size(), 2u) << "the system refreshed and the Dock restarted";
    EXPECT_EQ(caption(), Text::defaultCaption);
    EXPECT_EQ(rows(), fourRows);
}

TEST_F(GesturesPage, TurningTheSwitchOffReleasesAtOnceWithoutAsking) {
    swipeSettings();
    start();
    status().setBusy(true);
    controller->systemGestures().giveFourFingerSwipesToSystem(false);
    settle();
    ASSERT_EQ(shownSwitch(), "1 enabled") << "the page follows a pass started elsewhere";
    const std::size_t ran = tools().size();

    ASSERT_TRUE(view().press(toggle));
    EXPECT_TRUE(status().busy());
    rebuild();
    EXPECT_FALSE(asking());
    EXPECT_EQ(shownSwitch(), "1 disabled");
    settle();
    EXPECT_EQ(shownSwitch(), "0 enabled");
    EXPECT_EQ(domains.value("com.apple.dock", Host::any, "showAppExposeGestureEnabled"),
              platform::PlistValue{true})
        << "given back";
    EXPECT_EQ(tools().size(), ran + 2);
    EXPECT_EQ(rows(), fourRows);
}

TEST_F(GesturesPage, AFailedDockRestartIsTheCaptionUntilAPassSucceeds) {
    swipeSettings();
    processes.scriptRun(SystemGestureSettings::killallPath,
                        platform::RunOutcome{platform::ExitStatus{false, 1}, "", false});
    start();
    ASSERT_TRUE(view().press(toggle));
    settle();
    ASSERT_TRUE(view().press(GestureSettings::allowIdentifier));
    settle();
    EXPECT_EQ(caption(), SystemGestureSettings::refreshFailureText);
    EXPECT_EQ(shownSwitch(), "1 enabled") << "the ownership the pass reached";

    processes.scriptRun(SystemGestureSettings::killallPath, platform::RunOutcome{});
    ASSERT_TRUE(view().press(toggle));
    settle();
    EXPECT_EQ(caption(), Text::defaultCaption);
    EXPECT_EQ(shownSwitch(), "0 enabled");
}

// Linux: no desktop keeps swipe settings, so the swipes are the program's from the first
// launch; the switch writes nothing there and runs nothing, and off lasts across restarts.
TEST_F(GesturesPage, OnLinuxTheSwitchIsOnFromTheFirstLaunchAndOffLastsAcrossRestarts) {
    // Opened in the turn after the interface started, before the launch pass it queued.
    launch();
    std::string before;
    std::vector<std::string> rowsBefore;
    runtime.mainQueue().async([&] {
        controller->settings().show(SettingsSection::gestures);
        if (!controller->settings().panel()) return;
        rebuild();
        before = shownSwitch();
        rowsBefore = rows();
    });
    runtime.drain();
    ASSERT_TRUE(controller->settings().panel());
    EXPECT_EQ(before, "0 disabled") << "before the launch pass ends";
    EXPECT_EQ(rowsBefore, fourRows);
    runtime.advance(DisplayTransitionGuard::displayProtection + 0.5);
    settle();
    EXPECT_EQ(shownSwitch(), "1 enabled");
    EXPECT_EQ(caption(), Text::defaultCaption);

    ASSERT_TRUE(view().press(toggle));
    settle();
    EXPECT_EQ(shownSwitch(), "0 enabled");
    quit();
    start();
    EXPECT_EQ(shownSwitch(), "0 enabled") << "left alone after a restart";
    EXPECT_FALSE(*controller->systemGestures().ownsSwipes());

    // Allowed again: the dialog keeps its words; the swipes come back, nothing is run.
    ASSERT_TRUE(view().press(toggle));
    settle();
    EXPECT_EQ(view().find(std::string(toggle) + ".dialogMessage")->text, Text::confirmMessage);
    ASSERT_TRUE(view().press(GestureSettings::allowIdentifier));
    settle();
    EXPECT_EQ(shownSwitch(), "1 enabled");
    EXPECT_EQ(caption(), Text::defaultCaption);
    EXPECT_TRUE(tools().empty());
}

}  // namespace
}  // namespace orvane::testing
