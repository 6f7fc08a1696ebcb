// The interface start-up through the controller on the simulated desktop, on virtual time:
// the order of its steps, the resumed start, the tab bars' re-placement after a screen
// change, the workspace check of the shortcuts, the Overview drop, the placeholder restore,
// the native tiling guard and the first retile under the start-up cover.

#include <gmock/gmock.h>

#include "Daemon/Interface/InterfaceStartup.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OverviewSurface.h"
#include "LiveDesktopFixture.h"
#include "Reconcile/LayoutReconciler.h"
#include "Reducer/AwayPlaceholder.h"
#include "Settings/Store/SystemGestureSettings.h"
#include "Sim/SimGestureDomains.h"
#include "Sim/SimWindowHost.h"
#include "TabBars/TabBarOverlayManager.h"
#include "Windows/NativeTilingGuard.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Records every reload it is asked for.
class RecordingOverview final : public OverviewSurface {
  public:
    // The pair holds its own copy of the state, so a later comparison with `lockedState()` shows
    // what the model held when `reload` was called, not what it became afterwards.
    std::vector<std::pair<OrvaneState, bool>> reloads;
    void reload(const OrvaneState& state, bool afterSwitch) override {
        reloads.emplace_back(state, afterSwitch);
    }
};

/// One display with two windows of one application, and the interface drawn on the sim's
/// window host.
struct InterfaceStartup : LiveDesktopFixture {
    // Members are initialised in declaration order after the base fixture: `open` needs the pid
    // from `launch`, and `host` needs the base's `desktop` and `runtime`. Both windows therefore
    // exist before a test body can boot a daemon, and its first snapshot can find them.
    platform::Pid app = launch("com.example.editor");
    platform::WindowNumber first = open(app, {100, 100, 600, 400}, "First");
    platform::WindowNumber second = open(app, {200, 150, 600, 400}, "Second");
    platform::SimWindowHost host{desktop, runtime};

    InterfaceStartup() {
        // Redirected here, before a test boots, so the controller draws on `host` and
        // `host.ownWindows()` can show whether an interface put up windows.
        platform.windows = &host;
        platform.monitors = &host;
        platform.pointer = &host;
        platform.cursors = &host;
        overlays =
            std::make_shared<OverlayServices>(host, host, runtime, ui::makeFixedAdvanceTextSystem(),
                                              [this] { return host.mainHeight(); });
    }
    // The controller's panels live on `host`: it goes before the host does.
    ~InterfaceStartup() override { stop(); }

    // Can be called repeatedly: tests call it midway and the destructor calls it again, when the
    // null controller is skipped. Shutdown comes before the reset because it needs the live
    // object. References returned by `boot` must not be used after this.
    void stop() {
        if (controller) controller->shutdown();
        controller.reset();
    }

    /// The preference writes of the native tiling guard since the last call.
    std::vector<platform::PreferenceWrite> guardWrites() {
        // Rebuilds the whole filtered list from the desktop's log at each call, then returns the
        // tail not yet handed out. In the guard test the list has two entries after start-up and
        // four after shutdown, so the second of those calls returns entries three and four.
        std::vector<platform::PreferenceWrite> writes;
        for (auto& write : desktop.preferenceWrites())
            if (write.key == NativeTilingGuard::globalKey ||
                write.key == NativeTilingGuard::savedKey)
                writes.push_back(write);
        // Relies on the desktop's log only growing: if it were cleared between calls, `begin() +
        // seenWrites` could lie past the end.
        std::vector<platform::PreferenceWrite> fresh(writes.begin() + seenWrites, writes.end());
        seenWrites = writes.size();
        return fresh;
    }
    // Counts matching writes already returned, not positions in the desktop's full log, which also
    // holds writes to other keys.
    std::size_t seenWrites = 0;
};

// Builds an expected entry for comparison with the log. A `nullopt` value matches a write that
// carries no value, as when the guard lets go of its keys.
platform::PreferenceWrite write(std::string_view domain, std::string_view key,
                                std::optional<platform::PlistValue> value) {
    return {std::string(domain), std::string(key), std::move(value)};
}

