/*
 * Checks how an overlay frame becomes a plan of what to draw around windows. A frame is made from
 * tab bars and a state, which supplies the panes holding a single window, and ChromePlan::make
 * then drops whatever lies on a full-screen display. The remaining tests cover the centre rule,
 * the workspace change flag, the choice of single panes and the placeholder texts.
 */
#include "Chrome/ChromePlan.h"

#include <gtest/gtest.h>

#include "Chrome/AwayPlaceholderText.h"
#include "Geometry/PaneLayoutEngine.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using namespace testing;

TEST(ChromePlan, CentreTestExcludesTheFarEdges) {
    const Rect screen{0, 0, 1000, 800};
    struct Case {
        Rect rect;
        bool inside;
    };
    // The left and top edges count as inside, the right and bottom ones don't, so a centre on the
    // border of two adjoining screens belongs to just one. A rect at x -100 with width 200 has its
    // centre at 0 and is inside; at x 900 the centre is 1000 and is outside.
    const std::vector<Case> cases = {
        {{400, 300, 200, 200}, true},  {{-100, 300, 200, 200}, true},  // centre on the left edge
        {{400, -100, 200, 200}, true},                                 // centre on the top edge
        {{900, 300, 200, 200}, false},                                 // centre on the right edge
        {{400, 700, 200, 200}, false},                                 // centre on the bottom edge
    };
    for (const auto& c : cases) EXPECT_EQ(ChromePlan::centreLiesIn(c.rect, screen), c.inside);
}

TEST(ChromePlan, LeavesOutWhatLiesOnAFullScreenDisplay) {
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "Main")
                            .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {3})))
                            .tree("W1", "D2", hsplit("T", 0.5, leaf("C", {4, 5}), leaf("E", {6})))
                            .windows("W1", "D1", {1, 2, 3})
                            .windows("W1", "D2", {4, 5, 6})
                            .build();
    OverlayFrame frame = OverlayFrame::make(
        {TabBarSpec{"A", {0, 25, 500, 36}, {0, 25, 500, 775}, {1, 2}, 0, false},
         TabBarSpec{"C", {1000, 25, 500, 36}, {1000, 25, 500, 775}, {4, 5}, 0, false}},
        state);
    // The placeholder to be dropped comes first, so the plan must choose by position on screen and
    // not by order in the list.
    frame.placeholders = {AwayPlaceholder{"E", 6, {1500, 25, 500, 775}, {}},
                          AwayPlaceholder{"B", 3, {500, 25, 500, 775}, {}}};
    // B and E come from the state, since A and C hold two windows each and have bars.
    ASSERT_EQ(frame.singlePanes.size(), 2u);

    auto plan = ChromePlan::make(frame, {"D2"}, std::nullopt);
    ASSERT_EQ(plan.fullScreenRects.size(), 1u);
    // The full-screen display is reported with its whole frame, while the display that stays in
    // the plan is checked by its visible frame below.
    EXPECT_EQ(plan.fullScreenRects[0], state.displays[1].frame);
    ASSERT_EQ(plan.bars.size(), 1u);
    EXPECT_EQ(plan.bars[0].paneID, "A");
    ASSERT_EQ(plan.singlePanes.size(), 1u);
    EXPECT_EQ(plan.singlePanes[0].paneID, "B");
    ASSERT_EQ(plan.placeholders.size(), 1u);
    EXPECT_EQ(plan.placeholders[0].paneID, "B");
    ASSERT_EQ(plan.displays.size(), 1u);
    EXPECT_EQ(plan.displays[0].uuid, "D1");
    EXPECT_EQ(plan.displays[0].visibleFrame, state.displays[0].visibleFrame);
}

TEST(ChromePlan, WorkspaceChangeNeedsAnEarlierWorkspace) {
    OverlayFrame frame;
    frame.state.activeWorkspaceID = "2";
    // With no earlier workspace, as on a first plan, nothing counts as changed; "2" after "2"
    // doesn't either, but "2" after "1" does.
    EXPECT_FALSE(ChromePlan::make(frame, {}, std::nullopt).workspaceChanged);
    EXPECT_FALSE(ChromePlan::make(frame, {}, "2").workspaceChanged);
    EXPECT_TRUE(ChromePlan::make(frame, {}, "1").workspaceChanged);
}

TEST(OverlayFrame, SinglePaneTargetsAreTheOneWindowPanesWithoutBars) {
    DisplayLayout floating = tiledLayout(leaf("F", {7}));
    // F holds one window as B does, so only the floating mode of its display can keep it out.
    floating.mode = DisplayMode::floating;
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "Main")
                            .tree("W1", "D1",
                                  hsplit("S", 0.5, leaf("A", {1, 2}),
                                         vsplit("V", 0.5, leaf("B", {3}), leaf("G", {}))))
                            .layout("W1", "D2", floating)
                            .windows("W1", "D1", {1, 2, 3})
                            .windows("W1", "D2", {7})
                            .build();
    auto targets = OverlayFrame::singlePaneTargets(state);
    // A drops out with two windows, G with none and F for its floating display, which leaves B.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].paneID, "B");
    // The expected frame comes from the layout engine, so this test follows the layout rules
    // without fixed numbers of its own.
    auto resolved = PaneLayoutEngine::computeLayout(state.activeLayouts().at("D1"),
                                                    state.displays[0].visibleFrame);
    EXPECT_EQ(targets[0].frame, resolved->visibleWindowFrames.at(3));
}

TEST(AwayPlaceholderText, TitlesSubtitlesAndButton) {
    WindowRecord window = sampleWindow(1, "U", "W");
    window.appName = "Mail";
    struct Case {
        std::string title;
        AwayPlaceholder::Reason reason;
        AwayPlaceholderText text;
    };
    using R = AwayPlaceholder::Reason;
    // The subtitle is the trimmed title, so "Inbox " gives "Inbox". If nothing is left after
    // trimming, or the title only repeats the app name, a sentence chosen by the reason takes its
    // place.
    const std::vector<Case> cases = {
        {"Inbox ", R::minimized, {"Mail is minimized", "Inbox", "Show Mail"}},
        {"", R::minimized, {"Mail is minimized", "It's hidden until you show it.", "Show Mail"}},
        {"Mail",
         R::minimized,
         {"Mail is minimized", "It's hidden until you show it.", "Show Mail"}},
        {" \n", R::fullScreen, {"Mail is in full screen", "It's on its own Space.", "Show Mail"}},
        {"Draft", R::fullScreen, {"Mail is in full screen", "Draft", "Show Mail"}},
    };
    for (const auto& c : cases) {
        window.title = c.title;
        EXPECT_EQ(AwayPlaceholderText::make(window, c.reason), c.text) << c.title;
    }
}

}  // namespace
}  // namespace orvane
