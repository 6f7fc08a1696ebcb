/*
 * Checks the menu shown while the program is paused: what it puts in the menu bar and the
 * accessibility tree, how resuming starts a new instance, and when the process ends. Resuming asks
 * for accessibility access first, then launches, then waits for the launcher's answer; success
 * ends this process with status 0, and an error is shown and allows another try. The desktop,
 * interface and processes are simulated, and queued work runs when a test drains the manual
 * runtime. A process exit arrives as an exception, which drainToExit() turns into a status.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Daemon/PausedMenu.h"
#include "Daemon/ResumeControl.h"
#include "Null/NullDesktop.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PausedMenuTest : public ::testing::Test {
  protected:
    // The members, `menu` among them, are built before this body runs. The arguments set here
    // still reach the launches, so they are read when resuming and not when the menu is made.
    PausedMenuTest() {
        processes.setOwnExecutablePath("/opt/tindra/Orvane");
        processes.setArguments({"/opt/tindra/Orvane", "--paused", "--data-dir", "d"});
    }

    // Collects the arguments of the new-instance requests and skips other kinds. The list is not
    // cleared between calls, so it counts the launches of the whole test. Its own checks apply
    // wherever it is used: a launch must ask for a new instance and must not activate it.
    std::vector<std::vector<std::string>> launches() const {
        std::vector<std::vector<std::string>> all;
        for (const auto& request : desktop.openRequests()) {
            if (request.kind != "newInstance") continue;
            EXPECT_TRUE(request.configuration.createsNewInstance);
            EXPECT_FALSE(request.configuration.activates);
            all.push_back(request.configuration.arguments);
        }
        return all;
    }

    // An empty result means the queued work ran out and the process went on, which is different
    // from an exit with status 0.
    std::optional<int> drainToExit() {
        try {
            runtime.drain();
        } catch (const platform::ProcessExit& exit) {
            return exit.status;
        }
        return std::nullopt;
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::RecordingUI ui;
    platform::FakeProcesses processes;
    platform::Platform platform{desktop, desktop,   desktop, desktop,
                                desktop, processes, runtime, ui};
    std::shared_ptr<PausedMenu> menu = PausedMenu::make(platform);
};

TEST_F(PausedMenuTest, InstallsThePausedItemItsMenuAndTheAccessibleEntry) {
    menu->install();
    ASSERT_EQ(ui.statusItems().size(), 1u);
    const auto item = ui.statusItems()[0];
    EXPECT_EQ(item.title, "Paused");
    EXPECT_EQ(item.accessibilityLabel, "Tindra paused");
    EXPECT_EQ(item.toolTip, "Tindra is leaving your windows alone");
    EXPECT_TRUE(item.variableLength);
    ASSERT_TRUE(item.menu);
    EXPECT_EQ(item.menu->outline(), "Resume Tindra\n---\nQuit Tindra\n");
    // Entry 1 is the separator, so Quit is entry 2.
    const auto& entries = item.menu->items();
    EXPECT_EQ(entries[0].symbolName, "play.circle");
    EXPECT_EQ(entries[0].keyEquivalent, "");
    EXPECT_EQ(entries[2].keyEquivalent, "q");
    EXPECT_EQ(entries[2].keyEquivalentModifierMask, platform::ModifierFlag::command);

    auto bar = ui.accessibilityExtrasMenuBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar, menu->accessibleBar());
    EXPECT_EQ(bar->role, platform::AccessibleRole::menuBar);
    EXPECT_EQ(bar->frame, platform::RecordingUI::statusButtonFrame);
    ASSERT_EQ(bar->children.size(), 1u);
    const auto& control = *bar->children[0];
    EXPECT_EQ(control.role, platform::AccessibleRole::menuBarItem);
    EXPECT_EQ(control.title, "Paused");
    EXPECT_EQ(control.label, "Resume Tindra\u2026");
    // The parent link is weak: the bar owns its child, and a strong link back would keep both
    // alive for good.
    EXPECT_EQ(control.parent.lock(), bar);
    EXPECT_EQ(control.frame, platform::RecordingUI::statusButtonFrame);

    // Pressed by an assistive technology: the resume panel, on the main queue.
    ui.scriptAlertResponses({1001});
    // The press reports success at once and shows nothing yet; the panel comes up when the main
    // queue runs. The scripted answer is "Stay Paused", so nothing is launched.
    EXPECT_TRUE(bar->children[0]->accessibilityPerformPress());
    EXPECT_THAT(ui.alerts(), IsEmpty());
    runtime.drain();
    ASSERT_EQ(ui.alerts().size(), 1u);
    EXPECT_EQ(ui.alerts()[0].messageText, "Tindra is paused");
    EXPECT_THAT(launches(), IsEmpty());
}

TEST_F(PausedMenuTest, LeavesAnExtrasMenuBarOfTheApplicationAlone) {
    auto theirs = std::make_shared<platform::AccessibleElement>();
    ui.setAccessibilityExtrasMenuBar(theirs);
    // An extras menu bar that is already set is kept, and the menu makes none of its own. The
    // status item is installed all the same.
    menu->install();
    EXPECT_EQ(ui.accessibilityExtrasMenuBar(), theirs);
    EXPECT_FALSE(menu->accessibleBar());
    EXPECT_EQ(ui.statusItems().size(), 1u);
}

TEST_F(PausedMenuTest, ResumingTwiceLaunchesOneManagingInstanceAndExits) {
    menu->install();
    EXPECT_TRUE(ui.chooseStatusMenuItem("Resume Tindra"));
    // The first launch has not been answered yet, as nothing was drained in between. The resuming
    // flag makes this second choice do nothing, so one instance starts and not two.
    EXPECT_TRUE(ui.chooseStatusMenuItem("Resume Tindra"));
    EXPECT_TRUE(menu->isResuming());
    EXPECT_THAT(launches(), ElementsAre(ElementsAre("--resume-management", "--data-dir", "d")));
    EXPECT_EQ(drainToExit(), 0);
}

TEST_F(PausedMenuTest, WithoutAccessibilityExplainsAndLaunchesNothing) {
    // The permission is checked before the launch. Without it no request is made, the resuming
    // flag stays off, and the paused process keeps running with its menu.
    desktop.setTrusted(false);
    menu->install();
    ui.chooseStatusMenuItem("Resume Tindra");
    EXPECT_FALSE(menu->isResuming());
    EXPECT_THAT(launches(), IsEmpty());
    ASSERT_EQ(ui.alerts().size(), 1u);
    EXPECT_EQ(ui.alerts()[0].messageText, "Accessibility access is required to resume");
    EXPECT_EQ(ui.alerts()[0].informativeText,
              "In System Settings \u2192 Privacy & Security, enable Tindra under Device Control "
              "and Data Access or Accessibility. Then choose Resume Tindra.");
    EXPECT_FALSE(drainToExit());
    EXPECT_EQ(ui.statusItems().size(), 1u);
}

TEST_F(PausedMenuTest, ALaunchErrorIsShownAndAllowsAnotherTry) {
    desktop.setLaunchNewInstanceError("The application could not be launched.");
    menu->resumeManagement();
    // The launcher's error arrives during the drain. It clears the resuming flag, without which
    // the second try below would be ignored.
    EXPECT_FALSE(drainToExit());
    EXPECT_FALSE(menu->isResuming());
    ASSERT_EQ(ui.alerts().size(), 1u);
    EXPECT_EQ(ui.alerts()[0].messageText, "The application could not be launched.");

    desktop.setLaunchNewInstanceError(std::nullopt);
    menu->resumeManagement();
    // Two, because the request that failed is recorded as well.
    EXPECT_EQ(launches().size(), 2u);
    EXPECT_EQ(drainToExit(), 0);
}

TEST_F(PausedMenuTest, AReopenShowsTheResumePanel) {
    // The answers are used in order, one for each panel: 1001 is the second button, "Stay Paused",
    // and 1000 the first, "Resume Tindra".
    ui.scriptAlertResponses({1001, 1000});
    EXPECT_TRUE(menu->applicationShouldHandleReopen(false));
    ASSERT_EQ(ui.alerts().size(), 1u);
    const auto panel = ui.alerts()[0];
    EXPECT_EQ(panel.messageText, "Tindra is paused");
    EXPECT_EQ(
        panel.informativeText,
        "Tindra is leaving your windows alone. Resume to apply your saved layout to the windows "
        "still open.");
    EXPECT_THAT(panel.buttons, ElementsAre("Resume Tindra", "Stay Paused"));
    EXPECT_TRUE(panel.activateFirst);
    EXPECT_THAT(launches(), IsEmpty());  // "Stay Paused"

    menu->applicationShouldHandleReopen(false);
    EXPECT_EQ(launches().size(), 1u);  // "Resume Tindra"
}

// This launcher answers inside the resume call itself. If the exit followed directly, it would be
// thrown out of resumeManagement(); it is queued instead and comes with the drain.
TEST_F(PausedMenuTest, ALauncherThatAnswersAtOnceStillExitsFromTheMainQueue) {
    platform::NullDesktop null(42, &processes);
    platform::Platform onNull{null, null, null, null, null, processes, runtime, ui};
    auto paused = PausedMenu::make(onNull);
    EXPECT_NO_THROW(paused->resumeManagement());
    // NullDesktop was given the fake processes, so the launch shows up there as a process call and
    // not among the simulated desktop's requests.
    auto calls = processes.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "/opt/tindra/Orvane");
    EXPECT_THAT(calls[0].arguments, ElementsAre("--resume-management", "--data-dir", "d"));
    EXPECT_EQ(drainToExit(), 0);
}

TEST_F(PausedMenuTest, WaitForResumeRunsTheMenuUntilQuitAndExitsWithZero) {
    bool later = false;
    // Due long after the quit. If the main queue ran on instead of stopping at the exit, this
    // would be set.
    runtime.mainQueue().asyncAfter(std::chrono::seconds(10), [&] { later = true; });
    runtime.mainQueue().async([&] {
        // Behind the installation, which waitForResume queues after this.
        runtime.mainQueue().async([&] {
            ui.scriptAlertResponses({1001});
            EXPECT_EQ(ui.reopen(true), true);  // the menu is the application's delegate
            EXPECT_TRUE(ui.chooseStatusMenuItem("Quit Tindra"));
        });
    });
    std::optional<int> status;
    // waitForResume() runs the main queue itself and ends through the exit. Should it return
    // normally, the status would stay empty and the check below would fail.
    try {
        PausedMenu::waitForResume(platform);
    } catch (const platform::ProcessExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(later);
    EXPECT_EQ(ui.statusItems().size(), 1u);
    ASSERT_EQ(ui.alerts().size(), 1u);
    EXPECT_EQ(ui.alerts()[0].messageText, "Tindra is paused");
}

TEST(PausedMenuArguments, KeepTheOthersInOrderAndDropEveryPauseFlag) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> resumed;
    };
    // The program's own name is dropped, the resume flag goes first, and earlier pause or resume
    // flags are removed wherever they stand. In the second case both "--paused" and the old
    // "--resume-management" go, leaving "--socket p" behind the new flag.
    const Case cases[] = {
        {{"Orvane", "--paused", "--data-dir", "d"}, {"--resume-management", "--data-dir", "d"}},
        {{"Orvane", "--resume-management", "--paused", "--socket", "p", "--paused"},
         {"--resume-management", "--socket", "p"}},
        {{"Orvane"}, {"--resume-management"}},
    };
    for (const auto& c : cases) EXPECT_EQ(PausedMenu::resumeArguments(c.arguments), c.resumed);
}

}  // namespace
}  // namespace orvane