TEST_F(InterfaceStartup, EveryStepRunsInItsOrderOnceTheMainLoopTurns) {
    auto& daemon = boot();
    // Before the main loop turns only the initialiser's tail has run; the socket answers
    // and finds no interface yet.
    EXPECT_THAT(daemon.startupLog(), ElementsAre("accessMonitor", "hotkeys", "postStageClosure",
                                                 "observeScreenParameters", "postOverlaysClosure"));
    EXPECT_TRUE(daemon.accessMonitor());
    EXPECT_FALSE(daemon.tabBars());
    EXPECT_FALSE(daemon.centerStage());
    EXPECT_TRUE(daemon.handle(IPCRequest{"q", commands::GetState{}}).ok);

    runtime.drain();
    EXPECT_THAT(
        daemon.startupLog(),
        ElementsAre("accessMonitor", "hotkeys", "postStageClosure", "observeScreenParameters",
                    "postOverlaysClosure",
                    // The first closure.
                    "voice", "centerStage", "centerAnimator", "centerResizeHandles", "palette",
                    "talkKeyToggle",
                    // The second.
                    "tabBars", "newTab", "closeGroup", "tabContextMenu", "awayPlaceholders",
                    "buriedWindows", "appPins", "swipe", "multitouch", "inputGuard",
                    "systemGestures", "overview", "dragSnap", "edgeGuards", "backgroundCursor",
                    "zoomButton", "centredDragLock", "chromePass", "nativeTilingGuard", "menuBar",
                    "unhideApps", "windowEvents", "firstRetile"));
    // The log says that a step ran, not that it produced a service: "overview" is listed above,
    // yet `daemon.overview()` is still empty below.
    EXPECT_TRUE(daemon.tabBars());
    EXPECT_TRUE(daemon.awayPlaceholders());
    EXPECT_TRUE(daemon.centerStage());
    EXPECT_TRUE(daemon.centerResizeHandles());
    // Services of later issues stay absent.
    EXPECT_FALSE(daemon.overview());
}

TEST_F(InterfaceStartup, AHeadlessDaemonRunsNoStepAndTouchesNoPreference) {
    auto& daemon = boot(true);
    runtime.drain();
    EXPECT_THAT(daemon.startupLog(), IsEmpty());
    EXPECT_FALSE(daemon.accessMonitor());
    EXPECT_FALSE(daemon.tabBars());
    EXPECT_FALSE(daemon.awayPlaceholders());
    EXPECT_FALSE(daemon.centerStage());
    EXPECT_FALSE(daemon.centerResizeHandles());
    EXPECT_TRUE(host.ownWindows().empty());
    desktop.postSystemEvent(platform::SystemEvent::screenParametersDidChange);
    // Five virtual seconds go past the last bar re-placement, due 3.0 s after a notice, so work
    // wrongly scheduled in a headless run would have shown by now.
    runtime.advance(5);
    EXPECT_TRUE(host.ownWindows().empty());
    // Stopped before the check so that writes made during shutdown count too.
    stop();
    EXPECT_THAT(guardWrites(), IsEmpty());
}

TEST_F(InterfaceStartup, TheTilingGuardIsEngagedByTheSecondClosureAndReleasedAtShutdown) {
    boot();
    EXPECT_THAT(guardWrites(), IsEmpty());
    runtime.drain();
    // The order is part of the contract: the earlier value, here "unset", is noted before the
    // global key is set to false. A run cut short between the two writes still leaves a note of
    // what to put back.
    EXPECT_THAT(guardWrites(),
                ElementsAre(write(platform::Preferences::ownDomain, NativeTilingGuard::savedKey,
                                  platform::PlistValue("unset")),
                            write(platform::Preferences::anyApplication,
                                  NativeTilingGuard::globalKey, platform::PlistValue(false))));
    stop();
    // Since the note said "unset", the global key is removed rather than given a value. The note
    // goes last, so it survives until the restore has been written.
    EXPECT_THAT(guardWrites(), ElementsAre(write(platform::Preferences::anyApplication,
                                                 NativeTilingGuard::globalKey, std::nullopt),
                                           write(platform::Preferences::ownDomain,
                                                 NativeTilingGuard::savedKey, std::nullopt)));
}

