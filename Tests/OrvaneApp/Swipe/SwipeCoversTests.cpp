// The swipe's cover windows on the sim window host and virtual time: stages, the strip,
// the outgoing pictures and the pool.

#include <gtest/gtest.h>

#include "OrvaneApp/Swipe/SwipeFixture.h"
#include "Sim/SimWindow.h"

namespace orvane {
namespace {

using testing::SwipeDesk;
using Stage = InteractiveSwipeController::Stage;
constexpr std::uint32_t outgoingColour = 0xCC2200, edgeColour = 0xEEEE00, incomingColour = 0x0044EE,
                        wallpaperColour = 0x22AA44;

double shiftOf(const std::shared_ptr<ui::View>& view) {
    return view->layer().transform.translateX;
}

/// A swipe towards "2", whose picture on LEFT is live and on RIGHT none (RIGHT has a
/// wallpaper).
struct CoverDesk : SwipeDesk {
    CoverDesk() {
        swipe->cache.keepDisplays({"LEFT", "RIGHT"});
        swipe->cache.storeCapture(SwipePicture::captured(solid(160, 100, incomingColour)), "2",
                                  "LEFT", swipe->cache.ticket("2"));
        swipe->wallpapers["RIGHT"] = SwipePicture::captured(solid(120, 80, wallpaperColour));
    }
    std::map<std::string, SharedFrameTask> build(SwipeDirection direction,
                                                 std::optional<std::string> to = "2") {
        swipe->direction = direction;
        auto pending = swipe->buildStages({"1", std::move(to)});
        runtime.drain();
        return pending;
    }
    const Stage& stage(const std::string& uuid) { return *swipe->stages.at(uuid); }
    /// LEFT's outgoing picture: its left tenth in the edge colour.
    InteractiveSwipeController::FrameTable outgoing() {
        auto picture = solid(320, 200, outgoingColour);
        cairo_surface_t* target = cairo_image_surface_create_for_data(
            picture->surface()->baseAddress(), CAIRO_FORMAT_ARGB32, 320, 200,
            picture->surface()->bytesPerRow());
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 0xEE / 255.0, 0xEE / 255.0, 0);
        cairo_rectangle(cr, 0, 0, 32, 200);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(target);
        return {{"LEFT", picture}};
    }
};

TEST(SwipeCovers, CoversEveryFollowingDisplayWithAPooledClickThroughWindow) {
    CoverDesk d;
    auto pending = d.build(SwipeDirection::left);
    EXPECT_TRUE(pending.empty());
    ASSERT_EQ(d.swipe->stages.size(), 2u);
    EXPECT_TRUE(d.swipe->coverIsUp);
    for (const auto& [uuid, window] : d.swipe->pool) {
        EXPECT_EQ(window->level(), 1000) << uuid;
        EXPECT_TRUE(window->ignoresMouse());
        EXPECT_FALSE(window->hasShadow());
        EXPECT_EQ(window->collectionBehavior(), 0x111u);
        EXPECT_TRUE(d.host.window(window->number())->isOpaque());
        // An opaque window shown before its picture would show black.
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_EQ(d.swipe->pool.at("RIGHT")->frame(), (platform::ScreenRect{1600, 200, 1200, 800}));
    EXPECT_EQ(d.swipe->coverIDs(), (std::set<std::uint32_t>{d.swipe->pool.at("LEFT")->number(),
                                                            d.swipe->pool.at("RIGHT")->number()}));
    // Until the outgoing pictures arrive a cover is clear where the incoming one is not.
    EXPECT_EQ(d.stage("LEFT").root->layer().backgroundColor, std::nullopt);

    // Shown with the pictures; a display whose picture did not come gets a window that
    // blends, so that the destination slides over the live display.
    d.swipe->installOutgoing(d.outgoing());
    d.runtime.drain();
    const auto& left = d.swipe->pool.at("LEFT");
    EXPECT_EQ(d.stage("LEFT").window, left);
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(left->alpha(), 1);
    ASSERT_EQ(d.swipe->clearPool.count("RIGHT"), 1u);
    const auto& right = d.swipe->clearPool.at("RIGHT");
    EXPECT_EQ(d.stage("RIGHT").window, right);
    EXPECT_FALSE(d.host.window(right->number())->isOpaque());
    EXPECT_TRUE(right->isVisible());
    EXPECT_FALSE(d.swipe->pool.at("RIGHT")->isVisible());
    EXPECT_TRUE(right->ignoresMouse());
    EXPECT_EQ(right->level(), 1000);
    EXPECT_EQ(right->frame(), (platform::ScreenRect{1600, 200, 1200, 800}));
    EXPECT_EQ(d.pixel("RIGHT", 300, 400).second, 0);
    EXPECT_EQ(d.swipe->coverIDs().count(right->number()), 1u);

    // A second build reuses each window and replaces its stage and content.
    const auto makes = d.host.counters().makes;
    const auto contentSets = d.host.counters().contentSets;
    const auto firstRoot = d.stage("LEFT").root;
    const auto number = d.swipe->pool.at("LEFT")->number();
    d.build(SwipeDirection::left);
    EXPECT_EQ(d.host.counters().contentSets, contentSets);
    auto pictures = d.outgoing();
    pictures["RIGHT"] = SwipeDesk::solid(120, 80, outgoingColour);
    d.swipe->installOutgoing(pictures);
    EXPECT_EQ(d.host.counters().makes, makes);
    EXPECT_EQ(d.host.counters().contentSets, contentSets + 2);
    EXPECT_EQ(d.stage("RIGHT").window, d.swipe->pool.at("RIGHT"));
    EXPECT_EQ(d.swipe->pool.at("LEFT")->number(), number);
    EXPECT_NE(d.stage("LEFT").root, firstRoot);
}

TEST(SwipeCovers, TheStripSlidesByProgressInTheSwipesDirection) {
    struct Case {
        SwipeDirection direction;
        double progress;
        double shift;  // of LEFT, 1600 wide
    };
    const Case cases[] = {
        {SwipeDirection::left, 0, 0},        {SwipeDirection::left, 1, -1600},
        {SwipeDirection::left, 1.06, -1696}, {SwipeDirection::right, 0, 0},
        {SwipeDirection::right, 1, 1600},    {SwipeDirection::right, 1.06, 1696},
    };
    for (const auto& c : cases) {
        CoverDesk d;
        d.build(c.direction);
        const double beside = c.direction == SwipeDirection::left ? 1600 : -1600;
        EXPECT_EQ(d.stage("LEFT").incoming->frame(), (ui::ViewRect{beside, 0, 1600, 1000}));
        d.swipe->progress = c.progress;
        d.swipe->applyProgress(false);
        EXPECT_DOUBLE_EQ(shiftOf(d.stage("LEFT").strip), c.shift) << c.progress;
        EXPECT_DOUBLE_EQ(shiftOf(d.stage("RIGHT").strip), c.shift * 1200 / 1600) << c.progress;
        EXPECT_TRUE(d.stage("LEFT").old->layer().transform.translateY == 0);
        if (c.progress == 1) {
            // The incoming picture covers the display exactly; the wallpaper on RIGHT (shown
            // without outgoing pictures, so over nothing else).
            d.swipe->installOutgoing({});
            EXPECT_EQ(d.pixel("LEFT", 4, 4), std::make_pair(incomingColour, 255));
            EXPECT_EQ(d.pixel("LEFT", 1596, 996), std::make_pair(incomingColour, 255));
            EXPECT_EQ(d.pixel("RIGHT", 600, 400), std::make_pair(wallpaperColour, 255));
        }
    }
}

TEST(SwipeCovers, TheOutgoingPictureShowsOverTheDisplayThenCatchesUpWithTheStrip) {
    CoverDesk d;
    d.build(SwipeDirection::left);
    d.swipe->progress = 0.25;
    d.swipe->applyProgress(false);
    d.swipe->installOutgoing(d.outgoing());
    d.runtime.drain();
    const Stage& left = d.stage("LEFT");
    EXPECT_TRUE(left.hasOutgoing);
    // Exactly over the display, under the incoming picture's first quarter.
    EXPECT_DOUBLE_EQ(shiftOf(left.old), 400);
    EXPECT_EQ(d.pixel("LEFT", 4, 4), std::make_pair(edgeColour, 255));
    EXPECT_EQ(d.pixel("LEFT", 1180, 500), std::make_pair(outgoingColour, 255));
    EXPECT_EQ(d.pixel("LEFT", 1220, 500), std::make_pair(incomingColour, 255));
    EXPECT_EQ(left.root->layer().backgroundColor, ui::Color::black());
    // Only covers with a picture turn opaque; RIGHT stays clear apart from its incoming.
    EXPECT_FALSE(d.stage("RIGHT").hasOutgoing);
    EXPECT_EQ(d.stage("RIGHT").root->layer().backgroundColor, std::nullopt);
    EXPECT_EQ(d.pixel("RIGHT", 300, 400).second, 0);

    d.runtime.advance(0.045);
    EXPECT_GT(shiftOf(left.old), 0);
    EXPECT_LT(shiftOf(left.old), 400);
    d.runtime.advance(0.045 + 1.0 / 60);  // values land on the animator's next frame
    EXPECT_DOUBLE_EQ(shiftOf(left.old), 0);
    // The strip, and with it the incoming picture, never moved.
    EXPECT_DOUBLE_EQ(shiftOf(left.strip), -400);
    EXPECT_EQ(left.incoming->frame(), (ui::ViewRect{1600, 0, 1600, 1000}));
    // Now in its slot on the strip: its left edge has slid off the display.
    EXPECT_EQ(d.pixel("LEFT", 4, 4), std::make_pair(outgoingColour, 255));
    EXPECT_EQ(d.pixel("LEFT", 1220, 500), std::make_pair(incomingColour, 255));
}

TEST(SwipeCovers, PicturesOfTheDisplaysOwnSizeAreCopiedWhereTheyWouldBeDrawn) {
    // At one pixel a point the 1600 × 1000 pictures are copied; at a quarter they are drawn
    // through the views. Both must agree, the black root showing past the overshoot.
    CoverDesk d;
    d.swipe->cache.storeCapture(
        SwipePicture::captured(SwipeDesk::solid(1600, 1000, incomingColour)), "2", "LEFT",
        d.swipe->cache.ticket("2"));
    d.build(SwipeDirection::left);
    d.swipe->installOutgoing({{"LEFT", SwipeDesk::solid(1600, 1000, outgoingColour)}});
    d.runtime.advance(0.2);
    const auto number = d.swipe->pool.at("LEFT")->number();
    for (double progress : {0.25, 1.06}) {
        d.swipe->progress = progress;
        d.swipe->applyProgress(false);
        const platform::PixelBuffer copied = d.host.render(number, 1);
        auto at = [&](int x) {
            const std::uint8_t* p = copied.at(x, 500);
            return std::make_pair(std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0],
                                  int(p[3]));
        };
        for (int x : {8, 1180, 1220, 1496, 1512, 1592}) {
            EXPECT_EQ(at(x), d.pixel("LEFT", x, 500)) << progress << " at " << x;
        }
    }
    EXPECT_EQ(d.pixel("LEFT", 1592, 500), std::make_pair(0u, 255));
}

TEST(SwipeCovers, AnimatedProgressJoinsTheCallersTransaction) {
    CoverDesk d;
    d.build(SwipeDirection::right);
    bool completed = false;
    d.animator.beginTransaction();
    d.swipe->progress = 1;
    d.swipe->applyProgress(true, 0.3);
    d.animator.commitTransaction([&] { completed = true; });
    d.runtime.advance(0.15);
    EXPECT_GT(shiftOf(d.stage("LEFT").strip), 0);
    EXPECT_LT(shiftOf(d.stage("LEFT").strip), 1600);
    EXPECT_FALSE(completed);
    d.runtime.advance(0.2);
    EXPECT_DOUBLE_EQ(shiftOf(d.stage("LEFT").strip), 1600);
    EXPECT_TRUE(completed);
}

TEST(SwipeCovers, TheIncomingPictureComesFromTheCacheTheWallpaperOrNothing) {
    {  // A packed destination arrives later: its task is handed back, the layer empty.
        CoverDesk d;
        d.swipe->cache.storeComposed(SwipePicture::composed(SwipeDesk::solid(60, 40, 0x111111)),
                                     "2", "RIGHT", d.swipe->cache.ticket("2"));
        auto pending = d.build(SwipeDirection::left);
        ASSERT_EQ(pending.size(), 1u);
        ASSERT_EQ(pending.count("RIGHT"), 1u);
        EXPECT_EQ(d.stage("RIGHT").incoming->layer().contents, nullptr);
        EXPECT_NE(d.stage("LEFT").incoming->layer().contents, nullptr);
        EXPECT_TRUE(*pending.at("RIGHT")->value());
    }
    {  // No entry for the destination: each display's wallpaper, or nothing.
        CoverDesk d;
        EXPECT_TRUE(d.build(SwipeDirection::right, "3").empty());
        EXPECT_EQ(d.stage("LEFT").incoming->layer().contents, nullptr);
        EXPECT_NE(d.stage("RIGHT").incoming->layer().contents, nullptr);
    }
    {  // A packed wallpaper is unpacked like a packed destination.
        CoverDesk d;
        d.swipe->wallpapers["RIGHT"] =
            SwipePicture::composed(SwipeDesk::solid(120, 80, wallpaperColour));
        ASSERT_TRUE(d.swipe->wallpapers.at("RIGHT")->isPacked());
        auto pending = d.build(SwipeDirection::left);
        ASSERT_EQ(pending.count("RIGHT"), 1u);
        EXPECT_EQ(d.stage("RIGHT").incoming->layer().contents, nullptr);
        ASSERT_TRUE(pending.at("RIGHT")->value());
        const SharedSurfaceFrame restored = *pending.at("RIGHT")->value();
        ASSERT_NE(restored, nullptr);
        const std::uint8_t* p = restored->surface()->pixel(60, 40);
        EXPECT_EQ((std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]), wallpaperColour);
    }
    {  // No destination: no incoming layer at all.
        CoverDesk d;
        EXPECT_TRUE(d.build(SwipeDirection::left, std::nullopt).empty());
        EXPECT_EQ(d.stage("LEFT").incoming, nullptr);
        EXPECT_EQ(d.stage("LEFT").strip->subviews().size(), 1u);
    }
}

