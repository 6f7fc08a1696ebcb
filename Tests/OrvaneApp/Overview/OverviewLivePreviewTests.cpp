// One live stream: late setups overtaken by a stop or a newer start, one pending hop of the
// newest frame, frames without a picture, see-through windows streamed from their display.

#include "Overview/OverviewLivePreview.h"

#include <gtest/gtest.h>

#include "OrvaneApp/Overview/PictureFixture.h"

namespace orvane {
namespace {

using namespace platform;
using testing::FakeCapture;
using testing::SeeThroughReset;
using testing::window;

struct LivePreview : ::testing::Test {
    struct Frame {
        // The number given to callback(), which tells which start a frame was delivered to.
        int callback;
        SharedSurface surface;
        std::optional<WindowCut> cut;
    };

    LivePreview() {
        // Window 6 spans x 900 to 1300 and so crosses the right edge of the 1000-point-wide first
        // display; window 5 lies wholly inside it. The see-through tests depend on that
        // difference.
        capture.content = testing::contentWith(
            {window(5, 100, 100, 400, 300), window(6, 900, 100, 400, 300)}, true);
    }

    OverviewLivePreview::OnFrame callback(int number) {
        return [this, number](SharedSurface s, std::optional<WindowCut> cut) {
            frames.push_back({number, std::move(s), cut});
        };
    }
    /// Frames at `seconds` after the stream starts, each with its own surface.
    std::vector<StreamSample> samples(std::vector<double> seconds,
                                      std::optional<int> status = StreamSample::complete) {
        std::vector<StreamSample> list;
        // A fresh surface for each sample lets a test tell by identity which frame arrived.
        for (double t : seconds) list.push_back({FakeCapture::filled(4, 4, 0x10), t, status});
        return list;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    SeeThroughReset reset;
    // The order of these members matters: the capture takes the runtime, the shareable windows
    // take both, and the preview takes all three, so each must be built before it is passed on.
    ManualRuntime runtime;
    FakeCapture capture{runtime};
    ShareableWindows shareable{capture, runtime};
    std::shared_ptr<OverviewLivePreview> preview =
        OverviewLivePreview::make({capture, runtime, shareable, 4242});
    std::vector<Frame> frames;
};

TEST_F(LivePreview, StreamsTheWindowAtTileSizeAndStopsInTheBackground) {
    capture.streams().scriptStream(samples({0.1, 0.5}));
    preview->start(5, Size{200, 150}, callback(1));
    // Reaches the sample at 0.1 s but not the one at 0.5 s. The second falls due after the stop
    // and must not arrive.
    runtime.advance(0.2);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].cut);
    EXPECT_EQ(capture.streamFilters, (std::vector<CaptureFilter>{CaptureFilter::ofWindow(5)}));
    const auto configuration = capture.streams().lastStreamConfiguration();
    EXPECT_EQ(configuration->width, 200);
    EXPECT_EQ(configuration->height, 150);
    EXPECT_DOUBLE_EQ(configuration->minimumFrameInterval, 1.0 / 30);
    EXPECT_EQ(configuration->queueDepth, 3);

    preview->stop();
    runtime.advance(1);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(LivePreview, OnlyTheNewestGenerationAdoptsAStream) {
    capture.streams().scriptStream(samples({0.1}));
    preview->start(5, Size{200, 150}, callback(1));
    // No virtual time passes between start and stop, so the stream's setup is still pending when
    // its generation ends.
    preview->stop();
    runtime.advance(1);
    EXPECT_TRUE(frames.empty());  // the setup found its generation gone: never started

    preview->start(5, Size{200, 150}, callback(2));
    // Overtakes the start before it in the same way. Only this later one may deliver, so the
    // single sample arrives once, with callback 3.
    preview->start(5, Size{200, 150}, callback(3));
    runtime.advance(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].callback, 3);
}

TEST_F(LivePreview, ABusyMainQueueGetsOneHopWithTheNewestFrame) {
    // A hundred frames fall due at the same moment, before the main queue can take the first.
    // Later frames replace the waiting one instead of queueing up, so one call arrives with the
    // last surface.
    auto burst = samples(std::vector<double>(100, 0.1));
    const auto newest = burst.back().surface;
    capture.streams().scriptStream(burst);
    preview->start(5, Size{200, 150}, callback(1));
    runtime.advance(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].surface, newest);
}

