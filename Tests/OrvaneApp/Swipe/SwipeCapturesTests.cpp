// Capture requests, display captures and destination pictures of the swipe, on the sim's
// capture service and virtual time.

#include <gtest/gtest.h>

#include "OrvaneApp/Swipe/SwipeFixture.h"

namespace orvane {
namespace {

using platform::SimCaptureService;
using testing::SwipeDesk;
using RequestTable = InteractiveSwipeController::RequestTable;

TEST(SwipeCaptures, RequestsCoverEveryDisplayInPixelsLeavingTheCoversOut) {
    SwipeDesk d;
    auto cover = d.swipe->overlayWindow("LEFT", {0, 0, 1600, 1000});
    cover->orderFront();
    // The IDs of the swipe's own cover windows are passed in so that the requests can exclude
    // them; otherwise a capture would show the cover and not the desktop beneath it.
    auto task = InteractiveSwipeController::buildRequests(d.swipe->services(), d.swipe->coverIDs());
    d.runtime.drain();
    ASSERT_TRUE(task->isDone());
    const RequestTable table = *task->value();
    ASSERT_EQ(table.size(), 2u);
    const auto& left = table.at("LEFT");
    EXPECT_EQ(left.filter.display, d.left);
    EXPECT_EQ(left.filter.excludedWindows, std::vector<platform::WindowNumber>{cover->number()});
    // 3200 by 2000 is twice the cover's 1600 by 1000, so the request is sized in pixels and not in
    // the units of window frames.
    EXPECT_EQ(left.configuration.width, 3200);
    EXPECT_EQ(left.configuration.height, 2000);
    EXPECT_FALSE(left.configuration.showsCursor);
    EXPECT_EQ(table.at("RIGHT").configuration.width, 1200);

    // Without shareable content there are no requests.
    d.desktop.setShareableContentAvailable(false);
    auto none = InteractiveSwipeController::buildRequests(d.swipe->services(), {});
    d.runtime.drain();
    // The task still finishes, with an empty table, so callers are not left waiting.
    EXPECT_TRUE(none->value()->empty());
}

TEST(SwipeCaptures, ConcurrentCallersShareOneBuildKeptOnlyForTheCurrentEpoch) {
    for (bool epochMoves : {false, true}) {
        SwipeDesk d;
        std::vector<std::size_t> answers;
        auto record = [&](const RequestTable& table) { answers.push_back(table.size()); };
        d.swipe->preparedRequests(record);
        d.swipe->preparedRequests(record);
        // The epoch moves while the build is under way, after both callers have asked and before
        // the drain delivers the result.
        if (epochMoves) d.swipe->cache.keepDisplays({"LEFT"});
        d.runtime.drain();
        // Two callers, one query: the second call joined the build that was already running.
        EXPECT_EQ(d.captures.queries, 1) << epochMoves;
        if (epochMoves) {
            // The callers are still answered, but with an empty table, and the outdated result is
            // not stored. Leaving them unanswered would stall whatever waits on the callback.
            EXPECT_EQ(answers, (std::vector<std::size_t>{0, 0}));
            EXPECT_TRUE(d.swipe->requests.empty());
        } else {
            EXPECT_EQ(answers, (std::vector<std::size_t>{2, 2}));
            EXPECT_EQ(d.swipe->requests.size(), 2u);
            // Kept: the next call answers at once without a build.
            d.swipe->preparedRequests(record);
            EXPECT_EQ(answers.size(), 3u);
            EXPECT_EQ(d.captures.queries, 1);
        }
    }
}

TEST(SwipeCaptures, ANewCoverWindowDropsThePreparedRequests) {
    SwipeDesk d;
    d.swipe->preparedRequests([](const RequestTable&) {});
    d.runtime.drain();
    ASSERT_FALSE(d.swipe->requests.empty());
    // The first cover for a display is a new window that the prepared requests do not exclude, so
    // they must go or the next capture would include it. The task is cleared too, so the next call
    // starts a fresh build.
    d.swipe->overlayWindow("LEFT", {0, 0, 1600, 1000});
    EXPECT_TRUE(d.swipe->requests.empty());
    EXPECT_EQ(d.swipe->requestsTask, nullptr);
    // The pooled window again changes nothing.
    d.swipe->preparedRequests([](const RequestTable&) {});
    d.runtime.drain();
    d.swipe->overlayWindow("LEFT", {0, 0, 1600, 1000});
    EXPECT_FALSE(d.swipe->requests.empty());
}

TEST(SwipeCaptures, CapturesEveryDisplayAtOnceAndGivesUpOnSilentOnesAfterASecond) {
    SwipeDesk d;
    d.swipe->preparedRequests([](const RequestTable&) {});
    d.runtime.drain();
    // A copy, so the captures below work from a fixed table whatever happens to the controller's
    // own.
    const RequestTable requests = d.swipe->requests;
    const auto& services = d.swipe->services();

    // Nothing to capture: empty at once.
    EXPECT_TRUE(InteractiveSwipeController::capture(services, {}, {})->isDone());
    auto skipped = InteractiveSwipeController::capture(services, requests, {"LEFT", "RIGHT"});
    // Done without draining: when each display is left out there is nothing to wait for.
    ASSERT_TRUE(skipped->isDone());
    EXPECT_TRUE(skipped->value()->empty());

    // Deferred answers arrive together; the frozen display is not asked.
    d.sim.setCompletion(SimCaptureService::Completion::deferred, 0.2);
    auto both = InteractiveSwipeController::capture(services, requests, {});
    auto one = InteractiveSwipeController::capture(services, requests, {"RIGHT"});
    // The answers are due after 0.2 seconds. At 0.19 the task is still open, and at 0.21 both
    // displays are in.
    d.runtime.advance(0.19);
    EXPECT_FALSE(both->isDone());
    d.runtime.advance(0.02);
    ASSERT_TRUE(both->isDone());
    EXPECT_EQ(both->value()->size(), 2u);
    EXPECT_EQ(both->value()->at("LEFT")->width(), 3200);
    EXPECT_EQ(one->value()->count("RIGHT"), 0u);

    // A display that never answers is missing once the limit has passed.
    d.sim.setCompletion(SimCaptureService::Completion::immediate);
    // The left display answers at once and the right one stays silent, so the task has to wait
    // until the limit: still open at 0.99 seconds, done at 1.01, with the left picture kept.
    d.captures.silent = {d.right};
    auto partial = InteractiveSwipeController::capture(services, requests, {});
    d.runtime.advance(0.99);
    EXPECT_FALSE(partial->isDone());
    d.runtime.advance(0.02);
    ASSERT_TRUE(partial->isDone());
    EXPECT_EQ(partial->value()->size(), 1u);
    EXPECT_EQ(partial->value()->count("LEFT"), 1u);

    // A failing capture is missing too.
    d.captures.silent.clear();
    d.sim.setCompletion(SimCaptureService::Completion::failing);
    auto failed = InteractiveSwipeController::capture(services, requests, {});
    d.runtime.drain();
    ASSERT_TRUE(failed->isDone());
    // Failed captures are left out of the result, so callers must look up a display before using
    // it and cannot count on an entry for each one they asked for.
    EXPECT_TRUE(failed->value()->empty());
}

TEST(SwipeCaptures, DestinationsArePreparedAheadAndHandedOverOnce) {
    SwipeDesk d;
    auto& cache = d.swipe->cache;
    // Both displays are declared before anything is stored for them, and before the tickets are
    // taken.
    cache.keepDisplays({"LEFT", "RIGHT"});
    auto packed = SwipePicture::composed(SwipeDesk::solid(40, 20, 0x336699));
    auto live = SwipePicture::captured(SwipeDesk::solid(40, 20, 0x993366));
    ASSERT_TRUE(packed->isPacked());
    cache.storeComposed(packed, "2", "LEFT", cache.ticket("2"));
    cache.storeCapture(live, "2", "RIGHT", cache.ticket("2"));
    cache.storeCapture(live, "3", "LEFT", cache.ticket("3"));

    d.swipe->prepareDestinations({"3"});
    EXPECT_TRUE(d.swipe->preparedPictures.empty());  // live pictures need nothing
    // Three cases at once: "2" has a packed picture on the left and a live one on the right, "3"
    // has just a live one, and "9" has nothing stored. Only the packed picture needs unpacking,
    // hence one entry.
    d.swipe->prepareDestinations({"2", "3", "9"});
    ASSERT_EQ(d.swipe->preparedPictures.size(), 1u);
    auto prepared = d.swipe->preparedPictures.begin()->second.second;

    // The task is handed over before it has run, so the taker receives work already under way. Its
    // entry leaves the table, which makes the taker the one to wait for it.
    EXPECT_EQ(d.swipe->takeDestination(packed), prepared);
    EXPECT_TRUE(d.swipe->preparedPictures.empty());
    // With nothing prepared any more, the second request gets a new task of its own, and both
    // yield a picture after the drain.
    auto second = d.swipe->takeDestination(packed);
    EXPECT_NE(second, prepared);
    d.runtime.drain();
    ASSERT_TRUE(prepared->isDone());
    EXPECT_TRUE(*prepared->value());
    EXPECT_TRUE(*second->value());

    // Discarded before they start: they yield nothing.
    d.swipe->prepareDestinations({"2"});
    // Held here because `discardDestinations` empties the table. The discarded task still finishes
    // on the drain, but with a null frame, so a holder must check for null.
    auto discarded = d.swipe->preparedPictures.begin()->second.second;
    d.swipe->discardDestinations();
    EXPECT_TRUE(d.swipe->preparedPictures.empty());
    d.runtime.drain();
    EXPECT_EQ(*discarded->value(), nullptr);
}

}  // namespace
}  // namespace orvane
