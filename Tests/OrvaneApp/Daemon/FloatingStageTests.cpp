// The stage operations over the floating container through the controller on the simulated
// desktop, on virtual time, with a recording animator: animated transitions, showing and
// putting away the container, the animated commands, centring and opening centred, floating
// apps, tab switches in the container and window arrivals.

#include <gmock/gmock.h>

#include "Animation/CenterAnimator.h"
#include "Daemon/Desktop/DesktopFollower.h"
#include "Daemon/StageControl/StageControl.h"
#include "Floating/StagePlanner.h"
#include "Geometry/PaneLayoutEngine.h"
#include "LiveDesktopFixture.h"
#include "RecordingAnimator.h"
#include "Reducer/StateReducer.h"
#include "Sim/EventInjector.h"
#include "Sim/SimWindowHost.h"
#include "Windows/WindowEventObserver.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using Ids = std::set<uint32_t>;

// Turns a command into a short string that tests can list with ElementsAre. Sizes become whole per
// cent, rounded since 0.29 * 100 is just under 29 in floating point; a missing pane gives "-" and
// a missing size 0, so uncentring with a size of 0.75 reads "toggle - 75".
std::string describe(const OrvaneCommand& command) {
    if (auto* c = std::get_if<commands::ToggleCenterPane>(&command))
        return "toggle " + c->paneID.value_or("-") + " " +
               std::to_string(std::lround(c->size.value_or(0) * 100));
    if (auto* c = std::get_if<commands::SetFloatingPutAway>(&command))
        return c->putAway ? "putAway" : "show";
    if (auto* c = std::get_if<commands::FocusWindow>(&command))
        return "focus " + std::to_string(c->windowID);
    // Pane IDs are cut to nine characters here, and container() and the expected strings cut
    // theirs the same way; the lengths have to match.
    if (auto* c = std::get_if<commands::SelectTab>(&command))
        return "select " + c->paneID.substr(0, 9) + " " + std::to_string(c->index);
    if (auto* c = std::get_if<commands::MoveFloatingContainer>(&command))
        return "moveContainer " + c->displayUUID;
    if (auto* c = std::get_if<commands::SetAppFloating>(&command))
        return std::string(c->floating ? "float " : "unfloat ") + c->appName;
    if (auto* c = std::get_if<commands::MoveWindow>(&command))
        return "moveWindow " + std::to_string(c->windowID) + " " + c->workspaceTarget;
    if (auto* c = std::get_if<commands::ExpectCentring>(&command)) return "expect " + c->bundleID;
    if (auto* c = std::get_if<commands::CancelExpectedCentring>(&command))
        return "cancel " + c->bundleID;
    // Commands without a case here still leave a mark in the list, so a stray one cannot pass
    // unseen.
    return "other";
}

