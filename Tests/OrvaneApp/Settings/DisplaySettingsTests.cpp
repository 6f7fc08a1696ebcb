// The Displays page of the settings window in the program as its entry assembles it, over the
// simulated desktop on virtual time: the controls found, pressed and set by identifier, their
// effect read from the published model and from the page after the refreshed snapshot.

#include <gtest/gtest.h>

#include <set>

#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Daemon/TabActions/TabActions.h"
#include "Overview/OverviewController.h"
#include "Reducer/DisplayTransitionGuard.h"
#include "Settings/AppPins/AppPinsWindowController.h"
#include "Settings/DisplaySettings.h"
#include "Settings/DisplaySettingsText.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

using Text = DisplaySettingsText;

struct DisplaySettingsPage : ::testing::Test, SimProgram {
    // The Overview's pictures and memory watch.
    DisplaySettingsPage() = default;

    /// The program on the displays added so far, its settings window open on Displays.
    void start() {
        SimProgram::start();
        controller->settings().show(SettingsSection::displays);
        runtime.drain();
    }
    void request(OrvaneCommand command) {
        EXPECT_TRUE(controller->handle(IPCRequest{"r", std::move(command)}).ok);
        runtime.drain();
    }
    ui::DeclarativeHost& view() { return *controller->settings().panel()->host(); }
    std::optional<ui::DeclarativeHost::Found> find(const std::string& identifier) {
        runtime.drain();
        return view().find(identifier);
    }
    /// The mode's detail under the display's name.
    std::string detail(const std::string& uuid) {
        auto row = find(DisplaySettings::rowIdentifier(uuid));
        return row ? row->accessibilityValue : "<none>";
    }
    /// The selected segment.
    std::string mode(const std::string& uuid) {
        auto picker = find(Text::modeIdentifier(uuid));
        return picker ? picker->accessibilityValue : "<none>";
    }
    std::string frozen(const std::string& uuid) {
        auto toggle = find(Text::frozenIdentifier(uuid));
        return toggle ? toggle->accessibilityValue : "<none>";
    }
    bool pinned(const std::string& uuid) {
        return controller->publishedState().pinnedDisplayUUIDs.contains(uuid);
    }
};

TEST_F(DisplaySettingsPage, OneDisplayGivesTheShowcaseOneCardThenAppPins) {
    desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Built-in Display", "MAIN"});
    start();
    const auto showcase = find(DisplaySettings::showcaseIdentifier);
    const auto row = find(DisplaySettings::rowIdentifier("MAIN"));
    const auto picker = find(Text::modeIdentifier("MAIN"));
    const auto freeze = find(Text::frozenIdentifier("MAIN"));
    const auto manage = find(Text::manageIdentifier);
    ASSERT_TRUE(showcase && row && picker && freeze && manage);
    EXPECT_EQ(showcase->frame.height, 220);
    EXPECT_EQ(row->text, "Built-in Display");
    EXPECT_EQ(picker->frame.width, 160);
    EXPECT_EQ(find(Text::modeIdentifier("MAIN") + ".Tiled")->text, "Tiled");
    EXPECT_EQ(find(Text::modeIdentifier("MAIN") + ".Floating")->text, "Floating");
    EXPECT_EQ(manage->text, "Manage\u2026");
    // In the page's order, the switch right of the Freeze row's texts.
    EXPECT_LT(showcase->frame.maxY(), row->frame.y);
    EXPECT_LT(row->frame.maxY(), freeze->frame.y);
    EXPECT_LT(freeze->frame.maxY(), manage->frame.y);
    EXPECT_NEAR(freeze->frame.maxX(), picker->frame.maxX(), 1e-9);
    EXPECT_EQ(frozen("MAIN"), "0");
}

