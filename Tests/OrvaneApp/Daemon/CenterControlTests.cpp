// The centre stage's control through the controller on the simulated desktop, on virtual
// time: four-finger taps, toggling under the pointer, putting back, the order watch and its
// repairs, centre moves, landing checks and the live resize, with a recording animator.

#include <gmock/gmock.h>

#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/StageControl/StageControl.h"
#include "Geometry/PaneLayoutEngine.h"
#include "LiveDesktopFixture.h"
#include "RecordingAnimator.h"
#include "Sim/EventInjector.h"
#include "Sim/FakeTrackpads.h"
#include "Sim/SimWindowHost.h"
#include "Stage/CenterStage.h"
#include "Stage/CentredPane.h"
#include "Stage/StageRules.h"
#include "Swipe/InteractiveSwipeController.h"
#include "TestSupport/FrameScript.h"
#include "TestSupport/StateBuilder.h"
#include "Windows/OrderWatch.h"
#include "Windows/WindowEventObserver.h"

namespace orvane::testing {
namespace {

/// Text of the centre commands, one line each.
std::string describe(const OrvaneCommand& command) {
    if (auto* toggle = std::get_if<commands::ToggleCenterPane>(&command))
        return "toggle " + toggle->paneID.value_or("-");
    if (auto* away = std::get_if<commands::SetFloatingPutAway>(&command))
        return away->putAway ? "putAway" : "show";
    if (auto* resize = std::get_if<commands::ResizeCenteredPane>(&command))
        return "resize " + resize->displayUUID + " " + std::to_string(int(resize->width)) + "x" +
               std::to_string(int(resize->height));
    return "other";
}

/// One 1512 × 982 display (visible frame (0, 25, 1512, 957)) with the editor's two windows
/// tiled side by side in panes A (left) and B (right), drawn with the interface.
struct CenterControl : LiveDesktopFixture {
    // The controller's panels live on `host`: it goes before the host does.
    ~CenterControl() override {
        if (controller) controller->shutdown();
        controller.reset();
    }
    CenterControl() {
        desktop.removeDisplay(mainDisplay);
        mainDisplay =
            desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1512, 982}, "Main", "MAIN"});
        app = launch("com.example.editor");
        first = open(app, {100, 100, 600, 400}, "First");
        second = open(app, {200, 150, 600, 400}, "Second");
        platform.windows = &host;
        platform.monitors = &host;
        platform.pointer = &host;
        platform.cursors = &host;
        overlays =
            std::make_shared<OverlayServices>(host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                                              [this] { return host.mainHeight(); });
    }

    OrvaneDaemonController& begin(bool withAnimator = true) {
        auto& daemon = start();
        const std::string only = *daemon.publishedState().activeLayouts().at("MAIN").paneID(first);
        EXPECT_TRUE(daemon
                        .handle(IPCRequest{
                            "split", commands::SplitPaneWithWindow{second, only, SplitEdge::right}})
                        .ok);
        runtime.advance(1.0);
        if (withAnimator) {
            auto owned = std::make_unique<RecordingAnimator>();
            animator = owned.get();
            daemon.useCenterAnimator(std::move(owned));
        }
        daemon.stageControl().onCentreCommand(
            [this](const OrvaneCommand& c) { sent.push_back(describe(c)); });
        const auto layout = daemon.publishedState().activeLayouts().at("MAIN");
        const auto leaves = PaneLayoutEngine::allLeafIDs(*layout.rootPane);
        EXPECT_EQ(leaves.size(), 2u);
        paneA = layout.paneID(first).value_or("?");
        paneB = layout.paneID(second).value_or("?");
        return daemon;
    }

    /// Moves the pointer to a model point (y down).
    void pointAt(double x, double y) {
        platform::InputEvent move;
        move.type = platform::InputEvent::Type::mouseMoved;
        move.location = {x, 982 - y};
        input.inject(move);
    }
    void doubleTapAt(double x, double y) {
        pointAt(x, y);
        controller->stageControl().fourFingerTapped();
        runtime.advance(0.1);
        controller->stageControl().fourFingerTapped();
        runtime.advance(1.0);
    }
    DisplayLayout layout() { return controller->publishedState().activeLayouts().at("MAIN"); }
    std::optional<std::string> centred() { return layout().centeredPaneID; }
    /// The swipe's cover windows, which every stage picture leaves out.
    std::set<uint32_t> swipeCovers() {
        const auto& swipe = controller->swipeController();
        return swipe ? swipe->coverIDs() : std::set<uint32_t>{};
    }
    void setPreference(std::optional<double> value) {
        desktop.set(platform::Preferences::ownDomain, "centerStageSize",
                    value ? std::optional<platform::PlistValue>(*value) : std::nullopt);
    }

    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    platform::Pid app = 0;
    platform::WindowNumber first = 0, second = 0;
    RecordingAnimator* animator = nullptr;
    std::vector<std::string> sent;
    std::string paneA, paneB;
};