/// MAIN (0…1512) tiles the editor's two windows in panes A and B; SIDE (1512…3024) is tiled
/// and empty. The notes app floats: its two windows are the container's tabs on MAIN, the
/// second one selected and shown.
struct FloatingStage : LiveDesktopFixture {
    // The controller sits in the base and would outlive this struct's members. It is shut down
    // here, while the host, to which the platform pointers lead, still exists.
    ~FloatingStage() override {
        if (controller) controller->shutdown();
        controller.reset();
    }
    FloatingStage() {
        // The fixture's own display is replaced, so MAIN gets the size of 1512 × 982 that the
        // pointer coordinates and the edge at x = 1512 count on.
        desktop.removeDisplay(mainDisplay);
        mainDisplay =
            desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1512, 982}, "Main", "MAIN"});
        desktop.addDisplay(platform::SimDisplaySpec{{1512, 0, 1512, 982}, "Side", "SIDE"});
        editor = launch("com.example.editor");
        first = open(editor, {100, 100, 600, 400}, "First");
        second = open(editor, {200, 150, 600, 400}, "Second");
        desktop.installBundle("/Applications", "Notes", "com.example.notes");
        notes = launch("com.example.notes");
        note1 = open(notes, {300, 300, 500, 300}, "Note 1");
        note2 = open(notes, {320, 320, 500, 300}, "Note 2");
        platform.windows = &host;
        platform.monitors = &host;
        platform.pointer = &host;
        platform.cursors = &host;
        overlays =
            std::make_shared<OverlayServices>(host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                                              [this] { return host.mainHeight(); });
    }

    // Brings the desktop to the state most tests here share, in a fixed order: start, split off
    // pane B, float the notes app, settle, then attach the recorder. Attached earlier, the
    // recorder could see the set-up's own commands, and the lists would not begin empty.
    OrvaneDaemonController& begin(bool headless = false) {
        auto& daemon = start(headless);
        auto layouts = daemon.publishedState().activeLayouts();
        // The start leaves the first window in a pane that is named here as the target; the split
        // puts the second window to its right, which makes panes A and B.
        const std::string only = *layouts.at("MAIN").paneID(first);
        EXPECT_TRUE(daemon
                        .handle(IPCRequest{
                            "split", commands::SplitPaneWithWindow{second, only, SplitEdge::right}})
                        .ok);
        // Applied in the model at once, without the animated road through the main queue that
        // SetFloatingPutAway takes when it comes in by handle().
        EXPECT_TRUE(daemon
                        .handleInModel(IPCRequest{
                            "float", commands::SetAppFloating{"com.example.notes", "Notes", true}})
                        .ok);
        runtime.advance(1.0);
        auto owned = std::make_unique<RecordingAnimator>();
        // The daemon owns the recorder after the move; this raw pointer is good for as long as the
        // controller lives and keeps that animator.
        animator = owned.get();
        daemon.useCenterAnimator(std::move(owned));
        daemon.stageControl().onCentreCommand(
            [this](const OrvaneCommand& c) { sent.push_back(describe(c)); });
        // On MAIN, between 0 and 1512. Showing and presenting depend on the pointer's display, so
        // the tests start from a known one.
        pointAt(700, 500);
        const DisplayLayout main = layout();
        paneA = main.paneID(first).value_or("?");
        paneB = main.paneID(second).value_or("?");
        EXPECT_TRUE(main.floatingPane);
        floatingID = main.floatingPane ? main.floatingPane->asLeaf().id : "?";
        EXPECT_TRUE(main.showsFloatingPane());
        return daemon;
    }

    // Callers give y from the top, the event wants it from the bottom: y = 10 becomes 972 on the
    // main display, which is 982 high.
    void pointAt(double x, double y) {
        platform::InputEvent move;
        move.type = platform::InputEvent::Type::mouseMoved;
        move.location = {x, 982 - y};
        input.inject(move);
    }
    OrvaneState state() { return controller->publishedState(); }
    DisplayLayout layout(const std::string& uuid = "MAIN") {
        return state().shownLayout(uuid).value_or(DisplayLayout{});
    }
    // Goes through the model, so the recorder gets no run, and clears sent, so a test's next
    // expectation lists what follows. A failed ASSERT leaves this helper but not the test.
    void putAway() {
        ASSERT_TRUE(
            controller->handleInModel(IPCRequest{"a", commands::SetFloatingPutAway{true}}).ok);
        runtime.advance(1.0);
        sent.clear();
    }
    void centreB() {
        ASSERT_TRUE(
            controller
                ->handleInModel(IPCRequest{"c", commands::ToggleCenterPane{"MAIN", paneB, 0.75}})
                .ok);
        runtime.advance(1.0);
        sent.clear();
    }
    std::string container() { return floatingID.substr(0, 9); }

    // Built before input, which takes a reference to it; desktop and runtime come from the base
    // and exist already.
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    platform::Pid editor = 0, notes = 0;
    platform::WindowNumber first = 0, second = 0, note1 = 0, note2 = 0;
    RecordingAnimator* animator = nullptr;
    // The commands of the stage control in the order it issued them, as describe() words them.
    // Helpers clear it, so it holds what came since the last clearing.
    std::vector<std::string> sent;
    std::string paneA, paneB, floatingID;
};

// Animated stage transitions.

