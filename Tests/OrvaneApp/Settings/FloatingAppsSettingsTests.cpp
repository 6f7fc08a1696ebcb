// The Floating Apps page in the settings window of the program as its entry assembles it, over
// the simulated desktop on virtual time: read and driven by identifier through the window's
// declarative host, its apps floated and stopped through the controller, its app picker the
// palette's.

#include <gmock/gmock.h>

#include "Apps/InstalledApps.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Palette/AppPicker.h"
#include "Settings/FloatingAppsSettings.h"
#include "Settings/FloatingAppsSettingsText.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "Sim/SimWindow.h"
#include "Support/UnicodeText.h"
#include "TabBars/OverlayServices.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Text = FloatingAppsSettingsText;

struct FloatingAppsPage : ::testing::Test, SimProgram {
    platform::DisplayID display =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    /// The settings window on the Floating Apps page, its opening over.
    void open() {
        if (!controller) start();
        controller->settings().show(SettingsSection::floatingApps);
        runtime.advance(0.5);
    }
    SettingsModel& model() { return controller->settings().panel()->model(); }
    ui::DeclarativeHost& view() { return *controller->settings().panel()->host(); }
    ui::Animator& animator() { return assembly->overlays->animator; }
    std::string shown(const std::string& identifier) {
        runtime.drain();
        auto found = view().find(identifier);
        return found ? found->text : "(none)";
    }
    ui::ViewRect frame(const std::string& identifier) {
        runtime.drain();
        auto found = view().find(identifier);
        EXPECT_TRUE(found) << identifier;
        return found ? found->frame : ui::ViewRect{};
    }
    void floating(const std::string& bundleID, const std::string& name, bool on = true) {
        controller->handle(IPCRequest{"r", commands::SetAppFloating{bundleID, name, on}});
        runtime.advance(1.1);  // the window's refresh
    }
    std::vector<std::string> floatingNames() {
        std::vector<std::string> out;
        const OrvaneState state = controller->publishedState();
        for (const auto& app : state.floatingApps()) out.push_back(app.appName);
        return out;
    }
    void key(std::uint16_t code, std::string characters = {}) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::keyDown;
        e.keyCode = code;
        e.characters = std::move(characters);
        host.window(controller->settings().panel()->panel()->window().number())
            ->content()
            ->handle(e);
    }
    void pick(const std::string& query) {
        for (const std::string& c : UnicodeText::characters(query)) key(0, c);
        runtime.advance(0.5);
        key(ui::KeyCode::returnKey);
        runtime.advance(1.1);
    }
    /// The app picker the page hosts, found in the window's views; null when none is shown.
    AppPicker* picker() {
        std::function<AppPicker*(ui::View&)> search = [&](ui::View& v) -> AppPicker* {
            if (auto* found = dynamic_cast<AppPicker*>(&v)) return found;
            for (const auto& child : v.subviews())
                if (auto* found = search(*child)) return found;
            return nullptr;
        };
        return search(*view().view());
    }
    /// The pixel at a point of the page (view space) as drawn at one pixel a point.
    ui::Pixel pixel(double x, double y) {
        runtime.drain();
        return view().render(1).pixel(static_cast<int>(x), static_cast<int>(y));
    }
};

TEST_F(FloatingAppsPage, WithoutFloatingAppsTheEmptyStateSitsInTheCardAboveAddApp) {
    open();
    EXPECT_EQ(view().find("settings.header.title")->text, "Floating Apps");
    EXPECT_EQ(shown(FloatingAppsSettings::emptyIdentifier), "No floating apps yet");
    EXPECT_EQ(shown(Text::addIdentifier), "Add App");
    const auto showcase = frame("settings.floating.showcase");
    const auto empty = frame(FloatingAppsSettings::emptyIdentifier);
    const auto add = frame(Text::addIdentifier);
    EXPECT_EQ(showcase.height, 220);
    EXPECT_LT(showcase.maxY(), empty.y);
    // The card's caption lies between the empty state and the button.
    EXPECT_GT(add.y, empty.maxY() + 18 + 12);
    // 14 around the taller of the 28-point symbol and the two lines (15.6 + 2 + 12).
    EXPECT_NEAR(empty.height, 14 + 29.6 + 14, 1e-9);
    EXPECT_FALSE(view().find(FloatingAppsSettings::pickerIdentifier));
}

