// Still passes: six jobs at most, deliveries in completion order, see-through windows cut out
// of their display, held and retake rules, cancellation while waiting for a backdrop slot.

#include "Overview/OverviewThumbnailer.h"

#include <gtest/gtest.h>

#include "OrvaneApp/Overview/PictureFixture.h"

namespace orvane {
namespace {

using namespace platform;
using testing::FakeCapture;
using testing::SeeThroughReset;
using testing::window;

// Each test sets up the fake capture, calls pass, and reads what was delivered and requested. With
// capture.hold set, jobs stay open until the test answers them, which lets it choose the order of
// completion.
struct Thumbnails : ::testing::Test {
    struct Delivery {
        WindowNumber window;
        SharedSurfaceFrame frame;
    };

    /// Runs a pass; what it delivers lands in `delivered`, `finished` says it ended.
    void pass(OverviewThumbnailer::TileSizes targets, std::set<WindowNumber> keeping = {},
              bool seeThroughOnly = false, bool wait = false, CancellationToken token = {}) {
        finished = false;
        thumbnailer.capture(
            std::move(targets), std::move(keeping), seeThroughOnly, wait, std::move(token),
            [this](WindowNumber w, SharedSurfaceFrame frame, OverviewThumbnailer::Delivered done) {
                delivered.push_back({w, std::move(frame)});
                // Every delivery is acknowledged at once, so a slow receiver is not part of these
                // tests.
                done();
            },
            [this] { finished = true; });
        runtime.drain();
    }
    static OverviewThumbnailer::TileSizes tiles(std::initializer_list<WindowNumber> windows) {
        OverviewThumbnailer::TileSizes sizes;
        for (auto w : windows) sizes[w] = Size{200, 150};
        return sizes;
    }
    std::vector<WindowNumber> deliveredWindows() const {
        std::vector<WindowNumber> list;
        for (const auto& d : delivered) list.push_back(d.window);
        return list;
    }
    // A request for a window's own picture carries its number, and a capture of a whole display
    // shows up as nullopt.
    std::vector<std::optional<WindowNumber>> requestedWindows() const {
        std::vector<std::optional<WindowNumber>> list;
        for (const auto& r : capture.requests) list.push_back(r.filter.window);
        return list;
    }

    SeeThroughReset reset;
    // Members are built in declaration order, and the later ones take references to the earlier
    // ones. The runtime must therefore stay ahead of the capture, and both ahead of the
    // thumbnailer.
    ManualRuntime runtime;
    FakeCapture capture{runtime};
    ShareableWindows shareable{capture, runtime};
    BackdropSlots slots;
    InputTrace trace{"/nonexistent/orvane-overview-marker", "/dev/null"};
    OverviewThumbnailer thumbnailer{{capture, runtime, shareable, slots, 4242, trace}};
    std::vector<Delivery> delivered;
    bool finished = false;
};

// The picture must cover the tile on both axes, so the larger scale is used. Width asks for 330 /
// 800 = 0.4125 and height for 210 / 600 = 0.35, which gives 600 × 0.4125 = 247.5, rounded up to
// 248.
TEST_F(Thumbnails, ConfigurationCoversTheTileAtFullResolutionWithoutThePointer) {
    const auto c = OverviewThumbnailer::configuration(window(1, 0, 0, 800, 600), Size{330, 210});
    EXPECT_EQ(c.width, 330);
    EXPECT_EQ(c.height, 248);
    EXPECT_TRUE(c.bestResolution);
    EXPECT_FALSE(c.showsCursor);
    EXPECT_EQ(OverviewThumbnailer::seeThroughRetakes, (std::array<double, 2>{0.3, 0.9}));
}

TEST_F(Thumbnails, NothingToDoFetchesNothing) {
    capture.content = testing::contentWith({window(1)});
    pass({});
    EXPECT_TRUE(finished);

    // Window pictures that would show our own panels over the windows: no job at all.
    capture.showsHiddenParts = false;
    pass(tiles({1}));
    EXPECT_TRUE(finished);
    // The counter runs over both passes, so neither the empty one nor the refused one looked up
    // the window list. Both still report their end, which a caller waiting for it relies on.
    EXPECT_EQ(capture.fetches, 0);
    EXPECT_TRUE(capture.requests.empty());
    EXPECT_TRUE(delivered.empty());
}

TEST_F(Thumbnails, SixJobsAtMostDeliveredInCompletionOrder) {
    std::vector<ShareableContent::Window> windows;
    for (WindowNumber w = 1; w <= 10; ++w) windows.push_back(window(w));
    windows.push_back(window(99));  // listed, but no target
    capture.content = testing::contentWith(windows);
    capture.hold = true;

    pass(tiles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));  // 11 is not listed
    // The first six targets are under way and four wait. Window 11 is skipped without taking up a
    // job.
    EXPECT_EQ(capture.heldTargets(), (std::vector<long long>{1, 2, 3, 4, 5, 6}));