TEST_F(FloatingStage, TransitionsApplyOnceThenTheirContinuationWhetherOrNotTheyFly) {
    auto& daemon = begin();
    putAway();
    // Commands and continuations go into one list, since the rule under test is their order: the
    // command is applied first, then its continuation runs.
    std::vector<std::string> order;
    daemon.stageControl().onCentreCommand(
        [&](const OrvaneCommand& c) { order.push_back(describe(c)); });
    auto then = [&] { order.push_back("then"); };

    // Flown: the picture grows from 92 % of the container's new place.
    daemon.stageControl().animateTransition(commands::SetFloatingPutAway{false}, note2, then);
    ASSERT_EQ(animator->runs.size(), 1u);
    const auto& move = animator->runs[0].move;
    // Read after the transition was applied, as the recorder applies at once unless holdApply is
    // set; before that the container was put away.
    const Rect target = StageControl::container(note2, state())->rect;
    EXPECT_EQ(move.to, target);
    EXPECT_EQ(move.from, StagePlanner::shrunk(target));
    // The pair follows the direction: {false, true} when the container is shown, {true, false}
    // when uncenter() puts it away, {true, true} when it is up before and after, as in a tab
    // switch.
    EXPECT_EQ(move.backdrop, (CenterAnimator::Backdrop{false, true}));
    EXPECT_TRUE(move.centring);
    EXPECT_TRUE(move.containerWindowIDs.empty());
    EXPECT_TRUE(layout().showsFloatingPane()) << "applied through the model-locked path";
    EXPECT_THAT(order, ElementsAre("show", "then"));

    // Putting it away: the picture shrinks and lands at once.
    daemon.stageControl().animateTransition(commands::SetFloatingPutAway{true}, note2, then);
    ASSERT_EQ(animator->runs.size(), 2u);
    EXPECT_EQ(animator->runs[1].move.to, StagePlanner::shrunk(animator->runs[1].move.from));
    EXPECT_TRUE(animator->runs[1].move.hasLanded());
    EXPECT_TRUE(layout().isFloatingPutAway());

    // A flight running, a refused command, and a window shown nowhere: applied at once.
    order.clear();
    // Set by hand to stand for a flight under way, and taken back before the next call, so the two
    // cases after it go without a flight for their own reasons.
    animator->running = true;
    daemon.stageControl().animateTransition(commands::SetFloatingPutAway{false}, note2, then);
    animator->running = false;
    daemon.stageControl().animateTransition(commands::MoveWindow{first, "no-such-workspace"}, first,
                                            then);
    daemon.stageControl().animateTransition(commands::RetileActiveDisplay{}, 999999, then);
    // Still two: none of the three calls flew, yet each sent its command and ran its continuation,
    // the refused one included. A caller can go on from the continuation whether or not the
    // command took effect.
    EXPECT_EQ(animator->runs.size(), 2u);
    EXPECT_THAT(order, ElementsAre("show", "then",
                                   "moveWindow " + std::to_string(first) + " no-such-workspace",
                                   "then", "other", "then"));
}

