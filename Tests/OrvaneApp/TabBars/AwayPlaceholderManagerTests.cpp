/*
 * Checks the panels that stand in for windows that are minimised or in full screen. A test renders
 * a list of placeholders with a window table, then reads the resulting panels, their labels and
 * the running count of views built. Each render call describes the full wanted set, so a pane left
 * out of the next list loses its panel. Clicks go in through the simulated host and come back
 * through the restore callback, which the scene records.
 */
#include "TabBars/AwayPlaceholderManager.h"

#include <gtest/gtest.h>

#include "TabBarScene.h"
#include "TabBars/AwayPlaceholderView.h"

namespace orvane {
namespace {

using testing::TabBarScene;
using Reason = AwayPlaceholder::Reason;

struct PlaceholderScene : TabBarScene {
    PlaceholderScene() {
        placeholders->onRestore = [this](const AwayPlaceholder& p) {
            restored.push_back(p.windowID);
        };
    }
    AwayPlaceholderView* viewOf(const std::string& pane) {
        return dynamic_cast<AwayPlaceholderView*>(
            TabBarOverlayManager::rootView(placeholders->panels().at(pane)));
    }
    std::shared_ptr<AwayPlaceholderManager> placeholders = AwayPlaceholderManager::create(services);
    std::vector<uint32_t> restored;
};

TEST(AwayPlaceholderManager, ShowsUpdatesAndRemovesPanels) {
    PlaceholderScene s;
    WindowTable table = TabBarScene::windows({1, 2});
    // An empty title has nothing to show below the heading, so the subtitle of A falls back to a
    // fixed sentence, while B shows its window's title.
    table.mutableRecord(1)->title = "";
    const std::vector<AwayPlaceholder> list = {{"A", 1, {0, 25, 700, 875}, Reason::minimized},
                                               {"B", 2, {700, 25, 740, 875}, Reason::fullScreen},
                                               {"C", 9, {0, 0, 10, 10}, Reason::minimized}};
    s.placeholders->render(list, table);
    EXPECT_EQ(s.placeholders->viewsBuilt(), 2);  // no record for window 9
    EXPECT_FALSE(s.placeholders->panels().count("C"));
    const auto a = s.placeholders->panels().at("A");
    // List frames are measured down from the top of the screen and panel frames up from the
    // bottom: with a main height of 900, y becomes 900 - 25 - 875 = 0.
    EXPECT_EQ(a->frame(), (platform::ScreenRect{0, 0, 700, 875}));
    EXPECT_EQ(a->level(), platform::WindowLevel::normal - 1);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(s.viewOf("A")->titleLabel().text(), "Editor is minimized");
    EXPECT_EQ(s.viewOf("A")->subtitleLabel().text(), "It's hidden until you show it.");
    EXPECT_EQ(s.viewOf("B")->titleLabel().text(), "Editor is in full screen");
    EXPECT_EQ(s.viewOf("B")->subtitleLabel().text(), "Window 2");
    EXPECT_EQ(s.viewOf("B")->button().title(), "Show Editor");

    s.placeholders->render(list, table);  // the same list: nothing rebuilt
    EXPECT_EQ(s.placeholders->viewsBuilt(), 2);

    table.insert_or_assign(9, testing::sampleWindow(9, "U", "W"));
    auto moved = list;
    moved[0].frame.width = 600;
    s.placeholders->render(moved, table);  // C now has its record; A changed in place
    // Two earlier views, one for C and a new one for A; B is unchanged and keeps its own.
    EXPECT_EQ(s.placeholders->viewsBuilt(), 4);
    // The view was replaced, but the panel that holds it must remain the same object.
    EXPECT_EQ(s.placeholders->panels().at("A"), a);
    EXPECT_EQ(a->frame().width, 600);

    s.placeholders->render({}, table);
    EXPECT_TRUE(s.placeholders->panels().empty());
    EXPECT_FALSE(a->isVisible());
}

TEST(AwayPlaceholderManager, TheButtonWorksOnTheFirstClick) {
    PlaceholderScene s;
    // With the app inactive, a first click normally only activates it, so both the view and the
    // button have to accept that click.
    s.host.setAppActive(false);
    WindowTable table = TabBarScene::windows({4});
    s.placeholders->render({{"A", 4, {100, 100, 600, 400}, Reason::minimized}}, table);
    auto* view = s.viewOf("A");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->acceptsFirstMouse());
    EXPECT_TRUE(view->button().acceptsFirstMouse());
    const ui::ViewRect b = view->button().frame();
    const platform::ScreenRect panel = s.placeholders->panels().at("A")->frame();
    // The button's frame is relative to the panel, so the panel's origin is added to reach its
    // centre on the screen.
    s.input.click({panel.x + b.x + b.width / 2, panel.y + b.y + b.height / 2});
    EXPECT_EQ(s.restored, (std::vector<uint32_t>{4}));
    // The subtitle is kept within the view's width less 48 points.
    EXPECT_LE(view->subtitleLabel().frame().width, 600 - 48);
}

}  // namespace
}  // namespace orvane