TEST_F(InterfaceStartup, TheGestureTakeoverIsSettledAndGivenBackOnlyWithTheInterface) {
    using Host = platform::GestureDomains::Host;
    constexpr std::string_view trackpad = "com.apple.AppleMultitouchTrackpad";
    constexpr const char* vertical = "TrackpadFourFingerVertSwipeGesture";
    constexpr const char* horizontal = "TrackpadFourFingerHorizSwipeGesture";
    // The previous run took the built-in trackpad's swipes over and never quit.
    const std::string crashed =
        R"({"active":{"_0":["vertical",{"integer":{"_0":3}},"horizontal",{"integer":{"_0":0}}]}})";
    // Reads the journal as text. A missing key and a value that is not data both give "absent",
    // which neither expected record equals.
    auto record = [&] {
        auto stored =
            desktop.get(platform::Preferences::ownDomain, SystemGestureSettings::journalKey);
        const auto* data = stored ? stored->data() : nullptr;
        return data ? std::string(data->begin(), data->end()) : std::string("absent");
    };
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "with the interface");
        // Local to one pass, so the controller has to be stopped and the platform pointer cleared
        // before the pass ends, or the pointer would dangle.
        platform::SimGestureDomains gestures;
        platform.gestureDomains = &gestures;
        gestures.preset(trackpad, Host::any, vertical, platform::PlistValue{0});
        gestures.preset(trackpad, Host::any, horizontal, platform::PlistValue{0});
        // Written anew for each pass, because the pass with the interface settles the record to
        // `off`.
        desktop.set(platform::Preferences::ownDomain, SystemGestureSettings::journalKey,
                    platform::PlistValue{platform::PlistData(crashed.begin(), crashed.end())});
        auto& daemon = boot(headless);
        // The initialiser asked, headless too: the record still says the program owns them.
        EXPECT_FALSE(daemon.systemOwnsGesture());
        runtime.drain();
        if (headless) {
            EXPECT_EQ(record(), crashed);
            EXPECT_THAT(gestures.writes(), IsEmpty());
        } else {
            EXPECT_EQ(record(), R"({"off":{}})");
            // The record holds vertical 3 and horizontal 0, while both presets are 0. Restoring
            // changes vertical from 0 to 3; horizontal already has its recorded value, so there is
            // one write and not two.
            EXPECT_THAT(gestures.writes(),
                        ElementsAre(std::string(trackpad) + " " + vertical + "=3"));
            EXPECT_TRUE(daemon.systemGestures().status().enabled() == false &&
                        !daemon.systemGestures().status().busy());
        }
        // Counted after start-up, so processes launched while settling the record are not mistaken
        // for work done by the shutdown.
        const std::size_t tools = processes.calls().size();
        stop();
        // Shutting down over `off` gives nothing back; headless it never asks.
        EXPECT_EQ(processes.calls().size(), tools);
        EXPECT_EQ(gestures.writes().size(), headless ? 0u : 1u);
        platform.gestureDomains = nullptr;
    }

    // Swipes the system keeps at launch are left to it; a Linux desktop has none.
    desktop.set(platform::Preferences::ownDomain, SystemGestureSettings::journalKey, std::nullopt);
    platform::SimGestureDomains unclaimed;
    platform.gestureDomains = &unclaimed;
    EXPECT_TRUE(boot(true).systemOwnsGesture());
    stop();
    // Without gesture domains the answer is false even though no record exists, so false alone
    // does not mean that the program has taken the swipes over.
    platform.gestureDomains = nullptr;
    EXPECT_FALSE(boot(true).systemOwnsGesture());
}