TEST_F(FloatingStage, AReleasedControllerAppliesNothing) {
    auto& daemon = begin();
    // Holds the apply back, so the controller can go away between the start of the flight and its
    // landing.
    animator->holdApply = true;
    int continued = 0;
    daemon.stageControl().animateTransition(commands::ToggleCenterPane{"MAIN", paneA, 0.75}, first,
                                            [&] { ++continued; });
    ASSERT_EQ(animator->runs.size(), 1u);
    // Copied out because the recorder, and the run in it, belongs to the controller that is about
    // to go.
    auto apply = animator->runs[0].apply;
    controller->shutdown();
    controller.reset();
    // The late call must notice that its controller is gone: it sends no command and does not run
    // the continuation, which might touch what went with it.
    apply();
    EXPECT_EQ(continued, 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(FloatingStage, HeadlessTransitionsApplyAtOnce) {
    // start() is used in place of begin(), so the recorder is attached here. It has to stay empty
    // although an animator is present: being headless is what rules out the flight.
    auto& daemon = start(true);
    auto owned = std::make_unique<RecordingAnimator>();
    animator = owned.get();
    daemon.useCenterAnimator(std::move(owned));
    const std::string pane = *state().activeLayouts().at("MAIN").paneID(first);
    int continued = 0;
    daemon.stageControl().animateTransition(commands::ToggleCenterPane{"MAIN", pane, 0.75}, first,
                                            [&] { ++continued; });
    EXPECT_TRUE(animator->runs.empty());
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(layout().centeredPaneID, pane);
}

TEST_F(FloatingStage, UncentringAStagedContainerPutsItAwayInTheModel) {
    auto& daemon = begin();
    int continued = 0;
    // The container is what stands on MAIN's stage, so uncentring it means putting it away, with a
    // flight and with the continuation run once.
    daemon.stageControl().uncenter("MAIN", [&] { ++continued; });
    EXPECT_TRUE(layout().isFloatingPutAway());
    EXPECT_EQ(continued, 1);
    ASSERT_EQ(animator->runs.size(), 1u);
    EXPECT_EQ(animator->runs[0].move.backdrop, (CenterAnimator::Backdrop{true, false}));
    // Over the socket the command takes the animated road on the main queue; it is not
    // posted again and again.
    ASSERT_TRUE(daemon.handle(IPCRequest{"s", commands::SetFloatingPutAway{false}}).ok);
    EXPECT_TRUE(layout().isFloatingPutAway()) << "answered before the main queue turns";
    runtime.advance(1.0);
    EXPECT_TRUE(layout().showsFloatingPane());
    EXPECT_EQ(animator->runs.size(), 2u);
    // Five more seconds catch a command that posts itself anew on each turn; each round would add
    // a run.
    runtime.advance(5.0);
    EXPECT_EQ(animator->runs.size(), 2u);
}

// Showing, putting away and presenting the container.

TEST_F(FloatingStage, ShowingTheContainer) {
    auto& daemon = begin();
    // Shown on the pointer's display with the window selected: only the focus.
    daemon.stageControl().showFloating(note2);
    EXPECT_THAT(sent, ElementsAre("focus " + std::to_string(note2)));
    sent.clear();
    daemon.stageControl().showFloating(std::nullopt);
    EXPECT_THAT(sent, ElementsAre("focus " + std::to_string(note2)));
    sent.clear();
    EXPECT_TRUE(animator->runs.empty());

    // Put away with the pointer on the other tiled display: moved there, selected, flown
    // and focused.
    putAway();
    pointAt(2000, 500);
    daemon.stageControl().showFloating(note1);
    // The move comes first, so the later flight ends on SIDE; the tab is chosen while the
    // container is still hidden; the focus waits until it shows. Tab 0 is note1.
    EXPECT_THAT(sent, ElementsAre("moveContainer SIDE", "select " + container() + " 0", "show",
                                  "focus " + std::to_string(note1)));
    ASSERT_EQ(animator->runs.size(), 1u);
    EXPECT_EQ(animator->runs[0].move.display.uuid, "SIDE");
    EXPECT_TRUE(layout("SIDE").showsFloatingPane());
    EXPECT_EQ(layout("SIDE").floatingPane->shownWindowID(), note1);

    // The focus adoption of a hidden container's window shows it.
    putAway();
    // note2 is reported as focused while note1 is the selected tab, so adopting the focus has to
    // change the tab as well as show the container.
    std::optional<uint32_t> focused = note2;
    hooks.focusedWindowID = [&](platform::Pid) { return focused; };
    reconnect();
    desktop.activate(notes);
    daemon.desktop().adoptFocus(notes, false);
    runtime.advance(1.0);
    EXPECT_TRUE(layout("SIDE").showsFloatingPane());
    EXPECT_EQ(layout("SIDE").floatingPane->shownWindowID(), note2);
}

TEST_F(FloatingStage, PuttingAwayAndPresentingChangeOnlyWhatTheyMust) {
    auto& daemon = begin();
    putAway();
    daemon.stageControl().putAwayFloating();
    EXPECT_TRUE(sent.empty()) << "nothing on a stage";

    // Presenting with the pointer on the container's display, or on a floating-mode one.
    ASSERT_TRUE(daemon.handleInModel(IPCRequest{"s", commands::SetFloatingPutAway{false}}).ok);
    sent.clear();
    daemon.stageControl().presentFloating("MAIN");
    ASSERT_TRUE(
        daemon.handle(IPCRequest{"f", commands::SetDisplayMode{"SIDE", DisplayMode::floating}}).ok);
    // x = 2000 lies on SIDE, which is now in floating mode, so the container stays on MAIN. Once
    // SIDE is tiled again the same call moves it.
    pointAt(2000, 500);
    daemon.stageControl().presentFloating("MAIN");
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(
        daemon.handle(IPCRequest{"t", commands::SetDisplayMode{"SIDE", DisplayMode::tiled}}).ok);
    daemon.stageControl().presentFloating("MAIN");
    EXPECT_THAT(sent, ElementsAre("moveContainer SIDE"));

    // A centred pane gives way to the container, its window flying back.
    pointAt(700, 500);
    ASSERT_TRUE(daemon.handleInModel(IPCRequest{"m", commands::MoveFloatingContainer{"MAIN"}}).ok);
    centreB();
    daemon.stageControl().presentFloating("MAIN");
    EXPECT_THAT(sent, ElementsAre("show"));
    EXPECT_EQ(layout().centeredPaneID, std::nullopt);
    ASSERT_FALSE(animator->runs.empty());
    EXPECT_TRUE(animator->runs.back().move.containerWindowIDs.contains(second));
}

TEST_F(FloatingStage, ThePointerOnAnEdgeBelongsToTheDisplayOnItsRight) {
    auto& daemon = begin();
    // Display ranges take in their left edge and leave out the right one: MAIN is 0 ≤ x < 1512 and
    // SIDE 1512 ≤ x < 3024, so 1512 has one owner and 3024 has none.
    const OrvaneState now = state();
    pointAt(0, 10);
    EXPECT_EQ(daemon.stageControl().displayUnderPointer(now), "MAIN");
    pointAt(1512, 10);
    EXPECT_EQ(daemon.stageControl().displayUnderPointer(now), "SIDE");
    pointAt(3024, 10);
    EXPECT_EQ(daemon.stageControl().displayUnderPointer(now), std::nullopt);
    EXPECT_EQ(daemon.stageControl().actingWindowID("com.example.notes"), note2)
        << "note1 is a hidden tab";
    EXPECT_EQ(daemon.stageControl().actingWindowID("com.example.editor"), first);
    EXPECT_EQ(daemon.stageControl().actingWindowID("com.example.none"), std::nullopt);
}

// The animated floating commands.

TEST_F(FloatingStage, RunAnimatedTakesOverTheTwoFloatingCommandsOnly) {
    auto& daemon = begin();
    // False means not taken over: nothing was sent, and the caller still has to send the command
    // itself.
    EXPECT_FALSE(daemon.stageControl().runAnimated(commands::SelectTab{paneA, 0}));
    EXPECT_TRUE(sent.empty());

    // An app with no shown window: sent plainly.
    EXPECT_TRUE(daemon.stageControl().runAnimated(
        commands::SetAppFloating{"com.example.none", "None", true}));
    EXPECT_THAT(sent, ElementsAre("float None"));
    EXPECT_TRUE(animator->runs.empty());
    // One shown window: it flies into the container.
    sent.clear();
    EXPECT_TRUE(daemon.stageControl().runAnimated(
        commands::SetAppFloating{"com.example.editor", "Editor", true}));
    EXPECT_THAT(sent, ElementsAre("float Editor"));
    ASSERT_EQ(animator->runs.size(), 1u);
    EXPECT_TRUE(animator->runs[0].move.containerWindowIDs.contains(first));

    sent.clear();
    putAway();
    // True with nothing sent: the command is taken over even when the container is already put
    // away, so the caller has nothing left to do.
    EXPECT_TRUE(daemon.stageControl().runAnimated(commands::SetFloatingPutAway{true}));
    EXPECT_TRUE(sent.empty());
    pointAt(2000, 500);
    EXPECT_TRUE(daemon.stageControl().runAnimated(commands::SetFloatingPutAway{false}));
    // The container now holds the editor's windows too, so the choice of tab is left open here: a
    // select may come between the move and the show. The two ends of the list are what is fixed.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), "moveContainer SIDE");
    EXPECT_EQ(sent[sent.size() - 2], "show");
    EXPECT_EQ(sent.back().substr(0, 6), "focus ");
    EXPECT_TRUE(layout("SIDE").showsFloatingPane());
    EXPECT_EQ(animator->runs.size(), 2u);
}

// Centring and opening centred.

TEST_F(FloatingStage, CentringSelectsTheTabAndCentresAtThePreferredSize) {
    auto& daemon = begin();
    struct Case {
        std::optional<double> preference;
        const char* size;
    };
    // A stored 0 gives the default of 75, 0.3 is raised to 50 and 0.99 lowered to 95, while 0.8
    // lies between the limits and is used as it is.
    for (const Case& c : std::vector<Case>{{0, "75"}, {0.3, "50"}, {0.99, "95"}, {0.8, "80"}}) {
        desktop.set(
            platform::Preferences::ownDomain, "centerStageSize",
            c.preference ? std::optional<platform::PlistValue>(*c.preference) : std::nullopt);
        daemon.stageControl().centre(first);
        EXPECT_THAT(
            sent, ElementsAre("select " + paneA.substr(0, 9) + " 0",
                              "toggle " + paneA + " " + c.size, "focus " + std::to_string(first)));
        EXPECT_EQ(layout().centeredPaneID, paneA);
        sent.clear();
        // Already centred: only the tab.
        daemon.stageControl().centre(first);
        EXPECT_THAT(sent, ElementsAre("select " + paneA.substr(0, 9) + " 0"));
        // Uncentres in the model, so that the next size meets the same start and the pane is not
        // taken for one already centred.
        ASSERT_TRUE(daemon
                        .handleInModel(
                            IPCRequest{"b", commands::ToggleCenterPane{"MAIN", std::nullopt, 0.75}})
                        .ok);
        sent.clear();
    }
    // A window of the container, also put away, shows the container.
    putAway();
    daemon.stageControl().centre(note1);
    EXPECT_TRUE(layout().showsFloatingPane());
    EXPECT_EQ(layout().floatingPane->shownWindowID(), note1);
    // Another workspace's window: nothing.
    sent.clear();
    ASSERT_TRUE(daemon.handle(IPCRequest{"m", commands::MoveWindow{second, "2"}}).ok);
    sent.clear();
    daemon.stageControl().centre(second);
    EXPECT_TRUE(sent.empty());
}

TEST_F(FloatingStage, OpeningCentredPicksAWindowOrLaunchesAndExpects) {
    auto& daemon = begin();
    // The spaces come back in the error as typed, two on each side besides the one that follows
    // "called"; the request's ID is echoed also in a failure.
    auto response = daemon.handle(IPCRequest{"r1", commands::OpenCentred{"  Nope  "}});
    EXPECT_EQ(response.id, "r1");
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.error, "No app called   Nope  ");
    EXPECT_EQ(response.message, std::nullopt);

    // Of two visible documents the lower number; a hidden workspace's window is moved in.
    desktop.installBundle("/Applications", "Editor", "com.example.editor");
    response = daemon.handle(IPCRequest{"r2", commands::OpenCentred{"Editor"}});
    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.message, "Editor");
    EXPECT_EQ(response.error, std::nullopt);
    runtime.advance(1.0);
    EXPECT_EQ(sent.front(), "select " + paneA.substr(0, 9) + " 0");
    EXPECT_EQ(layout().centeredPaneID, paneA);
    ASSERT_TRUE(
        daemon
            .handleInModel(IPCRequest{"b", commands::ToggleCenterPane{"MAIN", std::nullopt, 0.75}})
            .ok);
    ASSERT_TRUE(daemon.handle(IPCRequest{"m1", commands::MoveWindow{first, "2"}}).ok);
    ASSERT_TRUE(daemon.handle(IPCRequest{"m2", commands::MoveWindow{second, "2"}}).ok);
    sent.clear();
    daemon.handle(IPCRequest{"r3", commands::OpenCentred{"Editor"}});
    EXPECT_THAT(sent, ElementsAre("moveWindow " + std::to_string(first) + " 1"));
    // handle() has moved the window in by now; the centring follows on a later turn, which this
    // advance runs.
    runtime.advance(1.0);
    EXPECT_EQ(state().window(first)->workspaceID, "1");
    EXPECT_EQ(layout().centeredPaneID, layout().paneID(first));

    // Only a minimised document: an expectation and a launch, cancelled 20 s later; a
    // second request keeps its own 20 s.
    desktop.setMinimized(note1, true);
    desktop.setMinimized(note2, true);
    // Tells the daemon to look at the application's windows again, so it knows both as minimised
    // before the request; a visible one would be centred and nothing launched.
    daemon.desktop().handleWindowEvent(WindowEventObserver::WindowSetMayHaveChanged{notes, false});
    runtime.advance(1.0);
    sent.clear();
    const auto launches = desktop.openRequests().size();
    response = daemon.handle(IPCRequest{"r4", commands::OpenCentred{"Notes"}});
    EXPECT_EQ(response.message, "Notes");
    EXPECT_THAT(sent, ElementsAre("expect com.example.notes"));
    ASSERT_EQ(desktop.openRequests().size(), launches + 1);
    EXPECT_EQ(desktop.openRequests().back().applicationPath, "/Applications/Notes.app");
    EXPECT_TRUE(desktop.openRequests().back().configuration.activates);
    ASSERT_EQ(state().expectedCentrings().size(), 1u);
    // Timed from the first request: it is made at 0 and its cancellation is due at 20, the second
    // is made at 10 and due at 30. At 20.5 the second must still stand, at 30.5 it is gone. A
    // cancellation matched by app alone would remove the wrong one at 20.
    runtime.advance(10.0);
    daemon.handle(IPCRequest{"r5", commands::OpenCentred{"Notes"}});
    runtime.advance(10.5);
    EXPECT_EQ(state().expectedCentrings().size(), 1u) << "the first cancellation leaves the second";
    runtime.advance(10.0);
    EXPECT_TRUE(state().expectedCentrings().empty());
    EXPECT_EQ(sent.back(), "cancel com.example.notes");
}

