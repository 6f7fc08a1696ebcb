// The swipe's composition of hidden workspaces' pictures on the sim and virtual time: its
// rate limit, its refusals, the display epoch, covers going up mid-run, and the wallpapers
// table with its desktop-picture files.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "Bitmap.h"
#include "OrvaneApp/Swipe/SwipeFixture.h"
#include "PNG.h"
#include "Swipe/PreviewComposition.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using platform::SimCaptureService;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TemporaryDirectory;
using testing::writeFileText;

/// The swipe desk with a trace, the desktop as its workspace, and `specs` as the preview
/// plan: workspaces "2" and "3" each with one window on "RIGHT".
struct CompositionDesk : testing::SwipeDesk {
    // Declared ahead of `trace`, because members are built in declaration order and the
    // initialiser of `trace` calls marker(), which writes into this folder.
    TemporaryDirectory folder;
    InputTrace trace{marker(), (folder.path() / "trace.log").string(), runtime.clock()};
    platform::Pid app = desktop.launchApp({.bundleID = "com.example.editor"});
    // Frames are in desktop coordinates: "RIGHT" starts at x = 1600, so x = 1700 lies 100 points
    // inside it.
    platform::WindowNumber two = desktop.openWindow({.pid = app, .frame = {1700, 100, 300, 200}});
    platform::WindowNumber three = desktop.openWindow({.pid = app, .frame = {2000, 300, 300, 200}});
    std::vector<WorkspacePreviewSpec> specs{{"2", "RIGHT", {{two, {1700, 100, 300, 200}}}},
                                            {"3", "RIGHT", {{three, {2000, 300, 300, 200}}}}};

