// The Overview's paging and window dragging in the program as its entry assembles it, over a
// simulated desktop of two displays on virtual time: gestures fed to the daemon as
// four-finger events, drags with the sim's pointer, read back from the published model and
// the panels.

#include <gmock/gmock.h>

#include "Daemon/OverviewSurface.h"
#include "Gestures/FourFingerRouter.h"
#include "Gestures/SwipePhysics.h"
#include "Overview/OverviewController.h"
#include "Overview/OverviewPageView.h"
#include "Palette/CommandPalette.h"
#include "Sim/EventInjector.h"
#include "Swipe/InteractiveSwipeController.h"
#include "TestSupport/SimProgram.h"

namespace orvane::testing {
namespace {

using platform::InputEvent;

/// MAIN (1600 × 900) with two editor windows in two panes and SIDE (1280 × 800, right of it)
/// with one, all on workspace 1 of three; a fourth window on workspace 2. Both displays
/// tiled; the Overview open.
struct OverviewPaging : ::testing::Test, SimProgram {
    platform::DisplayID mainDisplay =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
    platform::DisplayID sideDisplay =
        desktop.addDisplay(platform::SimDisplaySpec{{1600, 0, 1280, 800}, "Side", "SIDE"});
    platform::Pid editor = launchApp();
    platform::WindowNumber first = openWindow(editor, {100, 100, 600, 400}, "First");
    platform::WindowNumber second = openWindow(editor, {800, 100, 600, 400}, "Second");
    platform::WindowNumber third = openWindow(editor, {1700, 100, 600, 400}, "Third");
    platform::WindowNumber fourth = openWindow(editor, {300, 300, 600, 400}, "Fourth");
    platform::EventInjector input{host};

    OverviewPaging() {
        start();
        request(commands::SetDisplayMode{"MAIN", DisplayMode::tiled});
        request(commands::SetDisplayMode{"SIDE", DisplayMode::tiled});
        request(commands::MoveWindow{fourth, "2"});
        runtime.advance(1);
        request(commands::ToggleOverview{});
        runtime.advance(0.5);
    }

    void request(OrvaneCommand command) {
        EXPECT_TRUE(controller->handle(IPCRequest{"r", std::move(command)}).ok);
        runtime.drain();
    }
    OverviewController& overview() { return *controller->overviewController(); }
    const OverviewStage& stage(const char* uuid = "MAIN") { return overview().stages().at(uuid); }
    std::string active() { return controller->publishedState().activeWorkspaceID; }
    std::string workspaceOf(platform::WindowNumber window) {
        const WindowRecord* record = controller->publishedState().windows.record(window);
        return record ? record->workspaceID : "";
    }
    void gesture(FourFingerEvent event) {
        controller->handleFourFingerEvent(event);
        runtime.drain();
    }
    /// A finger paging from the shown workspace at `travel`, ended there with `velocity`.
    void swipe(float travel, float velocity) {
        gesture(four_finger::Contact{});
        gesture(four_finger::HorizontalBegan{travel / 4});
        gesture(four_finger::HorizontalChanged{travel});
        gesture(four_finger::HorizontalEnded{travel, velocity});
    }
    /// Pages the Overview back to workspace 1 and lets everything settle.
    void backToFirst() {
        runtime.advance(1);
        if (active() != "1") controller->switchWorkspaceKeepingOverview("1");
        runtime.advance(1);
    }

