// The swipe's gesture on the sim and virtual time: the early switch under the covers, the
// finish with its settle wait, the carried cover of a cut-short finish and the discrete
// swipe.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "Gestures/FourFingerRouter.h"
#include "Gestures/SwipePhysics.h"
#include "OrvaneApp/Swipe/SwipeFixture.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::TemporaryDirectory;
using testing::writeFileText;

/// Workspaces "1", "2", "3" with "1" active; switches are recorded and make the switch at
/// once. `settled` is the desktop's answer (none: it never answers). The trace is on.
struct GestureDesk : testing::SwipeDesk {
    // Declared before `trace`, whose initialiser calls `marker()` and needs the directory to exist
    // already. Members are built in this order, so moving the folder below the trace would use it
    // before its construction.
    TemporaryDirectory folder;
    InputTrace trace{marker(), (folder.path() / "trace.log").string(), runtime.clock()};
    std::vector<std::string> workspaces{"1", "2", "3"};
    std::string active = "1";
    std::vector<std::string> switches;
    // The value is read when the question is asked, so a test may change it between two asks, and
    // an answer already queued keeps its old value.
    std::optional<bool> settled = true;
    std::vector<double> settleAsked;

    GestureDesk() {
        InteractiveSwipeController::Callbacks callbacks;
        callbacks.pinnedDisplays = [this] { return frozen; };
        // Left moves one place up the list and right one place down. With "1" active, left gives
        // {"1", "2"}, while right gives index -1 and so an origin without a destination. An active
        // workspace missing from the list gives no target at all, which makes `begin` refuse; the
        // two failures are kept apart on purpose.
        callbacks.resolveTarget = [this](SwipeDirection direction) -> std::optional<SwipeTarget> {
            auto at = std::find(workspaces.begin(), workspaces.end(), active);
            if (at == workspaces.end()) return std::nullopt;
            const auto index = at - workspaces.begin();
            const auto next = direction == SwipeDirection::left ? index + 1 : index - 1;
            if (next < 0 || next >= std::ptrdiff_t(workspaces.size()))
                return SwipeTarget{active, std::nullopt};
            return SwipeTarget{active, workspaces[next]};
        };
        // Moving `active` here makes the next `resolveTarget` start from the new workspace, so
        // consecutive swipes and switches back resolve as they would on a desktop that obeys at
        // once.
        callbacks.performSwitch = [this](const std::string& workspaceID) {
            switches.push_back(workspaceID);
            active = workspaceID;
        };
        // The answer goes through the main queue instead of being called in place, so the
        // controller never gets it inside its own question. With `settled` empty, `done` is
        // dropped and the wait stays pending.
        callbacks.isSettled = [this](std::function<void(bool)> done) {
            settleAsked.push_back(now());
            if (settled) runtime.mainQueue().async([done, answer = *settled] { done(answer); });
        };
        swipe = InteractiveSwipeController::create(
            {OverlayContext{runtime, host, desktop, animator, *text, theme}, captures,
             platform::ScreenCapture::none(), trace},
            std::move(callbacks));
        // Wallpapers and capture requests are made ready by draining here, so a test starts with a
        // warmed-up controller and without any virtual time needing to be advanced for it.
        swipe->warmUp();
        runtime.drain();
    }
    /// Global work still under way reads the desk: it ends before the desk goes.
    ~GestureDesk() { runtime.drain(); }
    std::string marker() {
        writeFileText(folder.path() / "marker", "");
        return (folder.path() / "marker").string();
    }
    double now() { return runtime.clock().uptimeSeconds(); }
    std::string lines() {
        // The trace is flushed before the file is opened, otherwise the latest lines could be
        // absent from what the test reads.
        trace.flush();
        std::ifstream in(folder.path() / "trace.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Cover windows stay in the two pools after they are lifted, so visibility is what counts
    // here, not whether a pool holds entries.
    bool coversShown() {
        for (const auto* kept : {&swipe->pool, &swipe->clearPool})
            for (const auto& [uuid, window] : *kept)
                if (window->isVisible()) return true;
        return false;
    }
    /// Contact, then a horizontal start towards `direction` with its first step.
    void touchAndBegin(SwipeDirection direction = SwipeDirection::left) {
        // The order follows a real gesture: contact, start, first step. Travel to the left is
        // negative, so the sign of the step has to match the direction given to `begin`.
        swipe->prepare();
        swipe->begin(direction);
        swipe->update(direction == SwipeDirection::left ? -0.012f : 0.012f);
    }
};

TEST(SwipeGesture, TheSwitchIsMadeUnderTheCovers17msAfterTheyShowTheOutgoingPictures) {
    GestureDesk d;
    d.touchAndBegin();
    // Draining runs the queued captures without passing the 17 ms, so the covers already show
    // their outgoing pictures while the switch is still to come.
    d.runtime.drain();
    ASSERT_EQ(d.swipe->stages.size(), 2u);
    for (const auto& [uuid, stage] : d.swipe->stages) EXPECT_TRUE(stage->hasOutgoing) << uuid;
    const double shown = d.now();
    EXPECT_THAT(d.switches, IsEmpty());
    // The two advances bracket the delay: nothing at 16 ms, the switch made by 18 ms. A change of
    // the delay beyond that window fails on one side or the other.
    d.runtime.advance(0.016);
    EXPECT_THAT(d.switches, IsEmpty());
    d.runtime.advance(0.002);
    EXPECT_THAT(d.switches, ElementsAre("2"));
    EXPECT_TRUE(d.swipe->switched);
    EXPECT_NEAR(d.now() - shown, 0.018, 1e-9);
    // The outgoing pictures became workspace 1's.
    ASSERT_NE(d.swipe->cache.frames("1"), nullptr);
    EXPECT_EQ(d.swipe->cache.frames("1")->size(), 2u);

    // The gesture commits after the early switch was already made. The finish must therefore only
    // play its animation and wait for the desktop, which is why `switches` still holds a single
    // "2" half a second later.
    d.swipe->end(-0.2f, -1.0f);
    EXPECT_TRUE(d.swipe->finishing);
    EXPECT_TRUE(d.swipe->committing);
    EXPECT_TRUE(d.coversShown());
    d.runtime.advance(0.5);
    EXPECT_THAT(d.switches, ElementsAre("2"));  // not made twice
    EXPECT_TRUE(d.swipe->stages.empty());
    EXPECT_FALSE(d.swipe->coverIsUp);
    EXPECT_FALSE(d.coversShown());
    EXPECT_THAT(d.lines(), HasSubstr("swipe begin ok gesture=1 from=1 to=2"));
    EXPECT_THAT(d.lines(), HasSubstr("swipe finish commit=true progress="));
    EXPECT_THAT(d.lines(), HasSubstr(" target=2 carried=false"));
}

TEST(SwipeGesture, WallpapersStayPackedBetweenSwipesAndAreUnpackedOnlyWhileOneRuns) {
    GestureDesk d;
    ASSERT_FALSE(d.swipe->wallpapers.empty());
    for (const auto& [uuid, wallpaper] : d.swipe->wallpapers) {
        ASSERT_TRUE(wallpaper) << uuid;
        EXPECT_TRUE(wallpaper->isPacked()) << uuid;
        EXPECT_EQ(wallpaper->frame(), nullptr) << uuid;
    }
    // "2" has no picture yet: it slides in as the wallpaper, unpacked from the contact on.
    d.swipe->prepare();
    // The contact alone unpacks one picture for each wallpaper, before a direction is known, so
    // the strip has something to show as soon as `begin` builds its stages.
    EXPECT_EQ(d.swipe->preparedPictures.size(), d.swipe->wallpapers.size());
    d.swipe->begin(SwipeDirection::left);
    d.swipe->update(-0.012f);
    d.runtime.drain();
    // Weak pointers let the test watch the unpacked pictures without owning them. With shared ones
    // the test itself would keep them alive and the expiry check at the end could not succeed.
    std::vector<std::weak_ptr<const SurfaceFrame>> unpacked;
    for (const auto& [uuid, stage] : d.swipe->stages) {
        ASSERT_NE(stage->incomingPicture, nullptr) << uuid;
        EXPECT_NE(stage->incoming->layer().contents, nullptr) << uuid;
        unpacked.push_back(stage->incomingPicture);
    }
    ASSERT_FALSE(unpacked.empty());
    d.swipe->end(-0.2f, -1.0f);
    d.runtime.advance(0.5);
    ASSERT_TRUE(d.swipe->stages.empty());
    for (const auto& picture : unpacked) EXPECT_TRUE(picture.expired());
    for (const auto& [uuid, wallpaper] : d.swipe->wallpapers) EXPECT_TRUE(wallpaper->isPacked());
}

TEST(SwipeGesture, ASpringBackSwitchesBackAtOnceAndLiftsOnceSettledOrAtTheLimit) {
    // The desktop settles at once; it never settles; it never answers (a mend: the limit
    // ends the wait whatever answer is pending).
    for (std::optional<bool> answer :
         {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
        GestureDesk d;
        d.settled = answer;
        d.touchAndBegin();
        // Past the 17 ms, so the early switch to "2" has happened and the spring back has
        // something to undo.
        d.runtime.advance(0.05);
        ASSERT_THAT(d.switches, ElementsAre("2"));
        // A short travel without speed does not commit. The switch back to "1" is expected
        // straight after this call, before any time passes, so that the desktop can rearrange
        // itself while the covers are still up.
        d.swipe->end(-0.03f, 0.0f);
        EXPECT_FALSE(d.swipe->committing);
        EXPECT_THAT(d.switches, ElementsAre("2", "1"));
        EXPECT_FALSE(d.swipe->switched);
        const double released = d.now();
        // The same physics the controller uses gives the expected length, from the travel at
        // release and zero speed, so the test follows if the curve changes.
        const double duration =
            SwipePhysics::finishDuration(SwipePhysics::progress(-0.03f, true, true), 0, 0);
        d.runtime.advance(duration - 0.001);
        EXPECT_TRUE(d.coversShown());
        d.runtime.advance(0.001);
        // Counted from the release. A settled desktop needs the finish, 0.12 s of fading and 0.05
        // s of slack; one that says no or stays silent adds the 0.7 s limit of the wait.
        const double liftBy =
            answer == true ? duration + 0.12 + 0.05 : duration + 0.7 + 0.12 + 0.05;
        // The finish has already been played, so only the rest is advanced: 0.17 s when the
        // desktop settled, 0.87 s otherwise.
        d.runtime.advance(liftBy - (d.now() - released));
        EXPECT_FALSE(d.coversShown()) << answer.value_or(-1);
        EXPECT_FALSE(d.swipe->coverIsUp);
        // A wait of 0.7 s with a question every 0.05 s makes about fourteen, so more than ten
        // leaves room at the edges. The silent desktop is not counted, since its first question is
        // never answered.
        if (answer == false) {
            EXPECT_GT(d.settleAsked.size(), 10u);  // asked every 50 ms
        }
        if (answer != true) {
            // Still up shortly before the limit.
            GestureDesk e;
            e.settled = answer;
            e.touchAndBegin();
            e.runtime.advance(0.05);
            e.swipe->end(-0.03f, 0.0f);
            // 0.65 s into the wait is just short of the 0.7 s limit, so the covers must still hide
            // the unsettled desktop. Together with the check above this pins the limit from both
            // sides.
            e.runtime.advance(duration + 0.65);
            EXPECT_TRUE(e.coversShown());
        }
    }
}

TEST(SwipeGesture, AtTheEndOfTheListTheStripOnlyRubberBandsAndLiftsAfterTheShortestFinish) {
    GestureDesk d;
    d.touchAndBegin(SwipeDirection::right);  // "1" is first: nothing to the right
    // A travel of 0.3 would carry an ordinary strip far along, but without a destination the
    // progress is held to at most 0.12.
    d.swipe->update(0.3f);
    EXPECT_LE(d.swipe->progress, 0.12);
    d.runtime.advance(0.05);
    // Even a fast release cannot commit, because there is no workspace to commit to.
    d.swipe->end(0.3f, 3.0f);
    EXPECT_FALSE(d.swipe->committing);
    // The shortest finish lasts 0.12 s. One millisecond before its end the covers are still up;
    // the next advance completes it and adds the 0.12 s fade with 0.02 s of slack.
    d.runtime.advance(0.119);
    EXPECT_TRUE(d.coversShown());
    d.runtime.advance(0.001 + 0.12 + 0.02);
    EXPECT_FALSE(d.coversShown());
    EXPECT_THAT(d.switches, IsEmpty());
    // No switch was made in either direction, so there is nothing for the desktop to settle and
    // the covers are lifted without asking it.
    EXPECT_THAT(d.settleAsked, IsEmpty());
    EXPECT_THAT(d.lines(), HasSubstr("target=- carried=false"));
}

TEST(SwipeGesture, TouchingAgainDuringAFinishKeepsItsCoversForTheNextGesture) {
    for (bool commit : {true, false}) {
        GestureDesk d;
        d.touchAndBegin();
        d.runtime.drain();  // outgoing pictures shown, the switch not yet made
        const auto outgoing = d.swipe->stages.at("LEFT")->oldPicture;
        const auto incomingView = d.swipe->stages.at("LEFT")->incoming;
        // LEFT gets a picture of its own as the incoming one, so the later comparisons can tell by
        // pointer which of the two pictures was carried over.
        d.swipe->stages.at("LEFT")->showIncoming(d.solid(160, 100, 0x0044EE));
        const auto incoming = d.swipe->stages.at("LEFT")->incomingPicture;
        d.swipe->finish(commit, 0);
        // Shorter than the shortest finish of 0.12 s, so the next contact is sure to arrive while
        // the animation is still running.
        d.runtime.advance(0.05);
        const auto gesture = d.swipe->gesture;

        d.swipe->prepare();  // the next contact
        EXPECT_EQ(d.swipe->gesture, gesture + 1);
        // The contact ends the finish at once: its stages go, but their covers stay on screen as
        // `carried`. Lifting them here would flash the desktop between two quick swipes.
        ASSERT_TRUE(d.swipe->carried);
        EXPECT_TRUE(d.swipe->stages.empty());
        EXPECT_TRUE(d.swipe->coverIsUp);
        EXPECT_TRUE(d.coversShown());
        // The finish began before the early switch was due. A commit has made its switch by now,
        // while a spring back has nothing to undo and therefore records none.
        EXPECT_EQ(d.switches, commit ? std::vector<std::string>{"2"} : std::vector<std::string>{});
        // What is carried is the picture the cut-short finish was heading for: the incoming one
        // after a commit, the outgoing one after a spring back.
        EXPECT_EQ(d.swipe->carried->images.at("LEFT"), commit ? incoming : outgoing);

        // The old finish task does nothing; the carried pictures are the next outgoing ones.
        d.runtime.advance(1.0);
        EXPECT_TRUE(d.coversShown());
        // The new gesture takes the carried covers over, so `carried` is empty afterwards and the
        // pictures reappear as `oldPicture` of the new stages. Its origin is "2" after a commit
        // and "1" otherwise.
        d.swipe->begin(SwipeDirection::left);
        EXPECT_FALSE(d.swipe->carried);
        d.runtime.drain();
        EXPECT_EQ(d.swipe->stages.at("LEFT")->oldPicture, commit ? incoming : outgoing);
        EXPECT_THAT(d.lines(), HasSubstr("from=" + std::string(commit ? "2" : "1")));
    }
}

TEST(SwipeGesture, ACutShortFinishFollowedByATapLiftsTheCarriedCoverOnceSettled) {
    GestureDesk d;
    d.touchAndBegin();
    d.runtime.advance(0.05);
    d.swipe->end(-0.2f, -1.0f);
    d.runtime.advance(0.05);
    // Changed only after the release, so the desktop counts as unsettled when the tap lets go of
    // the carried cover and the whole limit has to run out.
    d.settled = false;
    d.swipe->prepare();
    ASSERT_TRUE(d.swipe->carried);
    // No swipe will follow to take the carried cover over, so cancelling must start its lift. The
    // cover waits for the desktop like an ordinary finish: still up after 0.6 s, gone once the 0.7
    // s limit and the 0.12 s fade are over.
    d.swipe->cancelPreparation();  // the gesture was a tap
    EXPECT_FALSE(d.swipe->carried);
    d.runtime.advance(0.6);
    EXPECT_TRUE(d.coversShown());
    d.runtime.advance(0.1 + 0.12 + 0.02);
    EXPECT_FALSE(d.coversShown());
    EXPECT_FALSE(d.swipe->coverIsUp);
}

TEST(SwipeGesture, ASecondStartWhileTrackingIsRefusedAndChangesNothing) {
    GestureDesk d;
    d.touchAndBegin();
    d.runtime.advance(0.05);
    // A copy of the map taken before the refused start. Comparing it afterwards shows that the
    // running gesture kept the very same stages and was not rebuilt.
    const auto stages = d.swipe->stages;
    EXPECT_FALSE(d.swipe->begin(SwipeDirection::right));
    EXPECT_EQ(d.swipe->stages, stages);
    EXPECT_EQ(d.swipe->gesture, 1);
    EXPECT_THAT(d.lines(),
                HasSubstr("swipe begin IGNORED active=true finishing=false paused=false"));
    // Without a target, or while a display shows a full-screen window, nothing begins.
    GestureDesk e;
    // "1" is active but no longer listed, so `resolveTarget` returns nothing and `begin` must
    // refuse without building stages.
    e.workspaces = {"other"};
    EXPECT_FALSE(e.swipe->begin(SwipeDirection::left));
    EXPECT_TRUE(e.swipe->stages.empty());
}

TEST(SwipeGesture, ACarriedCoverIsNotLeftUpWhenTheNextBeginBuildsNoStage) {
    // A mend: the carried covers are lifted after `carried` is cleared, so the flag that
    // holds back live syncs comes down.
    GestureDesk d;
    d.touchAndBegin();
    d.runtime.advance(0.05);
    d.swipe->end(-0.2f, -1.0f);
    d.runtime.advance(0.05);
    d.swipe->prepare();
    ASSERT_TRUE(d.swipe->carried);
    // The displays become pinned between the contact and the start. `begin` still succeeds, as an
    // uncovered gesture, but it builds no stage that could take over the carried covers, so it has
    // to lift them itself.
    d.frozen = {"LEFT", "RIGHT"};
    EXPECT_TRUE(d.swipe->begin(SwipeDirection::left));
    EXPECT_TRUE(d.swipe->stages.empty());
    EXPECT_FALSE(d.swipe->carried);
    EXPECT_FALSE(d.swipe->coverIsUp);
    d.runtime.advance(0.2);
    EXPECT_FALSE(d.coversShown());
}

TEST(SwipeGesture, ACoverTakenOverDuringItsFadeStaysUp) {
    GestureDesk d;
    d.touchAndBegin(SwipeDirection::right);  // no destination: lifted right after the finish
    d.runtime.advance(0.05);
    d.swipe->end(0.01f, 0.0f);
    // 5 ms past the 0.12 s finish: the stages are gone while their windows are still fading out.
    d.runtime.advance(0.125);  // fading
    ASSERT_TRUE(d.swipe->stages.empty());
    d.touchAndBegin(SwipeDirection::left);
    ASSERT_EQ(d.swipe->stages.size(), 2u);
    // Long enough for the old fade, with about 0.115 s left, to reach its end. Its completion must
    // not hide windows that now belong to the new gesture.
    d.runtime.advance(0.2);
    for (const auto& [uuid, window] : d.swipe->pool) EXPECT_TRUE(window->isVisible()) << uuid;
}

TEST(SwipeGesture, AShortCaptureWarmsUpAgainAndLeavesTheSwitchToTheFinish) {
    GestureDesk d;
    d.captures.silent = {d.right};
    d.swipe->requests.clear();  // built again, with the silent display's request
    d.touchAndBegin();
    d.runtime.advance(0.5);
    EXPECT_THAT(d.switches, IsEmpty());
    d.runtime.advance(0.6);  // the capture limit passed: RIGHT gave nothing
    // One display without an outgoing picture is enough to hold back the early switch, since
    // making it would show the change on the uncovered display.
    EXPECT_FALSE(d.swipe->stages.at("RIGHT")->hasOutgoing);
    EXPECT_THAT(d.switches, IsEmpty());
    EXPECT_TRUE(d.swipe->requests.empty() || d.swipe->requestsTask);  // warmed up again
    // With no early switch made, the finish has to make it. It does not come at the release itself
    // but by the end of the animation, within the next 0.3 s.
    d.swipe->end(-0.2f, -1.0f);
    EXPECT_THAT(d.switches, IsEmpty());
    d.runtime.advance(0.3);
    EXPECT_THAT(d.switches, ElementsAre("2"));
}

TEST(SwipeGesture, TheDiscreteSwipePlaysTheLongestFinishOrSwitchesWithoutCovers) {
    GestureDesk d;
    d.swipe->animateDiscrete(SwipeDirection::left);
    EXPECT_TRUE(d.swipe->finishing);
    // The two advances place the switch between 279 and 281 ms, around the longest finish of 0.28
    // s. There is no finger travel to shorten it.
    d.runtime.advance(0.279);
    EXPECT_THAT(d.switches, IsEmpty());  // no early switch: the finish had started
    d.runtime.advance(0.002);
    EXPECT_THAT(d.switches, ElementsAre("2"));
    d.runtime.advance(0.3);
    EXPECT_FALSE(d.coversShown());

    // Every display pinned: the switch is made at once without covers.
    GestureDesk e;
    e.frozen = {"LEFT", "RIGHT"};
    e.swipe->animateDiscrete(SwipeDirection::left);
    EXPECT_THAT(e.switches, ElementsAre("2"));
    // The target was used up by the immediate switch; left set, it could be acted on again by a
    // later end.
    EXPECT_FALSE(e.swipe->uncoveredTarget);

    // Refused (no target): nothing at all.
    GestureDesk f;
    f.workspaces = {"other"};
    f.swipe->animateDiscrete(SwipeDirection::left);
    f.runtime.advance(1);
    EXPECT_THAT(f.switches, IsEmpty());
    EXPECT_FALSE(f.coversShown());
}

TEST(SwipeGesture, AnUncoveredGestureSwitchesAtItsEndOnlyWhenItCommits) {
    for (bool commits : {true, false}) {
        GestureDesk d;
        d.frozen = {"LEFT", "RIGHT"};
        d.touchAndBegin();
        EXPECT_EQ(d.swipe->uncoveredTarget, "2");
        // Both releases have zero speed, so the travel alone decides: 0.3 commits and 0.01 does
        // not. Either way the remembered target is cleared.
        d.swipe->end(commits ? -0.3f : -0.01f, 0.0f);
        EXPECT_EQ(d.switches, commits ? std::vector<std::string>{"2"} : std::vector<std::string>{});
        EXPECT_FALSE(d.swipe->uncoveredTarget);
        if (commits) {
            EXPECT_THAT(d.lines(), HasSubstr("swipe without covers: switching to 2"));
        }
    }
}

/// The router over a gesture desk; ownership as `owns` says at each contact, the Overview
/// as `overview` says, its calls recorded.
struct RoutedDesk : GestureDesk {
    bool owns = true;
    int taps = 0;
    bool overview = false;
    std::vector<std::string> overviewCalls;
    // Declared after the fields above, and built after the base made `swipe`, because `services()`
    // hands the controller to the router during this initialisation.
    std::shared_ptr<FourFingerRouter> router =
        std::make_shared<FourFingerRouter>(services(), false);

    FourFingerRouter::Services services() {
        // The callbacks read the desk's fields when they are called, so a test can change `owns`
        // or `overview` between two events without building a new router.
        FourFingerRouter::Services s{
            runtime.mainQueue(),
            trace,
            [this] { return owns; },
            swipe,
            [this] { ++taps; },
            [this] { return overview; },
            [this] { overviewCalls.push_back("toggle"); },
            [this] { overviewCalls.push_back("hide"); },
            [this](const std::string& id) { overviewCalls.push_back("switch " + id); }};
        // Five characters keep the records short and comparable: -0.05 prints as "-0.050000" and
        // becomes "-0.05", while 0.1 becomes "0.100".
        auto number = [](float v) { return std::to_string(v).substr(0, 5); };
        s.beginPaging = [this](bool left) {
            overviewCalls.push_back(left ? "begin left" : "begin right");
        };
        s.followPaging = [this, number](float t) {
            overviewCalls.push_back("follow " + number(t));
        };
        s.endPaging = [this, number](float t, float v) {
            overviewCalls.push_back("end " + number(t) + " " + number(v));
        };
        s.prefetchWindows = [this] { overviewCalls.push_back("prefetch"); };
        return s;
    }
};

TEST(FourFingerRouting, TheScriptedSwipeIsOneTrackedGestureOfTwentyFourSteps) {
    RoutedDesk d;
    const double start = d.now();
    d.router->simulateTrackedSwipe(SwipeDirection::left);
    EXPECT_TRUE(d.swipe->captureTask);  // the contact came at once
    // The scripted start comes 30 ms after the contact: nothing at 29 ms, stages at 30 ms.
    d.runtime.advance(0.029);
    EXPECT_TRUE(d.swipe->stages.empty());
    d.runtime.advance(0.001);
    ASSERT_FALSE(d.swipe->stages.empty());
    EXPECT_EQ(d.swipe->direction, SwipeDirection::left);
    EXPECT_DOUBLE_EQ(d.swipe->progress, SwipePhysics::progress(-0.012f, true, true));
    // The last change and the end come 23 steps of 8.333 ms later.
    d.runtime.advance(0.030 + 23 * 0.008333 - (d.now() - start) - 0.0005);
    // 23 steps of 8.333 ms are 191.659 ms, so the end is due 221.659 ms after the start. The
    // advance above stops half a millisecond short of it and the next one crosses it.
    EXPECT_FALSE(d.swipe->finishing);
    d.runtime.advance(0.001);
    EXPECT_TRUE(d.swipe->finishing);
    EXPECT_TRUE(d.swipe->committing);
    EXPECT_DOUBLE_EQ(d.swipe->progress, 1);
    d.runtime.advance(1);
    EXPECT_THAT(d.switches, ElementsAre("2"));
    EXPECT_FALSE(d.coversShown());
    const std::string lines = d.lines();
    EXPECT_THAT(lines, HasSubstr("sim start left"));
    EXPECT_THAT(lines, HasSubstr("sim end"));
    EXPECT_LT(lines.find("sim end"), lines.find("swipe finish commit=true"));

    // Right brings the previous workspace back.
    d.router->simulateTrackedSwipe(SwipeDirection::right);
    d.runtime.advance(1);
    EXPECT_THAT(d.switches, ElementsAre("2", "1"));
}

TEST(FourFingerRouting, AGestureIsJudgedAtItsContact) {
    RoutedDesk d;
    d.owns = false;
    // Ownership is read at this contact and kept for the whole gesture. Changing `owns` halfway
    // must neither start a swipe nor end one in the middle.
    d.router->handle(four_finger::Contact{});
    d.owns = true;  // too late for this gesture
    d.router->handle(four_finger::HorizontalBegan{-0.05f});
    d.router->handle(four_finger::HorizontalEnded{-0.3f, -2});
    d.runtime.advance(1);
    EXPECT_TRUE(d.swipe->stages.empty());
    EXPECT_THAT(d.switches, IsEmpty());
    EXPECT_TRUE(d.router->systemOwnsGesture());

    // A new contact asks again, so the same events that were ignored before now switch the
    // workspace.
    d.router->handle(four_finger::Contact{});
    d.router->handle(four_finger::HorizontalBegan{-0.05f});
    EXPECT_FALSE(d.swipe->stages.empty());
    d.router->handle(four_finger::HorizontalEnded{-0.3f, -2});
    d.runtime.advance(1);
    EXPECT_THAT(d.switches, ElementsAre("2"));
}

TEST(FourFingerRouting, ATapEndsThePreparationThenRunsItsAction) {
    RoutedDesk d;
    d.router->handle(four_finger::Contact{});
    // `captureTask` stands for the preparation under way. It must be gone after the tap, otherwise
    // captures would go on for a swipe that never comes.
    ASSERT_TRUE(d.swipe->captureTask);
    d.router->handle(four_finger::Tap{});
    EXPECT_FALSE(d.swipe->captureTask);
    EXPECT_EQ(d.taps, 1);
    // Swipes up and down and a cancelled gesture end it too, without the action.
    for (FourFingerEvent ending :
         {FourFingerEvent{four_finger::SwipeUp{}}, FourFingerEvent{four_finger::SwipeDown{}},
          FourFingerEvent{four_finger::Cancelled{}}}) {
        d.router->handle(four_finger::Contact{});
        d.router->handle(ending);
        EXPECT_FALSE(d.swipe->captureTask);
    }
    EXPECT_EQ(d.taps, 1);
    // Without a swipe controller every event is dropped.
    d.swipe.reset();
    d.router->handle(four_finger::Tap{});
    // The count staying at 1 also shows that the router does not keep the controller alive after
    // the desk has released it.
    EXPECT_EQ(d.taps, 1);
}

TEST(FourFingerRouting, TheShownOverviewTakesTheGestureAndASwipeUpOpensIt) {
    RoutedDesk d;
    const struct {
        bool shown;
        FourFingerEvent event;
        std::vector<std::string> calls;
        int taps;
    } cases[] = {
        {false, four_finger::SwipeUp{}, {"prefetch", "toggle"}, 0},
        {false, four_finger::SwipeDown{}, {"prefetch"}, 0},
        {true, four_finger::SwipeDown{}, {"hide"}, 0},
        {true, four_finger::SwipeUp{}, {}, 0},
        {true, four_finger::Tap{}, {}, 0},
        {true, four_finger::Cancelled{}, {}, 0},
        // No swipe starts under the Overview: its pager takes the horizontal events (a zero
        // travel pages towards the right).
        {true, four_finger::HorizontalBegan{-0.05f}, {"begin left", "follow -0.05"}, 0},
        {true, four_finger::HorizontalBegan{0}, {"begin right", "follow 0.000"}, 0},
        {true, four_finger::HorizontalChanged{0.1f}, {"follow 0.100"}, 0},
        {true, four_finger::HorizontalEnded{0.2f, 1.5f}, {"end 0.200 1.500"}, 0},
    };
    for (const auto& c : cases) {
        d.overview = c.shown;
        // Cleared before the contact, not after it, because the contact itself records "prefetch"
        // when the Overview is hidden and nothing when it is shown.
        d.overviewCalls.clear();
        d.taps = 0;
        d.router->handle(four_finger::Contact{});
        d.router->handle(c.event);
        EXPECT_EQ(d.overviewCalls, c.calls) << c.shown << " " << c.event.index();
        EXPECT_EQ(d.taps, c.taps);
        EXPECT_TRUE(d.swipe->stages.empty());
    }
    // A discrete swipe under the shown Overview switches keeping it open.
    d.overviewCalls.clear();
    // The target comes from the controller's own resolving: "1" and left give "2". The switch goes
    // through the Overview's callback, so `performSwitch` is not called and `switches` stays
    // empty.
    d.router->handleSwipe(SwipeDirection::left);
    EXPECT_THAT(d.overviewCalls, ElementsAre("switch 2"));
    EXPECT_THAT(d.switches, IsEmpty());
}

}  // namespace
}  // namespace orvane