TEST_F(FloatingStage, AHeadlessDaemonRecordsAndCancelsButNeverLaunches) {
    auto& daemon = start(true);
    desktop.setMinimized(note1, true);
    desktop.setMinimized(note2, true);
    // Refreshed directly, so the minimised notes windows are known and the request falls through
    // to the case that would launch.
    daemon.desktop().refreshLiveSnapshot();
    const auto launches = desktop.openRequests().size();
    EXPECT_TRUE(daemon.handle(IPCRequest{"r", commands::OpenCentred{"Notes"}}).ok);
    EXPECT_EQ(desktop.openRequests().size(), launches);
    EXPECT_EQ(daemon.publishedState().expectedCentrings().size(), 1u);
    runtime.advance(21.0);
    EXPECT_TRUE(daemon.publishedState().expectedCentrings().empty());
}

TEST_F(FloatingStage, FloatingAnAppByNameAnswersTheStoredNameAndAnimatesItsShownWindow) {
    auto& daemon = begin();
    auto response = daemon.handle(IPCRequest{"f1", commands::FloatApp{"NOTES", false}});
    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.message, "Notes");
    EXPECT_TRUE(sent.empty()) << "applied on the next main-queue turn";
    runtime.advance(1.0);
    EXPECT_THAT(sent, ElementsAre("unfloat Notes"));
    EXPECT_TRUE(state().floatingApps().empty());
    ASSERT_EQ(animator->runs.size(), 1u) << "its shown window flies back to the tiles";

    response = daemon.handle(IPCRequest{"f2", commands::FloatApp{"Nowhere", true}});
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.error, "No app called Nowhere");
    // Found by the opener, not running: sent without a flight.
    desktop.installBundle("/Applications", "Paint", "com.example.paint");
    sent.clear();
    response = daemon.handle(IPCRequest{"f3", commands::FloatApp{"Paint", true}});
    EXPECT_EQ(response.message, "Paint");
    runtime.advance(1.0);
    EXPECT_THAT(sent, ElementsAre("float Paint"));
    EXPECT_EQ(animator->runs.size(), 1u);
}