    // The argument is a position in the held list, not a window number. Once window 4 is answered,
    // window 7 moves up, and position 0 is still window 1.
    capture.answer(3);  // window 4 first
    runtime.drain();
    capture.answer(0);  // then window 1
    runtime.drain();
    EXPECT_EQ(deliveredWindows(), (std::vector<WindowNumber>{4, 1}));
    EXPECT_EQ(capture.heldTargets(), (std::vector<long long>{2, 3, 5, 6, 7, 8}));
    std::vector<WindowNumber> answered{4, 1};
    while (capture.heldCount() > 0) {
        // The number has to be read before the answer, which takes the entry off the held list.
        answered.push_back(static_cast<WindowNumber>(capture.heldTargets().back()));
        capture.answer(capture.heldCount() - 1);  // newest first
        runtime.drain();
        EXPECT_LE(capture.heldCount(), 6u);
    }
    EXPECT_EQ(deliveredWindows(), answered);
    EXPECT_TRUE(finished);
    EXPECT_EQ(capture.requests.size(), 10u);
}

// Whether a window is see-through is learnt from its own picture: it comes back clear, the window
// is marked, and the same pass captures the display and cuts the window out. That costs two
// requests the first time and one from then on.
TEST_F(Thumbnails, AClearOwnPictureMarksTheWindowAndIsCutFromItsDisplay) {
    capture.content = testing::contentWith({window(5, 100, 100, 400, 300)});
    capture.clearWindows = {5};
    pass(tiles({5}));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(SeeThroughReset::marked(5));
    const auto& frame = delivered[0].frame;
    ASSERT_TRUE(frame->cut());
    EXPECT_EQ(frame->surface()->pixel(0, 0)[3],
              0xFF);  // the display's pixels, not the clear own one
    EXPECT_LT(frame->width(), capture.requests.back().configuration.width);  // cropped
    EXPECT_EQ(requestedWindows(), (std::vector<std::optional<WindowNumber>>{5, std::nullopt}));

    // The next pass takes it from the display straight away.
    capture.requests.clear();
    delivered.clear();
    runtime.advance(2);
    pass(tiles({5}));
    EXPECT_EQ(requestedWindows(), (std::vector<std::optional<WindowNumber>>{std::nullopt}));
    EXPECT_EQ(delivered.size(), 1u);
}

// A held window is one whose earlier picture may be kept. Windows 1 and 2 cost one display capture
// each whenever they are pictured. Window 3 spans two displays and cannot be cut from one, so its
// own picture is used, even a clear one, unless it is held.
TEST_F(Thumbnails, HeldAndRetakeRules) {
    // 1 and 2 see-through inside the display, 3 see-through across two displays, 4 plain.
    capture.content = testing::contentWith(
        {window(1), window(2), window(3, 900, 100, 400, 300), window(4)}, true);
    capture.clearWindows = {3};
    // Marking them beforehand sends windows 1 and 2 to the display in the first pass already,
    // without a try at their own picture.
    for (WindowNumber w : {1, 2, 3}) SeeThroughReset::mark(w);

    struct Case {
        const char* name;
        std::set<WindowNumber> keeping;
        bool seeThroughOnly;
        bool wait;
        std::vector<WindowNumber> delivered;
        int displayCaptures;
    };
    const Case cases[] = {
        {"first pass", {}, false, false, {1, 2, 3, 4}, 2},
        {"after a switch, held see-through windows wait", {1, 3}, false, true, {2, 4}, 1},
        {"held across two displays gets nothing", {3}, false, false, {1, 2, 4}, 2},
        {"a retake pictures only see-through windows", {1, 2, 3, 4}, true, false, {1, 2}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        capture.requests.clear();
        pass(tiles({1, 2, 3, 4}), c.keeping, c.seeThroughOnly, c.wait);
        EXPECT_TRUE(finished);
        auto got = deliveredWindows();
        // Deliveries come in completion order, which is not the point here, so they are sorted
        // before comparing.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.delivered);
        EXPECT_EQ(capture.displayCaptures(), c.displayCaptures);
        for (const auto& d : delivered)  // across two displays: its own clear picture
            EXPECT_EQ(d.frame->cut().has_value(), d.window == 1 || d.window == 2) << d.window;
    }
}

// Display captures share two slots, so with three marked windows one job has to queue. Cancelling
// must drop the pictures still on their way, wake the queued job without letting it capture, and
// hand both slots back, or later passes would run out of slots.
TEST_F(Thumbnails, CancellingWhileJobsWaitForASlotCapturesNothingMore) {
    capture.content = testing::contentWith({window(1), window(2), window(3)});
    for (WindowNumber w : {1, 2, 3}) SeeThroughReset::mark(w);
    capture.hold = true;
    CancellationToken token;
    // The pass receives a copy of the token, and cancelling the original below still reaches it.
    pass(tiles({1, 2, 3}), {}, false, false, token);
    EXPECT_EQ(capture.heldCount(), 2u);  // two display captures; the third job waits
    EXPECT_EQ(slots.waitingCount(), 1u);

    token.cancel();
    capture.answer(0);
    // Position 0 again, since the first answer moved the other capture to the front.
    capture.answer(0);
    runtime.drain();
    EXPECT_EQ(capture.displayCaptures(), 2);
    EXPECT_TRUE(delivered.empty());
    // The end is reported for a cancelled pass too, so a caller is not left waiting.
    EXPECT_TRUE(finished);
    EXPECT_EQ(slots.available(), 2);
    EXPECT_EQ(slots.waitingCount(), 0u);
}

}  // namespace
}  // namespace orvane