TEST(SwipeCovers, FrozenDisplaysGetNoCover) {
    CoverDesk d;
    d.frozen = {"RIGHT"};
    d.build(SwipeDirection::left);
    EXPECT_EQ(d.swipe->stages.count("RIGHT"), 0u);
    EXPECT_EQ(d.swipe->pool.count("RIGHT"), 0u);

    CoverDesk all;
    all.frozen = {"LEFT", "RIGHT"};
    EXPECT_TRUE(all.build(SwipeDirection::left).empty());
    EXPECT_TRUE(all.swipe->stages.empty());
    EXPECT_FALSE(all.swipe->coverIsUp);
    all.swipe->carried = InteractiveSwipeController::Carried{};
    all.build(SwipeDirection::left);
    EXPECT_TRUE(all.swipe->coverIsUp);
}

TEST(SwipeCovers, ForgettingDisplaysDropsOnlyThoseThatWentAway) {
    CoverDesk d;
    d.build(SwipeDirection::left);
    d.swipe->wallpapers["LEFT"] = SwipePicture::captured(SwipeDesk::solid(10, 10, 0));
    const std::string epoch = d.swipe->cache.displayEpoch();
    const std::string ticket = d.swipe->cache.ticket("2");
    const auto orderOuts = d.host.counters().orderOuts;
    const auto frameSets = d.host.counters().frameSets;

    d.swipe->forgetDisplaysExcept({"LEFT", "RIGHT"});
    EXPECT_EQ(d.host.counters().orderOuts, orderOuts);
    EXPECT_EQ(d.host.counters().frameSets, frameSets);
    EXPECT_EQ(d.swipe->wallpapers.size(), 2u);
    EXPECT_EQ(d.swipe->cache.displayEpoch(), epoch);
    EXPECT_EQ(d.swipe->cache.ticket("2"), ticket);

    auto right = d.swipe->pool.at("RIGHT");
    d.swipe->forgetDisplaysExcept({"LEFT"});
    EXPECT_FALSE(right->isVisible());
    EXPECT_EQ(d.swipe->pool.count("RIGHT"), 0u);
    EXPECT_EQ(d.swipe->wallpapers.count("RIGHT"), 0u);
    EXPECT_NE(d.swipe->cache.displayEpoch(), epoch);
    EXPECT_EQ(d.swipe->pool.count("LEFT"), 1u);
}

}  // namespace
}  // namespace orvane