// Animated tab selection.

TEST_F(FloatingStage, TabSwitchesFlyOnlyWhenTheShownContainerChangesSize) {
    auto& daemon = begin();
    // Note 1 is learned to be at most 500 × 300: its container is smaller than Note 2's.
    ASSERT_TRUE(
        daemon
            .handleInModel(IPCRequest{
                "o", commands::ObserveWindowSize{note1, {0, 0, 1400, 900}, {0, 0, 500, 300}}})
            .ok);
    runtime.advance(1.0);
    // An observed size of 500 × 300 against the 1400 × 900 asked for is recorded as note1's fit;
    // without it the two tabs would share one rectangle and a switch between them would not fly.
    ASSERT_TRUE(layout().floatingFits && layout().floatingFits->count(note1));
    sent.clear();
    // A tiled pane's tab, and the container's selected tab again: plain, no flight.
    daemon.stageControl().selectTab(paneA, 0);
    daemon.stageControl().selectTab(floatingID, 1);
    EXPECT_THAT(sent,
                ElementsAre("select " + paneA.substr(0, 9) + " 0", "select " + container() + " 1"));
    EXPECT_TRUE(animator->runs.empty());

    // Another size: a flight between the two container rectangles, applied in the model.
    sent.clear();
    const Rect visible = state().displays.front().visibleFrame;
    // Taken before the switch, as floatingRect depends on the selected tab; the end is computed
    // after it from the new layout.
    const Rect from = PaneLayoutEngine::floatingRect(visible, layout());
    daemon.stageControl().selectTab(floatingID, 0);
    ASSERT_EQ(animator->runs.size(), 1u);
    const auto& move = animator->runs[0].move;
    EXPECT_EQ(move.from, from);
    EXPECT_EQ(move.to, PaneLayoutEngine::floatingRect(visible, layout()));
    EXPECT_NE(move.to, move.from);
    EXPECT_EQ(move.backdrop, (CenterAnimator::Backdrop{true, true}));
    EXPECT_TRUE(move.centring);
    EXPECT_TRUE(move.containerWindowIDs.contains(note2));
    EXPECT_EQ(layout().floatingPane->shownWindowID(), note1);
    EXPECT_THAT(sent, ElementsAre("select " + container() + " 0"));

    // A second click while a flight runs, a centred pane and a put-away container: plain.
    animator->running = true;
    daemon.stageControl().selectTab(floatingID, 1);
    animator->running = false;
    centreB();
    daemon.stageControl().selectTab(floatingID, 0);
    putAway();
    daemon.stageControl().selectTab(floatingID, 1);
    // Still the one flight from before: the select goes out plainly while another flight runs,
    // while B holds the stage and while the container is hidden.
    EXPECT_EQ(animator->runs.size(), 1u);
}