TEST_F(FloatingAppsPage, RowsInNameOrderWithARuleUnderAllButTheLastAndRemoveStopsFloating) {
    desktop.installBundle("/Applications", "Calculator", "com.example.calculator");
    desktop.installBundle("/Applications", "Editor", "com.example.editor");
    start();
    floating("com.example.editor", "Editor");
    floating("com.example.calculator", "Calculator");
    open();
    EXPECT_EQ(shown(FloatingAppsSettings::emptyIdentifier), "(none)");
    const auto first = frame(FloatingAppsSettings::rowIdentifier("com.example.calculator"));
    const auto second = frame(FloatingAppsSettings::rowIdentifier("com.example.editor"));
    EXPECT_EQ(shown(FloatingAppsSettings::rowIdentifier("com.example.calculator")), "Calculator");
    EXPECT_LT(first.y, second.y);
    // The taller of the 22-point icon and the row (10 + the 16-point button + 10); a rule adds 1.
    EXPECT_DOUBLE_EQ(second.height, 10 + 16 + 10);
    EXPECT_DOUBLE_EQ(first.height, second.height + 1);

    const std::string remove = Text::removeIdentifier({"com.example.calculator", "Calculator", {}});
    EXPECT_EQ(view().find(remove)->help, "Stop floating Calculator");
    ASSERT_TRUE(view().press(remove));
    runtime.advance(1.1);
    EXPECT_THAT(floatingNames(), ElementsAre("Editor"));
    EXPECT_FALSE(view().find(FloatingAppsSettings::rowIdentifier("com.example.calculator")));
    EXPECT_DOUBLE_EQ(frame(FloatingAppsSettings::rowIdentifier("com.example.editor")).height, 36);
}

TEST_F(FloatingAppsPage, HoveringARemoveButtonTurnsItRed) {
    start();
    floating("com.example.editor", "Editor");
    open();
    const std::string remove = Text::removeIdentifier({"com.example.editor", "Editor", {}});
    const auto button = frame(remove);
    // Inside the disc, above the bar cut out of it.
    const double x = button.x + button.width / 2, y = button.y + button.height / 2 - 4;
    auto isRed = [](ui::Pixel p) { return p.red > 180 && p.green < 140 && p.blue < 140; };
    auto isGrey = [](ui::Pixel p) { return std::abs(p.red - p.green) < 12 && p.red < 200; };
    EXPECT_TRUE(isGrey(pixel(x, y)));
    view().hover(ui::ViewPoint{x, y});
    EXPECT_TRUE(isRed(pixel(x, y)));
    view().hover(ui::ViewPoint{x, button.maxY() + 30});
    EXPECT_TRUE(isGrey(pixel(x, y)));
}