TEST_F(CenterControl, TwoTapsWithinTheWindowToggleAndOnlyALateSecondTapRunsTheSingleTapAction) {
    auto& daemon = begin(false);
    int singleTaps = 0;
    daemon.onNewTabUnderPointer([&] { ++singleTaps; });
    pointAt(1400, 500);

    daemon.stageControl().fourFingerTapped();
    runtime.advance(0.29);
    daemon.stageControl().fourFingerTapped();
    runtime.advance(1.0);
    EXPECT_EQ(singleTaps, 0);
    EXPECT_EQ(centred(), paneB);

    daemon.stageControl().fourFingerTapped();
    runtime.advance(0.31);
    EXPECT_EQ(singleTaps, 1);
    daemon.stageControl().fourFingerTapped();  // a new wait, not a double tap
    runtime.advance(0.31);
    EXPECT_EQ(singleTaps, 2);
    EXPECT_EQ(centred(), paneB);
    EXPECT_THAT(sent, ::testing::ElementsAre("toggle " + paneB));
}

TEST_F(CenterControl, TheCentreSizePreferenceSetsTheCentredFrame) {
    begin(false);
    struct Case {
        std::optional<double> preference;
        Rect frame;
    };
    const std::vector<Case> cases{
        {std::nullopt, {189, 145, 1134, 718}},  // 717.75 and 144.5 rounded away from zero
        {0, {189, 145, 1134, 718}},
        {0.3, {378, 264, 756, 479}},
        {1.2, {38, 49, 1436, 909}},
        {0.6, {303, 217, 907, 574}},
    };
    for (const Case& c : cases) {
        setPreference(c.preference);
        doubleTapAt(1500, 500);
        ASSERT_EQ(centred(), paneB);
        EXPECT_EQ(layout().centeredFrame, c.frame) << c.preference.value_or(-1);
        // Inside the centred container: back into the tiles.
        doubleTapAt(756, 500);
        ASSERT_EQ(centred(), std::nullopt);
    }
}