// Window arrival.

TEST_F(FloatingStage, ANewFloatingWindowFliesIntoTheContainerWithTheSyncsEffects) {
    auto& daemon = begin();
    // Two windows arrive in one sync; one flight is played, and the higher number, Note 4, is the
    // one it carries.
    open(notes, {400, 400, 500, 300}, "Note 3");
    const platform::WindowNumber note4 = open(notes, {420, 420, 500, 300}, "Note 4");
    animator->holdApply = true;
    const double since = now();
    daemon.desktop().handleWindowEvent(WindowEventObserver::WindowSetMayHaveChanged{notes, false});
    runtime.advance(0.3);
    ASSERT_EQ(animator->runs.size(), 1u) << "the higher of the two flies";
    const auto& move = animator->runs[0].move;
    EXPECT_EQ(move.from, (Rect{420, 420, 500, 300}));
    // The model holds the new tab before the apply; what waits for the flight is the effects on
    // the desktop, such as the placement of the real window.
    EXPECT_EQ(move.to, StageControl::container(note4, state())->rect);
    EXPECT_EQ(move.containerWindowIDs, Ids{note4});
    EXPECT_EQ(move.backdrop, (CenterAnimator::Backdrop{true, true}));
    EXPECT_EQ(move.display.uuid, "MAIN");
    EXPECT_TRUE(mover->placementsOf(note4, since).empty()) << "the effects wait for the apply";
    // Landing by hand releases the held effects; a short turn later the window is placed.
    animator->runs[0].apply();
    runtime.advance(0.05);
    EXPECT_FALSE(mover->placementsOf(note4, since).empty());
}

