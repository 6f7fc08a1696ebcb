/*
 * Checks what a swipe between workspaces draws on: the cache of pictures per workspace and
 * display, the size of a fallback wallpaper, and the choice of the neighbouring workspace. A
 * picture enters the cache in steps: the connected displays are set, a ticket is taken for the
 * workspace, and the store presents that ticket. A change of displays renews the tickets, so work
 * begun earlier can no longer write its result.
 */
#include <gtest/gtest.h>

#include "Support/UUIDSource.h"
#include "Swipe/SwipePictureCache.h"
#include "Swipe/SwipeTarget.h"
#include "Swipe/WallpaperFallback.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using Cache = SwipePictureCache<std::string>;
using Frames = std::map<std::string, std::string>;

// The order of the members matters: `scoped` refers to `ids` and so comes after it, and `cache`
// comes last, so that it is built and destroyed while the scoped source is in place.
class SwipePictureCacheTest : public ::testing::Test {
  protected:
    SequentialUUIDSource ids;
    ScopedUUIDSource scoped{ids};
    Cache cache;
};

// If an unchanged set renewed the epoch, a ticket held by a capture still under way would stop
// matching and its picture would be dropped for no reason.
TEST_F(SwipePictureCacheTest, TheSameDisplaySetTwiceChangesNothing) {
    cache.keepDisplays({"D1", "D2"});
    const std::string ticket = cache.ticket("W1");
    cache.storeCapture("p", "W1", "D1", ticket);
    const std::string epoch = cache.displayEpoch();
    cache.keepDisplays({"D1", "D2"});
    EXPECT_EQ(cache.displayEpoch(), epoch);
    EXPECT_EQ(cache.ticket("W1"), ticket);
    EXPECT_EQ(*cache.frames("W1"), (Frames{{"D1", "p"}}));
}

// The set given here is empty, as if nothing had changed, yet it counts as a change: having had no
// set is different from having a set without displays.
TEST_F(SwipePictureCacheTest, TheFirstDisplaySetAlwaysRenewsTheEpoch) {
    const std::string epoch = cache.displayEpoch();
    cache.keepDisplays({});
    EXPECT_NE(cache.displayEpoch(), epoch);
}

TEST_F(SwipePictureCacheTest, DroppingADisplayDropsItsPicturesAndRenewsEveryTicket) {
    cache.keepDisplays({"D1", "D2"});
    const std::string w1 = cache.ticket("W1"), w2 = cache.ticket("W2");
    cache.storeComposed("c1", "W1", "D1", w1);
    cache.storeComposed("c2", "W1", "D2", w1);
    cache.storeCapture("k2", "W2", "D2", w2);
    const std::string epoch = cache.displayEpoch();

    cache.keepDisplays({"D1"});
    EXPECT_NE(cache.displayEpoch(), epoch);
    EXPECT_NE(cache.ticket("W1"), w1);
    EXPECT_NE(cache.ticket("W2"), w2);
    EXPECT_EQ(*cache.frames("W1"), (Frames{{"D1", "c1"}}));
    EXPECT_EQ(cache.entries().at("W1").composed, (std::set<std::string>{"D1"}));
    // W2 loses its only picture but keeps its entry, so `frames` gives an empty map here and not
    // null.
    EXPECT_TRUE(cache.frames("W2")->empty());

    // A store under a ticket from before the change is dropped, connected display or not.
    cache.storeCapture("late", "W1", "D1", w1);
    EXPECT_EQ(*cache.frames("W1"), (Frames{{"D1", "c1"}}));
}

TEST_F(SwipePictureCacheTest, RefusedStoresAreDroppedAndMakeNoEntry) {
    cache.keepDisplays({"D1"});
    // Taking the ticket is what makes the entry for W1, so the refused stores below leave an empty
    // map behind and not null.
    const std::string ticket = cache.ticket("W1");
    cache.storeCapture("x", "W1", "D9", ticket);  // not connected
    cache.storeComposed("x", "W1", "D9", ticket);
    EXPECT_TRUE(cache.frames("W1")->empty());

    // The ticket belongs to W1. W5 has no entry to compare it with, and the store must not make
    // one.
    cache.storeCapture("x", "W5", "D1", ticket);  // never ticketed
    EXPECT_EQ(cache.frames("W5"), nullptr);
    cache.keepWorkspaces({"W2"});  // W1 removed: a late store does not bring it back
    cache.storeComposed("x", "W1", "D1", ticket);
    EXPECT_EQ(cache.frames("W1"), nullptr);
    // Naming W2 in `keepWorkspaces` keeps an entry if there is one but makes none, so nothing is
    // left.
    EXPECT_TRUE(cache.entries().empty());
}