TEST_F(CenterControl, DoubleTapsCentrePutBackAndSwapThroughTheAnimator) {
    begin();
    doubleTapAt(1500, 500);
    ASSERT_EQ(centred(), paneB);
    ASSERT_EQ(animator->runs.size(), 1u);
    {
        const auto& move = animator->runs[0].move;
        EXPECT_TRUE(move.centring);
        EXPECT_EQ(move.to, (Rect{189, 145, 1134, 718}));
        EXPECT_EQ(move.from.x + move.from.width, 1512 - 0) << "B's slot reaches the right edge";
        EXPECT_TRUE(move.containerWindowIDs.contains(second));
        EXPECT_EQ(move.excludedWindowIDs, swipeCovers()) << "no dim made yet";
    }
    // The centring lands once the window stands at its frame and the stacking is right;
    // a check that finds the stacking wrong mends it.
    const auto landed = animator->runs[0].move.hasLanded;
    EXPECT_TRUE(landed());
    auto dim = controller->centerStage()->dim("MAIN");
    dim->orderOut();
    EXPECT_FALSE(landed());
    EXPECT_TRUE(dim->isVisible());
    EXPECT_TRUE(landed());

    // The part of B's old slot the centred container leaves free puts it back.
    doubleTapAt(1500, 500);
    EXPECT_EQ(centred(), std::nullopt);
    ASSERT_EQ(animator->runs.size(), 2u);
    EXPECT_FALSE(animator->runs[1].move.centring);

    // With B centred, a tap over A's free part swaps the stage to A.
    doubleTapAt(1500, 500);
    doubleTapAt(20, 500);
    EXPECT_EQ(centred(), paneA);
    ASSERT_EQ(animator->runs.size(), 4u);
    EXPECT_TRUE(animator->runs[3].move.centring);
    EXPECT_TRUE(animator->runs[3].move.containerWindowIDs.contains(first));
    std::set<uint32_t> dimAndCovers = swipeCovers();
    dimAndCovers.insert(controller->centerStage()->dim("MAIN")->number());
    EXPECT_EQ(animator->runs[3].move.excludedWindowIDs, dimAndCovers)
        << "the dim and the swipe's covers stay out of the pictures";
    EXPECT_THAT(sent, ::testing::ElementsAre("toggle " + paneB, "toggle -", "toggle " + paneB,
                                             "toggle " + paneA));

    // A running animation: the swap is sent at once, without a second one.
    animator->running = true;
    doubleTapAt(1500, 500);
    EXPECT_EQ(animator->runs.size(), 4u);
    EXPECT_EQ(centred(), paneB);
}

TEST_F(CenterControl, ZoomedFloatingOrNoDisplayUnderThePointerDoesNothing) {
    auto& daemon = begin();
    doubleTapAt(3000, 500);
    EXPECT_TRUE(daemon.handle(IPCRequest{"z", commands::ToggleZoomPane{"MAIN", paneB}}).ok);
    ASSERT_TRUE(layout().zoomedPaneID);
    doubleTapAt(1500, 500);
    EXPECT_TRUE(daemon.handle(IPCRequest{"z", commands::ToggleZoomPane{"MAIN", paneB}}).ok);
    EXPECT_TRUE(
        daemon.handle(IPCRequest{"f", commands::SetDisplayMode{"MAIN", DisplayMode::floating}}).ok);
    doubleTapAt(1500, 500);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(animator->runs.empty());
}

TEST_F(CenterControl, UncenterRunsItsContinuationAtOnceWithoutAStageAndPutsAwayAFloatingOne) {
    auto& daemon = begin(false);
    int continued = 0;
    daemon.stageControl().uncenter("MAIN", [&] { ++continued; });
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(sent.empty());

    // A shown floating container on stage is put away, not toggled.
    OrvaneState state = daemon.lockedState();
    DisplayLayouts layouts = *state.shownLayouts();
    DisplayLayout& main = layouts.at("MAIN");
    main.rootPane = PaneNode::leaf(paneA, {first});
    main.floatingPane = PaneNode::leaf("F", {second});
    state.setShownLayouts(layouts);
    daemon.model().install(state);
    ASSERT_EQ(CenterStage::centred(daemon.publishedState()).count("MAIN"), 1u);
    daemon.stageControl().uncenter("MAIN", [&] { ++continued; });
    EXPECT_EQ(continued, 2);
    EXPECT_THAT(sent, ::testing::ElementsAre("putAway"));
}