TEST_F(FloatingAppsPage, AnAppNotInstalledReadsNotOnThisMacWithThePlaceholderAndIsNotExcluded) {
    desktop.installBundle("/Applications", "Calculator", "com.example.calculator");
    start();
    floating("com.example.calculator", "Calculator");
    floating("com.example.gone", "Gone");
    open();
    ASSERT_EQ(model().snapshot->floatingApps.size(), 2u);
    EXPECT_EQ(model().snapshot->floatingApps[1].path, std::nullopt);
    // A caption line under its name: 10 + 15.6 + 2 + 12 + 10.
    const auto gone = frame(FloatingAppsSettings::rowIdentifier("com.example.gone"));
    EXPECT_NEAR(gone.height, 49.6, 1e-9);
    // The placeholder is a dashed outline in the tertiary colour: ink on its edge, none inside;
    // an installed app's icon is a filled picture.
    const auto calculator = frame(FloatingAppsSettings::rowIdentifier("com.example.calculator"));
    const double iconX = gone.x + 12;
    const ui::Bitmap page = view().render(1);
    auto at = [&](double x, double y) {
        return page.pixel(static_cast<int>(x), static_cast<int>(y));
    };
    const double goneMid = gone.y + gone.height / 2;
    const ui::Pixel background = at(iconX - 6, goneMid);
    EXPECT_EQ(at(iconX + 11, goneMid), background);
    int edgeInk = 0;
    for (double y = goneMid - 11; y < goneMid + 11; ++y)
        for (double x = iconX; x < iconX + 4; ++x) edgeInk += at(x, y) != background;
    EXPECT_GT(edgeInk, 6);
    EXPECT_NE(at(iconX + 4, calculator.y + calculator.height / 2), background);

    ASSERT_TRUE(view().press(Text::addIdentifier));
    runtime.advance(0.5);
    ASSERT_TRUE(view().find(FloatingAppsSettings::pickerIdentifier));
    // Only the installed app's path is left out of the picker.
    EXPECT_EQ(Text::excludedPaths(model().snapshot->floatingApps),
              (std::set<std::string>{"/Applications/Calculator.app"}));
    // Removing the missing app works as for any other.
    ASSERT_TRUE(view().press(Text::removeIdentifier({"com.example.gone", "Gone", {}})));
    runtime.advance(1.1);
    EXPECT_THAT(floatingNames(), ElementsAre("Calculator"));
}

TEST_F(FloatingAppsPage, AddAppAndThePickersDoneSwapEasingOutInAFifthOfASecond) {
    for (const char* name : {"Calculator", "Editor", "Terminal"})
        desktop.installBundle("/Applications", name, std::string("com.example.") + name);
    start();
    (void)assembly->appServices->installedApps.apps();
    floating("com.example.Editor", "Editor");
    open();
    const std::size_t before = animator().activeCount();

    ASSERT_TRUE(view().press(Text::addIdentifier));
    runtime.drain();
    ASSERT_TRUE(view().find(FloatingAppsSettings::pickerIdentifier));
    EXPECT_FALSE(view().find(Text::addIdentifier));
    // The button fading out and the picker moving in from the top: both still under way
    // at 0.15 s, both over at 0.21 s (the host's own transitions last 0.25 s).
    EXPECT_GE(animator().activeCount(), before + 2);
    runtime.advance(0.15);
    EXPECT_GE(animator().activeCount(), before + 2);
    runtime.advance(0.06);
    EXPECT_EQ(animator().activeCount(), before);

    // The palette's picker, floating, leaving out the listed app; it stays after a pick.
    AppPicker* shownPicker = picker();
    ASSERT_TRUE(shownPicker);
    EXPECT_EQ(AppPicker::hintText("Float"), shownPicker->hint().text());
    pick("calc");
    EXPECT_THAT(floatingNames(), UnorderedElementsAre("Calculator", "Editor"));
    EXPECT_TRUE(view().find(FloatingAppsSettings::rowIdentifier("com.example.Calculator")));
    ASSERT_EQ(picker(), shownPicker);
    std::vector<std::string> offered;
    for (const auto& row : shownPicker->omnibox().results()) offered.push_back(row.item.title);
    EXPECT_THAT(offered, ElementsAre("Terminal"));

    // Its Done brings the button back, the same way.
    const std::size_t picking = animator().activeCount();
    ASSERT_TRUE(shownPicker->doneButton().mouse({ui::MouseEvent::Kind::up, {5, 5}}));
    runtime.drain();
    EXPECT_FALSE(view().find(FloatingAppsSettings::pickerIdentifier));
    EXPECT_EQ(shown(Text::addIdentifier), "Add App");
    EXPECT_GE(animator().activeCount(), picking + 2);
    runtime.advance(0.15);
    EXPECT_GE(animator().activeCount(), picking + 2);
    runtime.advance(0.06);
    EXPECT_LE(animator().activeCount(), picking);
    EXPECT_FALSE(picker());
}

}  // namespace
}  // namespace orvane::testing
