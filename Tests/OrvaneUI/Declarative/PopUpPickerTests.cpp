// The declarative host's pop-up picker in a window of the sim: what it shows, its menu below
// it through the toolkit's menu host, a choice made there or through `set`, and a disabled
// picker.

#include <gmock/gmock.h>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/PopUpPicker.h"
#include "PopupMenuHost.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"
#include "ViewWindowContent.h"

namespace orvane::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The menu host and the picker's window share one sim window host, and the injected input goes
// through it too. Members are built in the order they stand and several keep references to earlier
// ones, so the declarative host stays last: it is built when its services exist and destroyed
// before them.
struct PopUpPickers : ::testing::Test {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::DisplayID display = desktop.addDisplay({});
    platform::SimWindowHost windows{desktop, runtime};
    platform::EventInjector input{windows};
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem();
    Theme theme;
    PopupMenuHost menus{windows, runtime, *text, theme, &windows};
    std::shared_ptr<platform::Window> window =
        windows.makeWindow({200, 300, 400, 200}, platform::WindowLevel::floating);
    std::string selection = "2";
    bool disabled = false;
    std::vector<std::string> changes;
    std::unique_ptr<DeclarativeHost> host;

    // The body reads selection and disabled afresh on each run, so a test changes the field and
    // then rebuilds to see the effect.
    PopUpPickers() {
        host = std::make_unique<DeclarativeHost>(
            DeclarativeHost::Services{runtime, theme, *text, nullptr, &menus},
            [this](BuildContext&) {
                PopUpPicker picker;
                picker.identifier = "workspace";
                picker.label = "Workspace";
                picker.choices = {
                    {"1", "1 \u00B7 Main"}, {"2", "2 \u00B7 Dev"}, {"3", "3 \u00B7 Comms"}};
                picker.selection = selection;
                // The choice is recorded but not written back to selection, so the picker stays on
                // "2" whatever a test picks.
                picker.onChange = [this](const std::string& tag) { changes.push_back(tag); };
                picker.width = 140;
                picker.disabled = disabled;
                return Node::vstack({picker.body(), Node::text("below")}).padding(20);
            });
        host->mount(*window);
        // This comes after mount, because it looks up the content the window holds by then.
        if (auto content = std::dynamic_pointer_cast<ViewWindowContent>(window->content()))
            content->setWindow(window);
        window->orderFront();
    }
    void key(std::uint16_t code) {
        platform::InputEvent event;
        event.type = platform::InputEvent::Type::keyDown;
        event.keyCode = code;
        input.inject(event);
    }
};

TEST_F(PopUpPickers, ShowsTheChoiceAtItsWidthAndPopsItsChoicesUpBelowItself) {
    const auto found = host->find("workspace");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "2 \u00B7 Dev");
    EXPECT_DOUBLE_EQ(found->frame.width, 140);

    ASSERT_TRUE(host->press("workspace"));
    ASSERT_TRUE(menus.isOpen());
    const auto panels = menus.windows();
    ASSERT_EQ(panels.size(), 1u);
    const platform::ScreenRect menu = panels[0]->frame();
    // Left edges aligned, the menu's top at the control's bottom (screen space, y up).
    EXPECT_DOUBLE_EQ(menu.x, 200 + found->frame.x);
    // The window spans y 300 to 500 on screen, while the control's frame counts down from the
    // window's top. Its bottom edge is therefore at 500 less maxY, and the menu's top must meet
    // it.
    EXPECT_DOUBLE_EQ(menu.y + menu.height, 300 + 200 - found->frame.maxY());
    EXPECT_EQ(menus.views()[0]->menu().outline(),
              "1 \u00B7 Main\n[x] 2 \u00B7 Dev\n3 \u00B7 Comms\n");

    // The keys walk the list; the choice reaches the body once the menu has closed.
    key(KeyCode::down);
    key(KeyCode::returnKey);
    EXPECT_FALSE(menus.isOpen());
    // Return closes the menu at once but leaves the action queued on the runtime; only drain runs
    // it.
    EXPECT_THAT(changes, IsEmpty());
    runtime.drain();
    EXPECT_THAT(changes, ElementsAre("1"));
}

TEST_F(PopUpPickers, SetTakesAKnownTagOtherThanTheSelectionAndADisabledPickerNothing) {
    // The result tells whether the picker accepted the call, not whether anything changed. "3" is
    // reported; "2" is still the selection, "9" is no choice and 1.0 is no string, so these three
    // return true and report nothing.
    EXPECT_TRUE(host->set("workspace", std::string("3")));
    EXPECT_TRUE(host->set("workspace", std::string("2")));
    EXPECT_TRUE(host->set("workspace", std::string("9")));
    EXPECT_TRUE(host->set("workspace", 1.0));
    EXPECT_THAT(changes, ElementsAre("3"));

    disabled = true;
    host->setEnvironment([](Environment&) {});
    // disabled is a plain bool that the body does not observe, so the body has to run again before
    // the node carries it.
    host->rebuild();
    EXPECT_TRUE(host->find("workspace")->disabled);
    EXPECT_FALSE(host->press("workspace"));
    EXPECT_FALSE(host->set("workspace", std::string("1")));
    EXPECT_FALSE(menus.isOpen());
    EXPECT_THAT(changes, ElementsAre("3"));
}

TEST_F(PopUpPickers, AClickOnTheControlOpensTheMenuAndAHostWithoutMenusOpensNothing) {
    const auto found = host->find("workspace");
    ASSERT_TRUE(host->click({found->frame.x + 10, found->frame.y + 5}));
    EXPECT_TRUE(menus.isOpen());
    // Closed here so that the last check can only fail through the second host's press.
    menus.close();

    // These services name no menu host, so press has nowhere to open a menu and returns false.
    DeclarativeHost bare(DeclarativeHost::Services{runtime, theme, *text}, [](BuildContext&) {
        PopUpPicker picker;
        picker.identifier = "p";
        picker.choices = {{"a", "A"}};
        return picker.body();
    });
    bare.setSize(200, 50);
    // No selection is set and the one choice is tagged "a", so no title is shown.
    EXPECT_EQ(bare.find("p")->text, "");
    EXPECT_FALSE(bare.press("p"));
    EXPECT_FALSE(menus.isOpen());
}

}  // namespace
}  // namespace orvane::ui