TEST_F(CenterControl, TheOrderWatchRunsWhileStagedAndPutsBackOrRaisesForACover) {
    auto& daemon = begin(false);
    const platform::Pid other = launch("com.example.other");
    const platform::WindowNumber cover = open(other, {300, 200, 900, 600}, "Cover");
    daemon.desktop().handleWindowEvent(WindowEventObserver::WindowSetMayHaveChanged{other, false});
    runtime.advance(2.0);
    ASSERT_TRUE(daemon.publishedState().window(cover));
    // Its own pane below A, so that B shows the editor's window alone.
    ASSERT_TRUE(daemon
                    .handle(IPCRequest{
                        "split", commands::SplitPaneWithWindow{cover, paneA, SplitEdge::bottom}})
                    .ok);
    runtime.advance(1.0);
    const auto layoutNow = layout();
    ASSERT_EQ(layoutNow.paneID(second), paneB);
    ASSERT_NE(layoutNow.paneID(cover), paneB);

    ASSERT_TRUE(daemon.stageControl().stageWatch() == nullptr ||
                !daemon.stageControl().stageWatch()->isRunning());
    const Rect slotB =
        StageControl::containerSlots(*layoutNow.rootPane, {0, 25, 1512, 957}).at(paneB);
    doubleTapAt(slotB.midX(), slotB.midY());
    ASSERT_EQ(centred(), paneB);
    ASSERT_TRUE(daemon.stageControl().stageWatch() &&
                daemon.stageControl().stageWatch()->isRunning());
    EXPECT_TRUE(daemon.stageControl().stageIsInOrder("MAIN", false));

    // Raised over the stage while another app stays in front: the centred window comes
    // forward again, at most once per 0.3 s; both checks restack.
    desktop.activate(app);
    auto raises = [&] { return count("AXMain"); };
    const auto before = raises();
    desktop.bringToFront(cover);
    EXPECT_EQ(daemon.stageControl().stageOrder(daemon.centerStage()->staged().at("MAIN"),
                                               daemon.publishedState()),
              CenterStage::Order::coveredBy(other));
    daemon.stageControl().checkStageOrder();
    runtime.drain();
    EXPECT_EQ(raises(), before + 1);
    desktop.bringToFront(cover);
    runtime.advance(0.2);
    daemon.stageControl().checkStageOrder();
    runtime.drain();
    EXPECT_EQ(raises(), before + 1);
    EXPECT_EQ(centred(), paneB);

    // No check while an animation plays.
    auto owned = std::make_unique<RecordingAnimator>();
    owned->running = true;
    daemon.useCenterAnimator(std::move(owned));
    desktop.bringToFront(cover);
    desktop.activate(other);
    runtime.advance(0.5);
    daemon.stageControl().checkStageOrder();
    runtime.drain();
    EXPECT_EQ(raises(), before + 1);
    EXPECT_EQ(centred(), paneB);
    daemon.useCenterAnimator(nullptr);

    // While the daemon moves focus itself, a frontmost cover gets the centred window
    // raised instead.
    daemon.beginFocusTransition(std::nullopt, std::nullopt, 2.0);
    desktop.bringToFront(cover);
    desktop.activate(other);
    daemon.stageControl().checkStageOrder();
    runtime.drain();
    EXPECT_EQ(raises(), before + 2);
    EXPECT_EQ(centred(), paneB);
    runtime.advance(2.5);

    // The user switched to the covering app: the stage goes back, and the watch stops.
    desktop.bringToFront(cover);
    desktop.activate(other);
    daemon.stageControl().checkStageOrder();
    runtime.advance(1.0);
    EXPECT_EQ(centred(), std::nullopt);
    EXPECT_FALSE(daemon.stageControl().stageWatch()->isRunning());
    EXPECT_EQ(sent.back(), "toggle -");
}