TEST_F(DisplaySettingsPage, AModeChosenShowsOnceTheRefreshedSnapshotIsPublished) {
    desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Built-in Display", "MAIN"});
    start();
    // Started without a layout mode chosen: the display floats.
    const auto shown = controller->publishedState().shownLayouts();
    ASSERT_TRUE(!shown || !shown->contains("MAIN") ||
                shown->at("MAIN").mode == DisplayMode::floating);
    EXPECT_EQ(mode("MAIN"), "Floating");
    EXPECT_EQ(detail("MAIN"), "Windows float freely.");

    ASSERT_TRUE(view().press(Text::modeIdentifier("MAIN") + ".Tiled"));
    EXPECT_EQ(controller->publishedState().shownLayouts()->at("MAIN").mode, DisplayMode::tiled);
    EXPECT_EQ(mode("MAIN"), "Tiled");
    EXPECT_EQ(detail("MAIN"), "Windows are tiled and tabbed.");

    ASSERT_TRUE(view().set(Text::modeIdentifier("MAIN"), std::string(Text::floating)));
    EXPECT_EQ(controller->publishedState().shownLayouts()->at("MAIN").mode, DisplayMode::floating);
    EXPECT_EQ(mode("MAIN"), "Floating");
    EXPECT_EQ(detail("MAIN"), "Windows float freely.");

    // Freeze, through the switch at once; unfrozen by a command from elsewhere, shown at the
    // window's next one-second refresh.
    ASSERT_TRUE(view().press(Text::frozenIdentifier("MAIN")));
    EXPECT_TRUE(pinned("MAIN"));
    EXPECT_EQ(frozen("MAIN"), "1");
    request(commands::PinDisplay{"MAIN", false});
    EXPECT_EQ(frozen("MAIN"), "1");
    runtime.advance(1.1);
    EXPECT_EQ(frozen("MAIN"), "0");
}

TEST_F(DisplaySettingsPage, EachDisplaysControlsAreItsOwnAndCardsFollowTheDisplays) {
    desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Left", "LEFT"});
    const platform::DisplayID right =
        desktop.addDisplay(platform::SimDisplaySpec{{1600, 0, 1920, 1080}, "Right", "RIGHT"});
    start();
    std::set<std::string> identifiers;
    for (const char* uuid : {"LEFT", "RIGHT"})
        for (const std::string& id : {Text::modeIdentifier(uuid), Text::frozenIdentifier(uuid)}) {
            EXPECT_TRUE(find(id)) << id;
            identifiers.insert(id);
        }
    EXPECT_EQ(identifiers.size(), 4u);
    EXPECT_EQ(find(DisplaySettings::rowIdentifier("LEFT"))->text, "Left");
    EXPECT_EQ(find(DisplaySettings::rowIdentifier("RIGHT"))->text, "Right");
    EXPECT_LT(find(Text::frozenIdentifier("LEFT"))->frame.maxY(),
              find(Text::modeIdentifier("RIGHT"))->frame.y);

    // The right display's controls act on it alone.
    ASSERT_TRUE(view().press(Text::frozenIdentifier("RIGHT")));
    ASSERT_TRUE(view().press(Text::modeIdentifier("RIGHT") + ".Tiled"));
    EXPECT_TRUE(pinned("RIGHT"));
    EXPECT_FALSE(pinned("LEFT"));
    EXPECT_EQ(frozen("LEFT"), "0");
    EXPECT_EQ(mode("RIGHT"), "Tiled");
    EXPECT_EQ(mode("LEFT"), "Floating");

    // Unplugged while the page is open: its card goes at the next refresh.
    desktop.removeDisplay(right);
    runtime.advance(DisplayTransitionGuard::displayProtection + 1.5);
    EXPECT_FALSE(find(Text::modeIdentifier("RIGHT")));
    EXPECT_TRUE(find(Text::modeIdentifier("LEFT")));
}

TEST_F(DisplaySettingsPage, ManageClosesTheOpenOverviewAndOpensAppPins) {
    desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Built-in Display", "MAIN"});
    start();
    request(commands::ToggleOverview{});
    ASSERT_TRUE(controller->overviewController());
    ASSERT_TRUE(controller->overviewController()->isVisible());
    ASSERT_TRUE(view().press(Text::manageIdentifier));
    runtime.drain();
    EXPECT_FALSE(controller->overviewController()->isVisible());
    AppPinsWindowController* pins = controller->tabActions().appPins();
    ASSERT_TRUE(pins && pins->window());
    EXPECT_TRUE(pins->window()->isVisible());
}

}  // namespace
}  // namespace orvane::testing