    CompositionDesk() {
        // Replaces the controller the base class made, so that this one reports to `trace` and is
        // handed the desktop as its workspace.
        swipe = InteractiveSwipeController::create(
            {OverlayContext{runtime, host, desktop, animator, *text, theme}, captures,
             platform::ScreenCapture::none(), trace, &desktop},
            {});
        // Returns a copy of `specs` as it stands at the time of the call, so a test changes the
        // plan for later runs by editing the member.
        swipe->previewSpecs = [this] { return specs; };
        runtime.drain();
    }
    /// Work still out (deferred captures, a run) ends before the desk goes.
    ~CompositionDesk() { runtime.advance(5); }
    std::string marker() {
        writeFileText(folder.path() / "marker", "");
        return (folder.path() / "marker").string();
    }
    double now() { return runtime.clock().uptimeSeconds(); }
    std::string lines() {
        trace.flush();
        std::ifstream in(folder.path() / "trace.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Tells whether a composed picture for "RIGHT" is held. A captured picture does not count, and
    // a workspace without an entry gives false.
    bool composed(const std::string& workspaceID) {
        auto entry = swipe->cache.entries().find(workspaceID);
        return entry != swipe->cache.entries().end() && entry->second.composed.count("RIGHT");
    }
    /// Advances in steps of `step` until `done` or `limit` seconds passed.
    void advanceUntil(const std::function<bool()>& done, double step, double limit = 10) {
        // `done` is asked before each step, so a condition already met moves no time. Running into
        // `limit` fails nothing, so callers must check the outcome themselves.
        for (double t = 0; t < limit && !done(); t += step) runtime.advance(step);
    }
};

TEST(SwipeComposition, ComposesWhatHasNoCapturedPictureAndWaitsTwentySecondsUnforced) {
    CompositionDesk d;
    d.swipe->composePreviews(true, std::nullopt);
    EXPECT_TRUE(d.swipe->composing);
    // Set as the run starts, not as it ends, so the twenty seconds are counted from here.
    const double started = d.swipe->lastComposed;
    d.runtime.drain();
    EXPECT_FALSE(d.swipe->composing);
    EXPECT_TRUE(d.composed("2"));
    EXPECT_TRUE(d.composed("3"));
    ASSERT_NE(d.swipe->cache.frames("2"), nullptr);
    EXPECT_TRUE(d.swipe->cache.frames("2")->at("RIGHT")->isPacked());
    // The wallpapers were merged at points, and are held packed.
    ASSERT_EQ(d.swipe->wallpapers.size(), 2u);
    const SwipePicture& left = *d.swipe->wallpapers.at("LEFT");
    ASSERT_TRUE(left.isPacked());
    EXPECT_EQ(left.frame(), nullptr);
    // "LEFT" has two pixels a point, so a picture at full pixels would be 3200 wide; 1600 shows
    // one pixel a point.
    EXPECT_EQ(left.packed()->width(), 1600);
    // The run ends within drain(), which lets no virtual time pass, hence exactly 0 ms.
    EXPECT_THAT(d.lines(), HasSubstr("swipe previews composed=2 of 2 in 0 ms"));

    // Lands exactly 20 s after the start of the run, where an unforced call is still refused; one
    // millisecond more lets it through.
    d.runtime.advance(20 - (d.now() - started));
    d.swipe->composePreviews(false, std::nullopt);
    EXPECT_FALSE(d.swipe->composing);
    EXPECT_EQ(d.swipe->lastComposed, started);
    d.runtime.advance(0.001);
    d.swipe->composePreviews(false, std::nullopt);
    EXPECT_TRUE(d.swipe->composing);
    EXPECT_GT(d.swipe->lastComposed, started);
}

TEST(SwipeComposition, NothingStartsWhileRunningUnderCoversOrWithOnlyCapturedPictures) {
    {
        CompositionDesk d;
        // Each capture answers 0.1 s late, so the run is still out when the second call comes at
        // 0.05 s.
        d.sim.setCompletion(SimCaptureService::Completion::deferred, 0.1);
        d.swipe->composePreviews(true, std::nullopt);
        const double started = d.swipe->lastComposed;
        d.runtime.advance(0.05);
        d.swipe->composePreviews(true, std::nullopt);
        // Time has moved by 0.05 s, so a second start would have left a later value here. Forcing
        // does not get past a run in progress.
        EXPECT_EQ(d.swipe->lastComposed, started);
    }
    {
        CompositionDesk d;
        d.swipe->coverIsUp = true;
        d.swipe->composePreviews(true, std::nullopt);
        EXPECT_FALSE(d.swipe->composing);
        // Minus infinity is the value before any run, so it shows that none was started. It also
        // makes any wait since the last run count as over.
        EXPECT_EQ(d.swipe->lastComposed, -std::numeric_limits<double>::infinity());
    }
    {
        CompositionDesk d;
        // With a captured picture on "RIGHT" for both planned workspaces, even a forced call finds
        // nothing to compose.
        for (const char* workspace : {"2", "3"})
            d.swipe->cache.storeCapture(SwipePicture::captured(testing::SwipeDesk::solid(4, 4, 1)),
                                        workspace, "RIGHT", d.swipe->cache.ticket(workspace));
        d.swipe->composePreviews(true, std::nullopt);
        EXPECT_FALSE(d.swipe->composing);
        EXPECT_EQ(d.swipe->lastComposed, -std::numeric_limits<double>::infinity());
        // The refusal comes before the shareable content is asked for, so a call with nothing to
        // do costs no query.
        EXPECT_EQ(d.captures.queries, 0);
    }
}

TEST(SwipeComposition, DisplaysChangingWhileWallpapersLoadStoreNothingAndComposeNothing) {
    CompositionDesk d;
    d.swipe->loadWallpapersAndPreviews();
    // Comes between the start of the loading and its results, so these return to a changed display
    // epoch and are dropped, along with the composition that would have followed.
    d.swipe->cache.keepDisplays({"LEFT", "RIGHT"});
    d.runtime.drain();
    EXPECT_TRUE(d.swipe->wallpapers.empty());
    EXPECT_FALSE(d.swipe->composing);
    EXPECT_EQ(d.swipe->lastComposed, -std::numeric_limits<double>::infinity());

    // Unchanged, the same call fills the table and composes with those wallpapers.
    d.swipe->loadWallpapersAndPreviews();
    d.runtime.drain();
    EXPECT_EQ(d.swipe->wallpapers.size(), 2u);
    EXPECT_TRUE(d.composed("2"));
}

TEST(SwipeComposition, DisplaysChangingWhileComposingDropTheResultAndComposeAgainAtOnce) {
    CompositionDesk d;
    d.sim.setCompletion(SimCaptureService::Completion::deferred, 0.1);
    d.swipe->composePreviews(true, std::nullopt);
    d.runtime.advance(0.15);  // the wallpapers are in, the run goes on
    d.swipe->cache.keepDisplays({"LEFT", "RIGHT"});
    // The helper gives up after 10 s, less than the twenty-second wait, so success also shows that
    // the second run was not held back by it.
    d.advanceUntil([&] { return d.composed("2") && d.composed("3") && !d.swipe->composing; }, 0.05);
    EXPECT_TRUE(d.composed("2"));
    EXPECT_TRUE(d.composed("3"));
    // Only the second run reports.
    const std::string lines = d.lines();
    // Equal first and last positions mean one match or none; the next check rules out none.
    EXPECT_EQ(lines.find("swipe previews composed="), lines.rfind("swipe previews composed="));
    EXPECT_THAT(lines, HasSubstr("composed=2 of 2"));
}

TEST(SwipeComposition, CoversGoingUpStopTheRunBeforeItsNextSpecAndKeepEveryWallpaper) {
    CompositionDesk d;
    d.sim.setCompletion(SimCaptureService::Completion::deferred, 0.1);
    d.swipe->composePreviews(true, std::nullopt);
    // Both wallpapers are in after 0.2 s; the bars of "RIGHT" are being taken.
    d.runtime.advance(0.25);
    ASSERT_TRUE(d.swipe->composing);
    // Set while a capture is still out. The run is not cut off here but ends by itself once it
    // sees the covers, before composing a picture.
    d.swipe->coverIsUp = true;
    d.runtime.advance(5);
    EXPECT_FALSE(d.swipe->composing);
    EXPECT_FALSE(d.composed("2"));
    EXPECT_FALSE(d.composed("3"));
    EXPECT_EQ(d.swipe->wallpapers.size(), 2u);
    // A stopped run still writes its line, unlike one whose result is dropped for a display
    // change.
    EXPECT_THAT(d.lines(), HasSubstr("composed=0 of 2"));
}

TEST(SwipeComposition, ASpoiledRunIsTriedAgainSoonAFewTimesAndHoldsBackNoLift) {
    {
        CompositionDesk d;
        d.sim.setCompletion(SimCaptureService::Completion::failing);
        d.swipe->composePreviews(true, std::nullopt);
        d.runtime.advance(0.5);
        EXPECT_FALSE(d.swipe->composing);
        EXPECT_FALSE(d.composed("2"));
        // The lift's unforced call is not refused for 20 s by a run that made nothing.
        EXPECT_TRUE(
            PreviewComposition::mayStart(false, false, false, d.now(), d.swipe->lastComposed));
        d.sim.setCompletion(SimCaptureService::Completion::immediate);
        // Nothing calls composePreviews() again: the retry left by the failed run does the work,
        // now that captures succeed.
        d.runtime.advance(InteractiveSwipeController::composeRetryDelay);
        EXPECT_TRUE(d.composed("2"));
        EXPECT_TRUE(d.composed("3"));
    }
    {
        // A run that can never make its pictures stops being retried.
        CompositionDesk d;
        d.sim.setCompletion(SimCaptureService::Completion::failing);
        d.swipe->composePreviews(true, std::nullopt);
        d.runtime.advance(120);
        const std::string lines = d.lines();
        std::size_t runs = 0;
        // Counts the runs by their trace lines; searching on from `at + 1` steps past the match
        // just found.
        for (auto at = lines.find("composed=0 of 2"); at != std::string::npos;
             at = lines.find("composed=0 of 2", at + 1))
            ++runs;
        // The first run plus its retries. The 120 s above leave room for more, so an endless retry
        // would show as a higher count.
        EXPECT_EQ(runs, 1u + InteractiveSwipeController::composeRetries);
    }
}

TEST(SwipeComposition, APictureOfALayoutTheModelLeftIsDroppedAndMadeAgain) {
    CompositionDesk d;
    d.swipe->composePreviews(true, std::nullopt);
    d.runtime.drain();
    ASSERT_TRUE(d.composed("3"));
    // Workspace 3's window now stands elsewhere; workspace 2 shows nothing any more.
    d.specs = {{"3", "RIGHT", {{d.three, {1600, 0, 640, 800}}}}};
    d.swipe->modelChanged();
    // Just past the delay that modelChanged() sets before composing again.
    d.runtime.advance(InteractiveSwipeController::composeAfterChange + 0.01);
    // frames() may return null for a workspace without pictures, so the pointer is tested before
    // count().
    EXPECT_FALSE(d.swipe->cache.frames("2") && d.swipe->cache.frames("2")->count("RIGHT"));
    d.runtime.drain();
    EXPECT_TRUE(d.composed("3"));
    // The windows each picture was made from are kept by workspace and display; comparing them
    // with the plan is what reveals a stale picture.
    EXPECT_EQ(d.swipe->composedFrom.at({"3", "RIGHT"}), d.specs[0].windows);
    // A swipe starting meanwhile drops a picture gone stale at once.
    d.specs[0].windows[0].frame.width = 320;
    // The plan now says 320 wide where the picture was made from 640. prepare() notices this
    // itself, with no modelChanged() and no delay.
    d.swipe->prepare();
    EXPECT_FALSE(d.composed("3"));
    d.swipe->cancelPreparation();
}

TEST(SwipeComposition, TheCountIncludesPicturesDroppedForACapturedOne) {
    CompositionDesk d;
    // Not drained yet, so the capture stored next arrives while the run is still out.
    d.swipe->composePreviews(true, std::nullopt);
    // Captured meanwhile: the composed one is dropped, and still counted.
    d.swipe->cache.storeCapture(SwipePicture::captured(testing::SwipeDesk::solid(4, 4, 1)), "2",
                                "RIGHT", d.swipe->cache.ticket("2"));
    d.runtime.drain();
    EXPECT_FALSE(d.composed("2"));
    EXPECT_TRUE(d.composed("3"));
    EXPECT_THAT(d.lines(), HasSubstr("composed=2 of 2"));
}

TEST(SwipeComposition, ADisplayWithoutAWallpaperTakesItsDesktopPictureFileUnlessItIsTheDefault) {
    CompositionDesk d;
    // 60 × 40 has the same 3:2 shape as the 1200 × 800 of "RIGHT", so it fills that display at
    // twenty times its size, without bars or cropping.
    ui::Bitmap picture(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // Rows are reached through the stride, since they may be longer than width × 4 bytes.
            // The bytes run blue, green, red, alpha.
            std::uint8_t* p = picture.data() + y * picture.stride() + x * 4;
            p[0] = 0x30, p[1] = 0x80, p[2] = 0xC0, p[3] = 0xFF;  // 0xC08030
        }
    const auto file = (d.folder.path() / "desk.png").string();
    ASSERT_TRUE(ui::PNG::write(picture, file));
    // Without wallpaper windows, and with display captures failing, the desktop-picture file is
    // the one source left.
    d.desktop.setWallpaperWindows(false);
    d.desktop.failDisplayCaptures(d.right, 100);
    d.desktop.failDisplayCaptures(d.left, 100);
    d.desktop.setDesktopPicture(d.right, "file://" + file);
    const auto kept = SwipePicture::captured(testing::SwipeDesk::solid(10, 10, 0x00FF00));
    // Put in place beforehand to show that a display whose file is the system default keeps the
    // picture it had.
    d.swipe->wallpapers["LEFT"] = kept;
    d.desktop.setDesktopPicture(d.left, "/System/Library/CoreServices/DefaultDesktop.heic");
    d.swipe->loadWallpapersAndPreviews();
    d.runtime.drain();
    ASSERT_EQ(d.swipe->wallpapers.count("RIGHT"), 1u);
    const auto& stored = *d.swipe->wallpapers.at("RIGHT");
    ASSERT_TRUE(stored.isPacked());
    const auto right = stored.packed()->restore();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->width(), 1200);
    EXPECT_EQ(right->height(), 800);
    const std::uint8_t* p = right->pixel(600, 400);
    EXPECT_EQ((std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]), 0xC08030u);
    // Compares pointers, so an equal-looking replacement would fail too.
    EXPECT_EQ(d.swipe->wallpapers.at("LEFT"), kept);
}

TEST(SwipeComposition, ARefreshIsAskedForOneAndAHalfSecondsAfterCoversLift) {
    CompositionDesk d;
    d.swipe->composePreviews(true, std::nullopt);
    d.runtime.drain();
    // Takes the clock past the twenty-second wait, so that the refresh after the lift is not
    // refused for coming too soon.
    d.runtime.advance(25);
    // A workspace that has no picture yet, so its entry appearing shows that the refresh ran.
    d.specs.push_back({"4", "RIGHT", {{d.two, {1700, 100, 300, 200}}}});
    d.swipe->lift({});
    d.runtime.advance(1.49);
    EXPECT_FALSE(d.swipe->cache.entries().count("4"));
    // 1.49 s and then 1.51 s after the lift put the two checks on either side of the delay.
    d.runtime.advance(0.02);
    d.runtime.drain();
    EXPECT_TRUE(d.composed("4"));
}

}  // namespace
}  // namespace orvane