TEST_F(SwipePictureCacheTest, AComposedPictureNeverReplacesACapturedOne) {
    struct Step {
        bool captured;
        std::string picture;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string kept;
        bool markedComposed;
    };
    const Case cases[] = {
        {"composed then captured", {{false, "c"}, {true, "k"}}, "k", false},
        {"captured then composed", {{true, "k"}, {false, "c"}}, "k", false},
        {"composed twice", {{false, "c1"}, {false, "c2"}}, "c2", true},
        {"captured twice", {{true, "k1"}, {true, "k2"}}, "k2", false},
    };
    for (const auto& c : cases) {
        // A fresh cache for each case, since a capture left over from an earlier case would refuse
        // the composed pictures of the next.
        Cache local;
        local.keepDisplays({"D1"});
        const std::string ticket = local.ticket("W1");
        for (const auto& step : c.steps) {
            if (step.captured)
                local.storeCapture(step.picture, "W1", "D1", ticket);
            else
                local.storeComposed(step.picture, "W1", "D1", ticket);
        }
        EXPECT_EQ(local.frames("W1")->at("D1"), c.kept) << c.name;
        // The mark has to follow the picture that was kept: a capture that replaces a composed
        // picture also takes D1 out of the composed set, and a refused composed picture must not
        // put it in.
        EXPECT_EQ(local.entries().at("W1").composed.count("D1") == 1, c.markedComposed) << c.name;
    }
}

TEST_F(SwipePictureCacheTest, KeepWorkspacesLeavesTicketsAndEpoch) {
    cache.keepDisplays({"D1"});
    const std::string w1 = cache.ticket("W1");
    // Called only to make an entry for W2, which `keepWorkspaces` then has to remove.
    cache.ticket("W2");
    const std::string epoch = cache.displayEpoch();
    cache.keepWorkspaces({"W1"});
    EXPECT_EQ(cache.displayEpoch(), epoch);
    EXPECT_EQ(cache.ticket("W1"), w1);
    EXPECT_EQ(cache.frames().count("W2"), 0u);
}

// One factor serves both sides, the smaller of the two ratios and at most 1. For 2560 × 1600 in
// 1920 × 1080 the ratios are 0.75 and 0.675, so the result is 1728 × 1080. Sides are then rounded
// and kept at 1 or more, which is how a picture of zero size becomes 1 × 1.
TEST(WallpaperFallback, ShrinksThePixelSizeToFitThePointsNeverEnlarging) {
    struct Case {
        WallpaperFallback::Size points, pixels, expected;
    };
    const Case cases[] = {
        {{1920, 1080}, {2560, 1600}, {1728, 1080}},
        {{1440, 900}, {2880, 1800}, {1440, 900}},
        {{1440, 900}, {1000, 700}, {1000, 700}},
        {{1440, 900}, {0, 0}, {1, 1}},
        {{3, 3}, {2, 5}, {1, 3}},  // 1.2 rounds down
        {{5, 2}, {5, 4}, {3, 2}},  // 2.5 rounds away from zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(WallpaperFallback::size(c.points, c.pixels), c.expected)
            << c.pixels.width << "x" << c.pixels.height;
}

// Swiping left leads to the next workspace in the list and right to the one before it. At an end
// there is still a target, with the active workspace and no neighbour, and the list does not wrap
// round.
TEST(SwipeTarget, NeighboursInTheListAndNoneAtTheEnds) {
    using testing::StateBuilder;
    auto state = [](const char* active) {
        return StateBuilder()
            .workspace("1", "One")
            .workspace("2", "Two")
            .workspace("3", "Three")
            .active(active)
            .build();
    };
    using T = SwipeTarget;
    struct Case {
        const char* active;
        SwipeDirection direction;
        std::optional<SwipeTarget> expected;
    };
    const Case cases[] = {
        {"1", SwipeDirection::left, T{"1", "2"}},
        {"1", SwipeDirection::right, T{"1", std::nullopt}},
        {"3", SwipeDirection::left, T{"3", std::nullopt}},
        {"3", SwipeDirection::right, T{"3", "2"}},
        {"2", SwipeDirection::right, T{"2", "1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(swipeTarget(state(c.active), c.direction), c.expected) << c.active;
    OrvaneState lost = state("1");
    // The active workspace is not in the list, so it has no position to count from. The result is
    // no target whatever, unlike at an end of the list.
    lost.activeWorkspaceID = "9";
    EXPECT_EQ(swipeTarget(lost, SwipeDirection::left), std::nullopt);
}

}  // namespace
}  // namespace orvane
