// The palette's icon cache on virtual time with a recording icon source: one drawing per
// path, the rows' bitmap size, coalesced notifications, and the source's own image where
// drawing fails.

#include "Omnibox/PaletteIconCache.h"

#include <gtest/gtest.h>

#include "Images.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"

namespace orvane {
namespace {

using platform::ManualRuntime;

// Drives the icon cache with a source that notes each requested path in `asked` and a listener
// that counts notifications in `calls`. Draining the runtime runs the queued drawing, while
// advancing it also moves the clock, which the notifications wait for. The source gives
// "broken.desktop" an image whose draw handler fails. `asked` is declared before the cache that
// writes to it, and the cache before the listener registered with it.
struct Icons : ::testing::Test {
    ManualRuntime runtime;
    std::vector<std::string> asked;
    PaletteIconCache cache{runtime, [this](const std::string& path) {
                               asked.push_back(path);
                               if (path == "broken.desktop")
                                   return std::make_shared<ui::Image>(
                                       64, 64,
                                       ui::Image::DrawHandler([](ui::Canvas&) { return false; }));
                               return ui::Images::standInIcon(path);
                           }};
    int calls = 0;
    std::string listener = cache.addListener([this] { ++calls; });
};

TEST_F(Icons, AMissQueuesOnceAndTheDrawnIconIsTheRowsBitmap) {
    EXPECT_EQ(cache.icon("mail.desktop"), nullptr);
    // Still a miss, as nothing has been drained, but the path is already queued and isn't asked
    // for again.
    EXPECT_EQ(cache.icon("mail.desktop"), nullptr);
    runtime.drain();
    EXPECT_EQ(asked, std::vector<std::string>{"mail.desktop"});

    const auto icon = cache.icon("mail.desktop");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 26);
    ASSERT_NE(icon->bitmap(), nullptr);
    // 52 pixels for a width of 26 points, so two pixels per point.
    EXPECT_EQ(icon->bitmap()->width(), 52);
    EXPECT_EQ(icon->bitmap()->height(), 52);
    EXPECT_GT(icon->bitmap()->alpha(26, 26), 0.9);
    // A hit returns the same object and draws nothing new.
    EXPECT_EQ(cache.icon("mail.desktop"), icon);
}

TEST_F(Icons, AnIconThatCannotBeDrawnIsStoredAsTheSourceGaveIt) {
    cache.render({"broken.desktop"});
    runtime.drain();
    const auto icon = cache.icon("broken.desktop");
    ASSERT_NE(icon, nullptr);
    // The source's 64 points are kept, not the rows' 26, and there is no bitmap.
    EXPECT_EQ(icon->width(), 64);
    EXPECT_EQ(icon->bitmap(), nullptr);
}

TEST_F(Icons, ListenersHearOncePerBatchAfterTheDelay) {
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i) paths.push_back("app" + std::to_string(i) + ".desktop");
    cache.render(paths);
    runtime.drain();
    EXPECT_EQ(asked, paths);
    runtime.advance(0.04);
    EXPECT_EQ(calls, 0);
    // 0.04 + 0.02 = 0.06 s: the delay ends between the two checks, with one call for all 300
    // icons.
    runtime.advance(0.02);
    EXPECT_EQ(calls, 1);

    cache.render({"late.desktop", "later.desktop"});
    runtime.advance(0.1);
    EXPECT_EQ(calls, 2);

    // The icon is drawn, but the listener leaves before the delay is over and so isn't called.
    cache.render({"last.desktop"});
    runtime.drain();
    cache.removeListener(listener);
    runtime.advance(0.1);
    EXPECT_EQ(calls, 2);
}

TEST_F(Icons, NothingNewQueuesNothing) {
    cache.render({"mail.desktop"});
    runtime.drain();
    // Lets the notification's timer run out, so that the pending count starts from zero.
    runtime.advance(0.1);
    EXPECT_EQ(runtime.pendingCount(), 0u);
    cache.render({});
    cache.render({"mail.desktop"});
    EXPECT_EQ(runtime.pendingCount(), 0u);
    EXPECT_EQ(asked.size(), 1u);
}

TEST(WorkspaceIcons, ABundleWithoutAnIconFileGetsTheStandIn) {
    ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    const auto icon = PaletteIconCache::workspaceIcon(desktop, "/Applications/Mail.app");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 52);
}

}  // namespace
}  // namespace orvane