TEST_F(CenterControl, ArrivingAndFloatingAppsCoveringTheStageAreLeftAlone) {
    auto& daemon = begin(false);
    doubleTapAt(1500, 500);
    ASSERT_EQ(centred(), paneB);
    const std::size_t commands = sent.size();

    // A new app whose window the model has not taken in yet.
    const platform::Pid fresh = launch("com.example.fresh");
    const platform::WindowNumber window = open(fresh, {300, 200, 900, 600}, "New");
    desktop.bringToFront(window);
    desktop.activate(fresh);
    EXPECT_TRUE(daemon.stageControl().isArriving(fresh, daemon.publishedState()));
    daemon.stageControl().checkStageOrder();
    runtime.drain();
    EXPECT_EQ(centred(), paneB);

    // A floating app, even one with tiled windows: its windows open in the floating
    // container. Without it on the list the editor has tiled windows and is not arriving.
    OrvaneState state = daemon.publishedState();
    EXPECT_FALSE(daemon.stageControl().isArriving(app, state));
    state.setFloatingApps({{"com.example.editor", "Editor"}});
    EXPECT_TRUE(daemon.stageControl().isArriving(app, state));
    EXPECT_EQ(sent.size(), commands);
}

TEST_F(CenterControl, LandingChecksReadTheWindowListAndKeepTheirFirstTarget) {
    auto& daemon = begin(false);
    const Rect at = *desktop.frame(second);
    struct Case {
        const char* why;
        Rect target;
        bool landed;
    };
    const std::vector<Case> cases{
        {"exact", at, true},
        {"1 off in x, 2 narrower", {at.x - 1, at.y, at.width + 2, at.height}, true},
        {"6 narrower, pinned left", {at.x, at.y, at.width + 6, at.height}, false},
        {"smaller, centred across and pinned to the top",
         {at.x - 50, at.y, at.width + 100, at.height + 80},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(daemon.stageControl().window(second, c.target), c.landed) << c.why;
    EXPECT_FALSE(daemon.stageControl().window(999999, at)) << "not in the window list";

    auto check = daemon.stageControl().landingCheck(second, "MAIN");
    EXPECT_TRUE(check());
    // The model centres B and the mover takes the window there: the target stays the tile.
    doubleTapAt(1500, 500);
    ASSERT_EQ(centred(), paneB);
    EXPECT_FALSE(check());
    EXPECT_TRUE(daemon.stageControl().landingCheck(second, "MAIN")());
    EXPECT_FALSE(daemon.stageControl().landingCheck(second, "NOPE")())
        << "no target on an unknown display";
}

TEST_F(CenterControl, ALiveResizeShowsAPictureAndSendsOneCommandAtTheEnd) {
    auto& daemon = begin();
    doubleTapAt(1500, 500);
    ASSERT_EQ(centred(), paneB);
    runtime.advance(1.0);
    const CentredPane staged = daemon.centerStage()->staged().at("MAIN");

    daemon.stageControl().beginCenterResize("MAIN");
    ASSERT_EQ(animator->resizes.size(), 1u);
    EXPECT_EQ(animator->resizes[0].from, staged.containerFrame);
    EXPECT_EQ(animator->resizes[0].to, staged.containerFrame);
    daemon.stageControl().changeCenterResize("MAIN", 100,
                                             100);  // below the minimum: the minimum shows
    daemon.stageControl().changeCenterResize("MAIN", 1000, 700);
    ASSERT_EQ(animator->resizeRects.size(), 2u);
    EXPECT_EQ(animator->resizeRects[0].width, PaneLayoutEngine::minimumCenteredWidth);
    EXPECT_EQ(animator->resizeRects[1],
              PaneLayoutEngine::centeredRect({0, 25, 1512, 957}, 1000, 700));
    EXPECT_EQ(layout().centeredFrame, (Rect{189, 145, 1134, 718})) << "no change while dragging";

    daemon.stageControl().endCenterResize("MAIN", 1000.7, 700.2);
    EXPECT_FALSE(animator->live);
    EXPECT_FALSE(animator->running) << "a resize without a scene is simply over";
    EXPECT_EQ(sent.back(), "resize MAIN 1000x700");
    EXPECT_EQ(layout().centeredFrame,
              PaneLayoutEngine::centeredRect({0, 25, 1512, 957}, 1000.7, 700.2));

    // A display that is no longer staged still gets the command, and so does a build
    // without an animation engine.
    daemon.stageControl().endCenterResize("GONE", 800, 600);
    EXPECT_EQ(sent.back(), "resize GONE 800x600");
    daemon.useCenterAnimator(nullptr);
    daemon.stageControl().endCenterResize("MAIN", 900, 600);
    EXPECT_EQ(sent.back(), "resize MAIN 900x600");
}

TEST_F(CenterControl, FocusLeavingTheCentredPanePutsItBackFirst) {
    std::optional<uint32_t> focused;
    hooks.focusedWindowID = [&](platform::Pid) { return focused; };
    auto& daemon = begin();
    doubleTapAt(1500, 500);
    ASSERT_EQ(centred(), paneB);
    desktop.activate(app);
    focused = first;

    // While an animation plays only the focus is told.
    animator->running = true;
    daemon.desktop().adoptFocus(app, false);
    runtime.advance(1.0);
    EXPECT_EQ(layout().activePaneID, paneA);
    EXPECT_EQ(sent.size(), 1u);

    animator->running = false;
    focused = second;
    daemon.desktop().adoptFocus(app, false);
    runtime.advance(1.0);
    doubleTapAt(1500, 500);
    ASSERT_EQ(centred(), paneB);
    std::optional<std::string> activeWhenPutBack;
    daemon.stageControl().onCentreCommand([&](const OrvaneCommand& c) {
        sent.push_back(describe(c));
        activeWhenPutBack = layout().activePaneID;
    });
    focused = first;
    daemon.desktop().adoptFocus(app, false);
    runtime.advance(1.0);
    EXPECT_EQ(sent.back(), "toggle -");
    EXPECT_EQ(activeWhenPutBack, paneB) << "the stage goes back before the focus is told";
    EXPECT_EQ(centred(), std::nullopt);
    EXPECT_EQ(layout().activePaneID, paneA);
}

TEST_F(CenterControl, AClickOnTheDimOutsideTheContainerPutsTheStageBack) {
    begin(false);
    doubleTapAt(1500, 500);
    ASSERT_EQ(centred(), paneB);
    runtime.advance(1.0);
    input.click({20, 982 - 500.0});
    runtime.advance(1.0);
    EXPECT_EQ(centred(), std::nullopt);
    EXPECT_EQ(sent.back(), "toggle -");
}

TEST_F(CenterControl, AFourFingerDoubleTapOnATrackpadTogglesTheStage) {
    platform::FakeTrackpads pads{runtime.mainQueue()};
    const platform::TouchDevice pad = pads.addDevice();
    platform.touchDevices = &pads;
    platform.eventTaps = &host.eventTaps();
    auto& daemon = begin(false);
    ASSERT_TRUE(daemon.multitouch());
    ASSERT_TRUE(daemon.inputGuard());
    EXPECT_TRUE(pads.isStarted(pad));
    pointAt(1400, 500);
    auto tap = [&](double t) {
        pads.sendTouches(pad, FrameScript().land(4, {0.5f, 0.5f}, 0.05f, t).touches(), t);
        pads.sendFrame(pad, {}, t + 0.1);
    };
    tap(10);
    runtime.advance(0.1);
    tap(10.2);
    runtime.advance(1.0);
    EXPECT_EQ(centred(), paneB);
    EXPECT_THAT(sent, ::testing::ElementsAre("toggle " + paneB));
    // The other events find no receiver yet and change nothing.
    pads.sendTouches(pad, FrameScript().land(4, {0.5f, 0.5f}, 0.05f, 20).touches(), 20);
    pads.sendTouches(pad, FrameScript().land(4, {0.6f, 0.5f}, 0.05f, 20.01).touches(), 20.01);
    pads.sendFrame(pad, {}, 20.02);
    runtime.advance(1.0);
    EXPECT_EQ(sent.size(), 1u);
    // The monitor goes with the controller, before the trackpads do.
    controller->shutdown();
    controller.reset();
}

}  // namespace
}  // namespace orvane::testing