    /// Where a view's centre is on screen (y up).
    platform::ScreenPoint centre(const ui::View& view, const char* uuid = "MAIN") {
        OverviewPanel& panel = *overview().panels().at(uuid);
        const ui::ViewPoint p = panel.content()->root().convert(
            {view.frame().width / 2, view.frame().height / 2}, &view);
        const auto frame = panel.window()->frame();
        return {frame.x + p.x, frame.y + p.y};
    }
    const ui::View& tile(platform::WindowNumber window, const char* uuid = "MAIN") {
        for (const auto& card : stage(uuid).cards)
            for (const auto& tile : card->tiles())
                if (tile->windowID == window) return *tile;
        ADD_FAILURE() << "no tile of " << window;
        return *stage(uuid).view;
    }
    const ui::View& pill(std::size_t index, const char* uuid = "MAIN") {
        return *overview().strips().at(uuid)->pills().at(index).view;
    }
    void mouse(InputEvent::Type type, platform::ScreenPoint at) {
        InputEvent e;
        e.type = type;
        e.location = at;
        input.inject(e);
        runtime.drain();
    }
    /// Presses on a tile and moves past the drag threshold.
    void grab(platform::WindowNumber window) {
        const platform::ScreenPoint at = centre(tile(window));
        mouse(InputEvent::Type::leftMouseDown, at);
        mouse(InputEvent::Type::leftMouseDragged, {at.x + 10, at.y});
    }
    void dragTo(platform::ScreenPoint at) { mouse(InputEvent::Type::leftMouseDragged, at); }
    void release(platform::ScreenPoint at) { mouse(InputEvent::Type::leftMouseUp, at); }
    std::optional<OverviewDrag::Destination> destination() {
        return overview().drag() ? overview().updateTarget(*overview().drag()) : std::nullopt;
    }
    static OverviewDrag::Destination drop(OverviewDrop drop) { return drop; }
};

TEST_F(OverviewPaging, ATrackedSwipeFollowsTheFingersThenSwitchesTheDesktopUnderTheOverview) {
    // The request's scripted gesture: forward pages to workspace 2, towards the left.
    request(commands::SwipeWorkspace{true, true});
    runtime.advance(0.031);
    const auto* paging = overview().paging().get();
    ASSERT_TRUE(paging);
    EXPECT_EQ(paging->targetID, "2");
    EXPECT_TRUE(paging->towardsLeft);
    const double w = 1600 + 48, p = SwipePhysics::progress(-0.012f, true, true);
    EXPECT_DOUBLE_EQ(stage().offset(), w * -1 * p);
    EXPECT_DOUBLE_EQ(paging->incoming.at("MAIN").offset(), w * -1 * (p - 1));
    EXPECT_DOUBLE_EQ(paging->incoming.at("SIDE").offset(), (1280 + 48) * -1 * (p - 1));
    // No desktop swipe starts under the Overview.
    EXPECT_TRUE(controller->swipeController()->stages.empty());

    runtime.advance(1);
    EXPECT_EQ(active(), "2");
    EXPECT_TRUE(overview().isVisible());
    EXPECT_FALSE(overview().paging());
    EXPECT_EQ(stage().workspaceID, "2");
    EXPECT_DOUBLE_EQ(stage().offset(), 0);
    ASSERT_EQ(stage().cards.size(), 1u);
    EXPECT_EQ(stage().cards.front()->card.windowIDs.front(), fourth);
    // The old pages are gone from the panels; the pill of 2 is lit.
    const auto& root = overview().panels().at("MAIN")->content()->root();
    EXPECT_EQ(
        std::count_if(root.subviews().begin(), root.subviews().end(),
                      [&](const auto& v) { return dynamic_cast<OverviewPageView*>(v.get()); }),
        1);
    EXPECT_FALSE(static_cast<OverviewPageView&>(*stage().view).isFrozen());
    auto& strip = *overview().strips().at("MAIN");
    EXPECT_EQ(const_cast<ui::View&>(*strip.pills()[1].view).accessibility()["selected"], "1");
    EXPECT_TRUE(controller->swipeController()->stages.empty());
}

TEST_F(OverviewPaging, ReleasesCommitOrSpringBackWithTheirDurations) {
    const struct {
        double progress;
        float velocity;  // signed: positive towards workspace 2
        bool commits;
        double duration;
    } cases[] = {
        {0.3, 0.5f, true, 0.7 * 0.32}, {0.3, 0.4f, false, 0.12}, {0.9, -0.4f, false, 0.28},
        {0.5, 0.6f, true, 0.16},       {0.5, 2.4f, true, 0.12},
    };
    for (const auto& c : cases) {
        swipe(-static_cast<float>(c.progress) * SwipePhysics::travelPerScreen, -c.velocity);
        const auto paging = overview().paging();
        ASSERT_TRUE(paging);
        EXPECT_TRUE(paging->finishing);
        EXPECT_EQ(paging->committed, c.commits) << c.progress << " " << c.velocity;
        EXPECT_NEAR(paging->finishDuration, c.duration, 1e-6) << c.progress << " " << c.velocity;
        // The switch is asked for at the release, the pill lit with the slide's start.
        EXPECT_EQ(active(), c.commits ? "2" : "1");
        const auto& lit = *overview().strips().at("SIDE")->pills()[1].view;
        EXPECT_EQ(const_cast<ui::View&>(lit).accessibility()["selected"], c.commits ? "1" : "0");
        runtime.advance(1);
        EXPECT_EQ(stage().workspaceID, c.commits ? "2" : "1");
        EXPECT_DOUBLE_EQ(stage().offset(), 0);
        backToFirst();
        ASSERT_EQ(stage().workspaceID, "1");
    }
}

TEST_F(OverviewPaging, EdgesOfTheListANewPagingAndAFrozenDisplay) {
    // Towards the right from the first workspace: nothing to page to, nothing moves.
    gesture(four_finger::Contact{});
    gesture(four_finger::HorizontalBegan{0.2f});
    ASSERT_TRUE(overview().paging());
    EXPECT_FALSE(overview().paging()->targetID);
    EXPECT_TRUE(overview().paging()->incoming.empty());
    EXPECT_DOUBLE_EQ(stage().offset(), 0);
    gesture(four_finger::HorizontalEnded{0.2f, 2});
    runtime.advance(1);
    EXPECT_EQ(active(), "1");
    EXPECT_FALSE(overview().paging());

    // A new paging while one is still sliding settles the old at once where it was heading.
    swipe(-0.2f, -2);
    ASSERT_TRUE(overview().paging() && overview().paging()->finishing);
    gesture(four_finger::Contact{});
    gesture(four_finger::HorizontalBegan{0.01f});
    EXPECT_EQ(stage().workspaceID, "2");
    EXPECT_EQ(overview().paging()->targetID, "1");
    gesture(four_finger::HorizontalEnded{0.01f, 0});
    runtime.advance(1);
    EXPECT_EQ(stage().workspaceID, "2");

    // A frozen display keeps its page while the others slide.
    request(commands::PinDisplay{"SIDE", true});
    controller->overview()->reload(controller->lockedState(), false);
    const std::string sideShows = stage("SIDE").workspaceID;
    swipe(-0.3f, -2);
    ASSERT_TRUE(overview().paging());
    EXPECT_TRUE(overview().paging()->incoming.contains("MAIN"));
    EXPECT_FALSE(overview().paging()->incoming.contains("SIDE"));
    EXPECT_DOUBLE_EQ(stage("SIDE").offset(), 0);
    runtime.advance(1);
    EXPECT_EQ(stage().workspaceID, "3");
    EXPECT_EQ(stage("SIDE").workspaceID, sideShows);

    // From the last workspace towards the left: nothing moves, nothing commits.
    gesture(four_finger::Contact{});
    gesture(four_finger::HorizontalBegan{-0.3f});
    ASSERT_TRUE(overview().paging());
    EXPECT_FALSE(overview().paging()->targetID);
    EXPECT_DOUBLE_EQ(stage().offset(), 0);
    gesture(four_finger::HorizontalEnded{-0.3f, -2});
    runtime.advance(1);
    EXPECT_EQ(active(), "3");
    EXPECT_EQ(stage().workspaceID, "3");
}

TEST_F(OverviewPaging, ASwitchMadeElsewhereSlidesThereWithoutAskingForAnother) {
    controller->switchWorkspaceKeepingOverview("3");
    const auto paging = overview().paging();
    ASSERT_TRUE(paging);
    EXPECT_TRUE(paging->alreadySwitched);
    EXPECT_FALSE(overview().adoptedWorkspaceID);
    EXPECT_NEAR(paging->finishDuration, 0.28, 1e-9);
    EXPECT_EQ(const_cast<ui::View&>(pill(2)).accessibility()["selected"], "1");
    runtime.advance(1);
    EXPECT_EQ(stage().workspaceID, "3");
    EXPECT_EQ(active(), "3");

    // A display whose strip is gone cannot page: the pager declines and leaves nothing.
    auto& root = overview().panels().at("MAIN")->content()->root();
    const_cast<WorkspaceStripView&>(*overview().strips().at("MAIN")).removeFromSuperview();
    const std::size_t views = root.subviews().size();
    OrvaneState state = controller->lockedState();
    state.activeWorkspaceID = "1";
    EXPECT_FALSE(overview().page(state));
    EXPECT_FALSE(overview().paging());
    EXPECT_EQ(root.subviews().size(), views);
}

TEST_F(OverviewPaging, PillsTakeDropsAtOnceAndSwitchAfterADwell) {
    grab(first);
    ASSERT_TRUE(overview().drag());
    // Over the pill of the shown workspace: a workspace drop, no dwell.
    dragTo(centre(pill(0)));
    EXPECT_EQ(destination(), drop(OverviewDrop::workspace("1")));
    EXPECT_FALSE(overview().drag()->pendingWorkspace());
    // From pill to pill within the dwell restarts it; off the pills stops it.
    dragTo(centre(pill(1)));
    runtime.advance(0.3);
    dragTo(centre(pill(2)));
    runtime.advance(0.3);
    EXPECT_EQ(active(), "1");
    dragTo(centre(*stage().view));
    EXPECT_FALSE(overview().drag()->pendingWorkspace());
    runtime.advance(0.5);
    EXPECT_EQ(active(), "1");
    // Resting on pill 3 switches there; the drag goes on over the new page.
    dragTo(centre(pill(2)));
    runtime.advance(0.46);
    EXPECT_EQ(active(), "3");
    runtime.advance(1);
    ASSERT_TRUE(overview().drag());
    EXPECT_EQ(stage().workspaceID, "3");
    // The empty page outlined and taken as a place on this display.
    dragTo(centre(*stage().view));
    EXPECT_EQ(destination(), drop(OverviewDrop::location("3", "MAIN", std::nullopt)));
    EXPECT_EQ(overview().drag()->target(), stage().view.get());
    release(centre(*stage().view));
    runtime.advance(1);
    EXPECT_FALSE(overview().drag());
    EXPECT_EQ(workspaceOf(first), "3");
}

TEST_F(OverviewPaging, CardsPanesAndTheNewWorkspacePill) {
    const std::string paneOfSecond = *stage().cards[1]->card.paneID;
    grab(first);
    // Onto another pane of the same display and workspace: a tab of that pane.
    dragTo(centre(tile(second)));
    ASSERT_TRUE(overview().drag());
    const auto* secondCard = stage().cards[1].get();
    EXPECT_EQ(secondCard->card.windowIDs.front(), second);
    EXPECT_EQ(destination(), drop(OverviewDrop::pane(paneOfSecond)));
    EXPECT_EQ(overview().drag()->target(), secondCard);
    EXPECT_EQ(overview().drag()->plate()->superview(), secondCard);
    // Its own card takes nothing; the ghost keeps its place under the pointer.
    const platform::ScreenPoint own = centre(tile(first));
    dragTo(own);
    EXPECT_EQ(destination(), std::nullopt);
    EXPECT_EQ(overview().drag()->plate()->superview(), nullptr);
    EXPECT_EQ(overview().drag()->ghost->frame(), (ui::ViewRect{own.x - 82, own.y - 88, 164, 104}));
    // Onto a card of another display: a place there, in that pane.
    dragTo(centre(tile(third, "SIDE"), "SIDE"));
    const auto& sideCard = *stage("SIDE").cards.front();
    EXPECT_EQ(destination(), drop(OverviewDrop::location("1", "SIDE", sideCard.card.paneID)));
    const auto side = overview().panels().at("SIDE")->window()->frame();
    EXPECT_EQ(overview().drag()->ghost->superview(),
              &overview().panels().at("SIDE")->content()->root());
    const platform::ScreenPoint p = centre(tile(third, "SIDE"), "SIDE");
    EXPECT_EQ(overview().drag()->ghost->frame().x, p.x - side.x - 82);
    // Off every panel the ghost leaves the screen and a release drops nothing.
    dragTo({-200, -200});
    EXPECT_EQ(overview().drag()->ghost->superview(), nullptr);
    EXPECT_EQ(destination(), std::nullopt);
    // The "+" pill: a new workspace for the window, never a drop.
    const auto& strip = *overview().strips().at("MAIN");
    dragTo(centre(*strip.pills().back().view));
    EXPECT_EQ(destination(), OverviewDrag::Destination{OverviewDrag::NewWorkspace{}});
    release(centre(*strip.pills().back().view));
    runtime.advance(1);
    const OrvaneState state = controller->publishedState();
    ASSERT_EQ(state.workspaces.size(), 4u);
    EXPECT_EQ(workspaceOf(first), state.workspaces.back().id);
}

TEST_F(OverviewPaging, NoDragBeginsWhilePagingAndNoPagingWhileDragging) {
    gesture(four_finger::Contact{});
    gesture(four_finger::HorizontalBegan{-0.02f});
    ASSERT_TRUE(overview().paging());
    grab(first);
    EXPECT_FALSE(overview().drag());
    gesture(four_finger::HorizontalEnded{-0.02f, 0});
    runtime.advance(1);
    // The rest of that press stays ignored.
    dragTo(centre(pill(2)));
    EXPECT_FALSE(overview().drag());
    release(centre(pill(2)));
    runtime.advance(1);
    EXPECT_EQ(workspaceOf(first), "1");

    // A drag keeps the fingers from paging: changes and ends then do nothing.
    grab(first);
    ASSERT_TRUE(overview().drag());
    gesture(four_finger::Contact{});
    gesture(four_finger::HorizontalBegan{-0.2f});
    gesture(four_finger::HorizontalChanged{-0.3f});
    gesture(four_finger::HorizontalEnded{-0.3f, -2});
    EXPECT_FALSE(overview().paging());
    runtime.advance(1);
    EXPECT_EQ(active(), "1");
}

TEST_F(OverviewPaging, TapsOpenThePaletteAndASwipeUpOpensTheOverviewForTheNextGesture) {
    request(commands::ToggleOverview{});
    runtime.advance(1);
    ASSERT_FALSE(overview().isVisible());
    // Two requests in a row are two single taps, never a double tap that centres a pane.
    mouse(InputEvent::Type::mouseMoved, {300, 900 - 300});
    request(commands::SimulateFourFingerTap{});
    request(commands::SimulateFourFingerTap{});
    runtime.advance(0.5);
    ASSERT_TRUE(controller->palette());
    EXPECT_TRUE(controller->palette()->isShown());
    EXPECT_EQ(controller->palette()->mode(),
              (CommandPalette::Mode{CommandPalette::Mode::Kind::newTab, first}));
    EXPECT_TRUE(controller->publishedState().activeLayouts().at("MAIN").centeredPaneID ==
                std::nullopt);
    controller->palette()->hide();
    runtime.advance(0.5);
    // Over no window (the menu band): the plain palette.
    mouse(InputEvent::Type::mouseMoved, {300, 900 - 5});
    request(commands::SimulateFourFingerTap{});
    EXPECT_TRUE(controller->palette()->isShown());
    EXPECT_EQ(controller->palette()->mode().kind, CommandPalette::Mode::Kind::commands);
    controller->palette()->hide();
    runtime.advance(0.5);

    gesture(four_finger::Contact{});
    gesture(four_finger::SwipeUp{});
    runtime.advance(0.5);
    ASSERT_TRUE(overview().isVisible());
    swipe(-0.3f, -2);
    runtime.advance(1);
    EXPECT_EQ(stage().workspaceID, "2");
    EXPECT_EQ(active(), "2");
    EXPECT_TRUE(overview().isVisible());
}

}  // namespace
}  // namespace orvane::testing
