/*
 * Drives the presenter that turns an overlay frame into bars, placeholders and dividers. It keeps
 * the latest frame, so presenting with no frame draws the stored one again under the current
 * conditions. The scene's callbacks supply those conditions, the full-screen displays and whether
 * a swipe holds the screen, and log the remaining steps in the order they run. The tests change a
 * condition, present again and compare the pass count, the panels and the log.
 */
#include "TabBars/OverlayPresenter.h"

#include <gtest/gtest.h>

#include "TabBarScene.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using namespace testing;

// The callbacks capture this scene and read its fields at each pass, so a test changes the
// conditions simply by assigning to fullScreen or swipeHolds.
struct PresenterScene : TabBarScene {
    PresenterScene() {
        presenter->fullScreenDisplays = [this] { return fullScreen; };
        presenter->swipeHoldsScreen = [this] { return swipeHolds; };
        presenter->updateCenterStage = [this](const OrvaneState&, TabBarOverlayManager* bars) {
            // The trailing dash marks a pass that was given no bar manager, so the log tells the
            // two cases apart.
            calls.push_back(bars ? "centre" : "centre-");
        };
        presenter->updateStageWatch = [this] { calls.push_back("watch"); };
        presenter->renderDividers = [this](const OrvaneState&, const std::set<std::string>& f) {
            // Only the size of the set is logged, which is the number of full-screen displays in
            // these tests.
            calls.push_back("dividers " + std::to_string(f.size()));
        };
    }
    /// Two displays side by side, each showing one tabbed pane.
    OverlayFrame frame(std::string workspace) {
        OrvaneState state = StateBuilder()
                                .display("D1")
                                .display("D2")
                                .workspace("1", "Main")
                                .workspace("2", "Dev")
                                .active(workspace)
                                .tree(workspace, "D1", leaf("A", {1, 2}))
                                .tree(workspace, "D2", leaf("B", {3, 4}))
                                .windows(workspace, "D1", {1, 2})
                                .windows(workspace, "D2", {3, 4})
                                .build();
        // The placeholder fills B's pane below its bar: it starts at 25 + 36 = 61 and is 775 - 36
        // = 739 high. Everything of B lies at x = 1000 or beyond, on D2.
        return OverlayFrame{
            {TabBarSpec{"A", {0, 25, 1000, 36}, {0, 25, 1000, 775}, {1, 2}, 0, false},
             TabBarSpec{"B", {1000, 25, 1000, 36}, {1000, 25, 1000, 775}, {3, 4}, 0, false}},
            {},
            {AwayPlaceholder{"B", 4, {1000, 61, 1000, 739}, {}}},
            state};
    }
    std::shared_ptr<AwayPlaceholderManager> placeholders = AwayPlaceholderManager::create(services);
    std::shared_ptr<OverlayPresenter> presenter =
        std::make_shared<OverlayPresenter>(services, manager, placeholders);
    std::set<std::string> fullScreen;
    bool swipeHolds = false;
    std::vector<std::string> calls;
};

TEST(OverlayPresenter, NothingBeforeTheFirstFrameAndNothingDuringASwipe) {
    PresenterScene s;
    s.presenter->present(std::nullopt);
    EXPECT_EQ(s.presenter->passes(), 0);
    EXPECT_FALSE(s.presenter->lastChromeWorkspaceID());

    s.swipeHolds = true;
    s.presenter->present(s.frame("1"));
    // The frame is stored although nothing is drawn. Without that, the call after the swipe would
    // have nothing to present.
    EXPECT_TRUE(s.presenter->lastOverlayFrame());
    EXPECT_EQ(s.presenter->passes(), 0);
    EXPECT_TRUE(s.manager->panels().empty());
    s.swipeHolds = false;
    s.presenter->present(std::nullopt);  // the fingers lifted
    EXPECT_EQ(s.presenter->passes(), 1);
    EXPECT_EQ(s.manager->panels().size(), 2u);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"centre", "watch", "dividers 0"}));
}

TEST(OverlayPresenter, FadesExceptAcrossAWorkspaceSwitch) {
    PresenterScene s;
    s.presenter->present(s.frame("1"));
    // No workspace has been recorded before the first pass, so there is nothing to have switched
    // from.
    EXPECT_TRUE(s.manager->fadesChrome);  // the first pass is no switch
    s.presenter->present(s.frame("2"));
    EXPECT_FALSE(s.manager->fadesChrome);
    EXPECT_EQ(s.presenter->lastChromeWorkspaceID(), "2");
    s.presenter->present(s.frame("2"));
    EXPECT_TRUE(s.manager->fadesChrome);
}

TEST(OverlayPresenter, AFullScreenDisplayGetsNoChrome) {
    PresenterScene s;
    s.fullScreen = {"D2"};
    s.presenter->present(s.frame("1"));
    EXPECT_EQ(s.manager->panels().size(), 1u);
    EXPECT_TRUE(s.manager->panels().count("A"));
    ASSERT_EQ(s.manager->displayTargets().size(), 1u);
    EXPECT_EQ(s.manager->displayTargets()[0].uuid, "D1");
    EXPECT_TRUE(s.placeholders->panels().empty());
    // Bars and placeholders on D2 are dropped, yet the other steps still run, and the dividers are
    // told of the one display to leave out.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"centre", "watch", "dividers 1"}));

    s.fullScreen.clear();
    // No new frame is needed to bring B back: the stored frame still has both bars, since the
    // full-screen filter applies to a pass and not to what is kept.
    s.presenter->present(std::nullopt);
    EXPECT_EQ(s.manager->panels().size(), 2u);
    EXPECT_EQ(s.placeholders->panels().size(), 1u);
}

TEST(OverlayPresenter, ASpaceChangePresentsNowAndAgainLater) {
    PresenterScene s;
    s.presenter->present(s.frame("1"));
    s.presenter->representAfterSpaceChange();
    EXPECT_EQ(s.presenter->passes(), 2);
    s.runtime.advance(0.79);
    EXPECT_EQ(s.presenter->passes(), 2);
    // The clock now stands at 0.81 s, so the repeated pass ran between 0.79 s and 0.81 s after the
    // space change.
    s.runtime.advance(0.02);
    EXPECT_EQ(s.presenter->passes(), 3);
}

TEST(OverlayPresenter, ShelvedChromeOfDeletedPanesIsEvicted) {
    PresenterScene s;
    s.presenter->present(s.frame("1"));
    OverlayFrame empty = s.frame("1");
    empty.bars.clear();
    s.presenter->present(empty);
    EXPECT_EQ(s.manager->shelved().size(), 2u);  // A and B still exist in the model
    // Workspace "1" is the first in the state and holds both trees. Clearing its layouts removes A
    // and B from the model, so the next pass may let go of their shelved chrome.
    empty.state.workspaces[0].layoutsByTopology.clear();
    s.presenter->present(empty);
    EXPECT_TRUE(s.manager->shelved().empty());
}

}  // namespace
}  // namespace orvane