TEST_F(FloatingStage, AnArrivalFollowsThePointerToAnotherTiledDisplay) {
    auto& daemon = begin();
    pointAt(2000, 500);
    const platform::WindowNumber note3 = open(notes, {2000, 400, 500, 300}, "Note 3");
    daemon.desktop().handleWindowEvent(WindowEventObserver::WindowSetMayHaveChanged{notes, false});
    runtime.advance(1.0);
    ASSERT_EQ(animator->runs.size(), 1u);
    const auto& move = animator->runs[0].move;
    EXPECT_EQ(move.display.uuid, "SIDE");
    EXPECT_EQ(move.to, StageControl::container(note3, state())->rect);
    EXPECT_TRUE(layout("SIDE").showsFloatingPane());
    EXPECT_EQ(sent.back(), "moveContainer SIDE");
}

TEST_F(FloatingStage, AHeadlessSyncNeverPlaysAnArrival) {
    auto& daemon = start(true);
    ASSERT_TRUE(daemon
                    .handleInModel(IPCRequest{
                        "float", commands::SetAppFloating{"com.example.notes", "Notes", true}})
                    .ok);
    const platform::WindowNumber note3 = open(notes, {400, 400, 500, 300}, "Note 3");
    daemon.desktop().refreshLiveSnapshot();
    const OrvaneState now = daemon.publishedState();
    // The window did arrive in the container, so the refusal below is not for want of an arrival.
    EXPECT_TRUE(StateReducer::floatingContainerWindowIDs(now, true).contains(note3));
    // With an empty earlier state the container's windows have no counterpart from before, the
    // plainest case of an arrival, and it is still refused.
    EXPECT_FALSE(daemon.stageControl().playsArrival(OrvaneState{}, now, {}, {}));
}

}  // namespace
}  // namespace orvane::testing