TEST_F(LivePreview, FramesWithoutANewPictureAreIgnored) {
    auto list = samples({0.1}, 1);             // idle
    auto more = samples({0.2}, std::nullopt);  // says nothing: a picture
    list.insert(list.end(), more.begin(), more.end());
    capture.streams().scriptStream(list);
    preview->start(5, Size{200, 150}, callback(1));
    // Passes the idle sample at 0.1 s alone; the next advance reaches 0.25 s and with it the
    // sample without a status.
    runtime.advance(0.15);
    EXPECT_TRUE(frames.empty());
    runtime.advance(0.1);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(LivePreview, ASeeThroughWindowStreamsItsDisplayWithTheCut) {
    SeeThroughReset::mark(5);
    capture.streams().scriptStream(samples({0.1, 0.2}));
    preview->start(5, Size{200, 150}, callback(1));
    runtime.advance(1);
    ASSERT_EQ(capture.streamFilters.size(), 1u);
    // The stream is taken from the display instead of the window, so each frame needs a cut saying
    // where the window lies in it.
    EXPECT_EQ(capture.streamFilters[0].display, DisplayID{1});
    // The display capture's size: 200 / 400 of the 1000 × 800 display.
    EXPECT_EQ(capture.streams().lastStreamConfiguration()->width, 500);
    EXPECT_EQ(capture.streams().lastStreamConfiguration()->height, 400);
    ASSERT_EQ(frames.size(), 2u);
    // The window's frame as fractions of the 1000 × 800 display: 100 / 1000, 100 / 800, 400 / 1000
    // and 300 / 800. Being relative, the cut holds for the 500 × 400 stream as well.
    const WindowCut cut{Rect{0.1, 0.125, 0.4, 0.375}, 26.0 / 400};
    for (const auto& f : frames) EXPECT_EQ(f.cut, cut);
}

TEST_F(LivePreview, ASeeThroughWindowAcrossTwoDisplaysGetsNoStream) {
    SeeThroughReset::mark(6);
    preview->start(6, Size{200, 150}, callback(1));
    runtime.advance(1);
    // No single display holds the whole window, and the preview does not fall back to streaming
    // the window itself.
    EXPECT_TRUE(capture.streamFilters.empty());
}

TEST_F(LivePreview, AStopWhileAHopIsPendingDeliversThatFrameOnceToTheOldCallback) {
    capture.streams().scriptStream(samples({0.1, 0.3}));
    preview->start(5, Size{200, 150}, callback(1));
    // Finishes the setup without moving the clock, so the samples and the stop below are timed
    // from the same instant.
    runtime.drain();  // streaming
    // Runs after the frame at 0.1 is handed over and before its hop reaches the main queue.
    runtime.mainQueue().asyncAfter(delayFromSeconds(0.1), [this] { preview->stop(); });
    runtime.advance(1);
    // The frame from 0.1 s was already handed over when the stop came and still arrives once; the
    // one due at 0.3 s never does.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].callback, 1);
}

TEST_F(LivePreview, NoStreamWhereWindowPicturesWouldShowOurPanels) {
    // The same start with this flag left alone opens a window stream in the first test. With it
    // off, no stream of any kind may be requested.
    capture.showsHiddenParts = false;
    preview->start(5, Size{200, 150}, callback(1));
    runtime.advance(1);
    EXPECT_TRUE(capture.streamFilters.empty());
}

}  // namespace
}  // namespace orvane