TEST_F(InterfaceStartup, OnlyANormalStartUnhidesAndOnlyAppsOwningModelledWindows) {
    // `owner` has a window in the model; `other` has none (its only window is minimised
    // and so never adopted).
    const platform::Pid owner = launch("com.example.owner");
    open(owner, {50, 50, 300, 200}, "Owned");
    const platform::Pid other = launch("com.example.other");
    platform::SimWindowSpec minimised;
    minimised.pid = other;
    minimised.minimized = true;
    desktop.openWindow(minimised);
    for (bool resuming : {false, true}) {
        SCOPED_TRACE(resuming ? "resumed" : "normal");
        // The first snapshot sees every window; the applications hide before the main loop
        // turns, as they were when the daemon came up.
        auto& daemon = boot(false, resuming);
        // Confirms that the snapshot was taken inside `boot`. Hiding the applications earlier
        // could keep their windows out of the model, and the test would then prove nothing about
        // `owner`.
        ASSERT_TRUE(daemon.lockedState().windows.count(first));
        desktop.hideApp(owner);
        desktop.hideApp(other);
        runtime.drain();
        // Normal start: `owner` is shown again, so hidden is false. Resumed start: the step is
        // skipped and it stays hidden. `other` stays hidden in both passes.
        EXPECT_EQ(desktop.runningApplication(owner)->isHidden, resuming);
        EXPECT_TRUE(desktop.runningApplication(other)->isHidden);
        const auto& log = daemon.startupLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "unhideApps"), resuming ? 0 : 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "firstRetile"), 1);
        stop();
    }
}

TEST_F(InterfaceStartup, OneScreenChangeReplacesTheBarsAtZeroPointSixOnePointFiveAndThree) {
    auto& daemon = boot();
    // Two tabs in one pane, so there is a bar.
    runtime.drain();
    const std::string display = daemon.lockedState().displays.at(0).uuid;
    ASSERT_TRUE(
        daemon.handle(IPCRequest{"tile", commands::SetDisplayMode{display, DisplayMode::tiled}})
            .ok);
    // Lets the work caused by the mode change finish, so the counter starts from a settled layout.
    runtime.advance(5);
    auto* bars = daemon.tabBars().get();
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->screenChangeReplacements(), 0);

    desktop.postSystemEvent(platform::SystemEvent::screenParametersDidChange);
    const double at = now();
    // (seconds after the notice, replacements so far)
    const std::pair<double, int> expected[] = {{0, 1},   {0.599, 1}, {0.6, 2}, {1.499, 2},
                                               {1.5, 3}, {2.999, 3}, {3.0, 4}, {10, 4}};
    for (const auto& [seconds, count] : expected) {
        // Advances to an absolute time after the notice instead of adding up steps, so rounding
        // does not build up near 0.599 and 0.6. The table must stay in ascending order, or the
        // step would be negative.
        runtime.advance(at + seconds - now());
        EXPECT_EQ(bars->screenChangeReplacements(), count) << seconds << " s";
    }
    // Two notices: eight more, none cancelling another.
    desktop.postSystemEvent(platform::SystemEvent::screenParametersDidChange);
    // At 1 s the first notice has made two of its four replacements, with those at 1.5 and 3.0 s
    // pending. The second notice leaves them in place, so the total is 4 + 4 + 4 = 12.
    runtime.advance(1);
    desktop.postSystemEvent(platform::SystemEvent::screenParametersDidChange);
    runtime.advance(5);
    EXPECT_EQ(bars->screenChangeReplacements(), 12);
}

TEST_F(InterfaceStartup, TheWorkspaceCheckReadsIdentifiersNotNames) {
    auto& daemon = boot(true);
    OrvaneState state = daemon.lockedState();
    ASSERT_GE(state.workspaces.size(), 3u);
    state.workspaces[0].id = "2";
    state.workspaces[1].id = "7";
    state.workspaces[1].name = "3";
    // Drops the other workspaces, so none of them can have "3" as its identifier and spoil the
    // last check.
    state.workspaces.resize(2);
    state.activeWorkspaceID = "2";
    daemon.model().install(state);
    EXPECT_TRUE(daemon.hasWorkspace("2"));
    EXPECT_TRUE(daemon.hasWorkspace("7"));
    EXPECT_FALSE(daemon.hasWorkspace("3")) << "a workspace merely named 3";
    // The static form takes a weak pointer, so a caller may outlive the controller: once `stop`
    // has released it, the answer is false instead of a use of a dead object.
    std::weak_ptr<OrvaneDaemonController> weak = controller;
    EXPECT_TRUE(OrvaneDaemonController::hasWorkspace(weak, "2"));
    stop();
    EXPECT_FALSE(OrvaneDaemonController::hasWorkspace(weak, "2"));
}

TEST_F(InterfaceStartup, AnOverviewDropStopsAtTheFirstRefusalAndReloadsOnce) {
    struct Case {
        const char* name;
        std::vector<OrvaneCommand> commands;
        std::vector<std::string> created;
    };
    // In "refused second", D is created, the switch to "nowhere" is refused and E is not sent,
    // while D is kept. A refusal or an empty list still leads to one reload.
    const Case cases[] = {
        {"refused first",
         {commands::SwitchWorkspace{"nowhere"}, commands::CreateWorkspace{"A"}},
         {}},
        {"both sent", {commands::CreateWorkspace{"B"}, commands::CreateWorkspace{"C"}}, {"B", "C"}},
        {"refused second",
         {commands::CreateWorkspace{"D"}, commands::SwitchWorkspace{"nowhere"},
          commands::CreateWorkspace{"E"}},
         {"D"}},
        {"none", {}, {}},
    };
    auto& daemon = boot(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto overview = std::make_shared<RecordingOverview>();
        daemon.useOverview(overview);
        // Read afresh for each case because created workspaces stay in the model. The new names
        // are those past the old size, which relies on creation appending at the end.
        const auto before = daemon.lockedState().workspaces;
        daemon.runOverviewDrop(c.commands);
        const auto after = daemon.lockedState().workspaces;
        std::vector<std::string> created;
        for (std::size_t i = before.size(); i < after.size(); ++i) created.push_back(after[i].name);
        EXPECT_EQ(created, c.created);
        ASSERT_EQ(overview->reloads.size(), 1u);
        EXPECT_EQ(overview->reloads[0].first, daemon.lockedState()) << "a fresh copy";
        EXPECT_FALSE(overview->reloads[0].second);
    }
    // Without an Overview the commands still go.
    daemon.useOverview(nullptr);
    daemon.runOverviewDrop({commands::CreateWorkspace{"F"}});
    EXPECT_EQ(daemon.lockedState().workspaces.back().name, "F");
}

TEST_F(InterfaceStartup, AFullScreenPlaceholderOnlyFocusesItsWindowOnTheAxQueue) {
    auto& daemon = start();
    const OrvaneState before = daemon.lockedState();
    // Starting made accessibility calls of its own; without clearing them the emptiness check
    // below would fail.
    desktop.clearAXCalls();
    daemon.restoreFromPlaceholder(
        AwayPlaceholder{"pane", first, Rect{0, 0, 10, 10}, AwayPlaceholder::Reason::fullScreen});
    EXPECT_TRUE(desktop.axCalls().empty()) << "posted, not run on the caller's thread";
    runtime.drain();
    EXPECT_FALSE(log("AXRaise").empty());
    EXPECT_EQ(daemon.lockedState(), before);
    EXPECT_THAT(coverLog, IsEmpty());
}

TEST_F(InterfaceStartup, TheFirstRetileRunsUnderTheCoverWhichGoesOnceItsMovesLanded) {
    // A first run tiles the display; then the windows are moved while no daemon runs.
    start();
    const OrvaneState tiled = controller->lockedState();
    // Taken from the first run's state before the windows are disturbed, so the final frame is
    // compared with a target computed independently of the second run.
    const Rect wanted = LayoutReconciler::desiredVisibleFrames(tiled).at(first);
    stop();
    desktop.moveWindow(first, {700, 500, 300, 200});
    desktop.moveWindow(second, {10, 600, 300, 200});
    coverLog.clear();
    cover->restart();
    // The mover writes to the same list as the cover, which lets the front, back and "moves"
    // checks prove that the moves fell between cover up and cover down.
    mover->log = &coverLog;

    boot(false, false, tiled);
    EXPECT_THAT(coverLog, IsEmpty()) << "nothing before the main loop turns";
    runtime.drain();
    ASSERT_FALSE(coverLog.empty());
    EXPECT_EQ(coverLog.front(), "cover up 1");
    EXPECT_EQ(coverLog.back(), "cover down 1") << ::testing::PrintToString(coverLog);
    EXPECT_NE(std::find(coverLog.begin(), coverLog.end(), "moves"), coverLog.end())
        << "the retile moved the windows back under the cover";
    EXPECT_EQ(desktop.frame(first), wanted);
}

}  // namespace
}  // namespace orvane::testing
