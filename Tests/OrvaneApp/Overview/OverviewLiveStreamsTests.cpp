// Which tiles are live: hover and pins, the 2-pixel rule, pins kept in the preferences and
// pruned to existing windows, stopping everything, the trace line.

#include "Overview/OverviewLiveStreams.h"

#include <gtest/gtest.h>

#include <functional>

#include "OrvaneApp/Overview/PictureFixture.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using namespace platform;
using testing::FakeCapture;
using testing::window;

// Drives the live-stream manager through hovers, pins, reconciles and layout changes, then
// compares its stream map, pinned set and stored pins with what each step should leave. The
// fixture builds the manager over an in-memory preference store, a fake capture holding windows 1
// to 9 and a runtime the test advances by hand. Store and runtime belong to the fixture, not to
// the manager, so a test that makes several managers has to clear the one and drain the other in
// between.
class MemoryPreferences final : public Preferences {
  public:
    std::optional<PlistValue> get(std::string_view domain, std::string_view key) override {
        auto it = values.find(std::string(domain) + "/" + std::string(key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void set(std::string_view domain, std::string_view key,
             std::optional<PlistValue> value) override {
        // Counts erasures and rewrites of an equal value too, so a count of 0 means that set was
        // not called, not merely that the value came out the same.
        ++writes;
        const auto name = std::string(domain) + "/" + std::string(key);
        if (value)
            values[name] = std::move(*value);
        else
            values.erase(name);
    }
    bool synchronize(std::string_view) override { return true; }

    std::map<std::string, PlistValue> values;
    int writes = 0;
};

// Takes 64-bit values so that a list can hold numbers outside the window number range, such as -1
// or 4294967296.
PlistValue integers(std::initializer_list<std::int64_t> list) {
    PlistArray array;
    for (auto n : list) array.emplace_back(n);
    return PlistValue(std::move(array));
}

using Windows = std::set<WindowNumber>;

struct LiveStreams : ::testing::Test {
    LiveStreams() {
        testing::writeFileText(folder.path() / "marker", "");
        std::vector<ShareableContent::Window> windows;
        for (WindowNumber w = 1; w <= 9; ++w) windows.push_back(window(w));
        capture.content = testing::contentWith(windows);
    }

    /// The manager over pins stored as `stored` (none: nothing stored).
    OverviewLiveStreams& make(std::optional<PlistValue> stored = std::nullopt) {
        // Goes into the map directly rather than through set, so `writes` stays 0 and counts only
        // what the manager writes. It comes before the manager is made, so the pins are there
        // whenever it reads them.
        if (stored) preferences.values[pinsName] = *stored;
        live = OverviewLiveStreams::make({{capture, runtime, shareable, 4242}, preferences, trace},
                                         [this](WindowNumber w, SharedSurface,
                                                std::optional<WindowCut>) { framed.push_back(w); });
        return *live;
    }
    Windows running() const {
        Windows windows;
        for (const auto& [w, stream] : live->streams()) windows.insert(w);
        return windows;
    }
    // The raw pointer serves as identity: the same pointer means the stream was kept, a different
    // one that it was restarted. Two nulls also compare equal, so the cases check the set of
    // running streams as well.
    const OverviewLivePreview* preview(WindowNumber w) const {
        auto it = live->streams().find(w);
        return it == live->streams().end() ? nullptr : it->second.preview.get();
    }
    std::optional<PlistValue> storedPins() {
        return preferences.get(Preferences::ownDomain, OverviewLiveStreams::pinsKey);
    }

    // The height is fixed at 150, so a case that passes another width changes that one dimension
    // only.
    static OverviewLiveStreams::TileSizes sizes(Windows windows, double width = 200) {
        OverviewLiveStreams::TileSizes map;
        for (auto w : windows) map[w] = Size{width, 150};
        return map;
    }

    // Must match the "domain/key" form MemoryPreferences builds, or pins seeded here would not be
    // found through get.
    const std::string pinsName =
        std::string(Preferences::ownDomain) + "/" + OverviewLiveStreams::pinsKey;
    // Members are initialised in this order: the trace needs the folder's path, the capture needs
    // the runtime, and the shareable windows need both.
    testing::TemporaryDirectory folder;
    InputTrace trace{(folder.path() / "marker").string(), (folder.path() / "trace.log").string()};
    ManualRuntime runtime;
    FakeCapture capture{runtime};
    ShareableWindows shareable{capture, runtime};
    MemoryPreferences preferences;
    std::shared_ptr<OverviewLiveStreams> live;
    std::vector<WindowNumber> framed;
};

TEST_F(LiveStreams, HoverPinsAndTileSizes) {
    // Leaves out windows 7 to 9, which is why the case that pins 7 and 2 gets a stream for 2
    // alone.
    const auto all = sizes({1, 2, 3, 4, 5, 6});
    struct Case {
        const char* name;
        std::optional<PlistValue> stored;
        std::function<void(LiveStreams&, OverviewLiveStreams&)> steps;
        Windows streams;
        Windows pinned;
    };
    const Case cases[] = {
        {"hover A then B, then B again",
         std::nullopt,
         [&](LiveStreams& t, OverviewLiveStreams& l) {
             l.hover(1, all);
             EXPECT_EQ(t.running(), Windows{1});
             l.hover(2, all);
             // A restart would still leave {2} running, so only the pointer shows that the second
             // hover changed nothing.
             const auto* b = t.preview(2);
             l.hover(2, all);
             EXPECT_EQ(t.preview(2), b);
         },
         {2},
         {}},
        {"hovering a pinned window starts no second stream",
         integers({3}),
         [&](LiveStreams& t, OverviewLiveStreams& l) {
             l.reconcile(all);
             const auto* pinned = t.preview(3);
             l.hover(3, all);
             EXPECT_EQ(t.preview(3), pinned);
         },
         {3},
         {3}},
        {"pinning the hovered window keeps its stream after the pointer leaves",
         std::nullopt,
         [&](LiveStreams& t, OverviewLiveStreams& l) {
             l.hover(4, all);
             const auto* hovered = t.preview(4);
             // togglePin returns the new state: true once pinned, false once unpinned.
             EXPECT_TRUE(l.togglePin(4, all));
             l.hover(std::nullopt, all);
             EXPECT_EQ(t.preview(4), hovered);
         },
         {4},
         {4}},
        {"unpinning stops the stream and rewrites the preference",
         integers({5, 6}),
         [&](LiveStreams& t, OverviewLiveStreams& l) {
             l.reconcile(all);
             EXPECT_FALSE(l.togglePin(5, all));
             EXPECT_EQ(t.storedPins(), integers({6}));
         },
         {6},
         {6}},
        {"a tile 1.5 px wider keeps its stream, 2 px wider restarts it",
         integers({1}),
         [&](LiveStreams& t, OverviewLiveStreams& l) {
             // The stream starts at 200. 201.5 is 1.5 away and keeps it; 202 is exactly 2 away and
             // restarts it. The distance is taken from the size the stream runs at, not from the
             // last size passed: 202 is only 0.5 from 201.5.
             l.reconcile(sizes({1}, 200));
             const auto* first = t.preview(1);
             l.reconcile(sizes({1}, 201.5));
             EXPECT_EQ(t.preview(1), first);
             l.reconcile(sizes({1}, 202));
             EXPECT_NE(t.preview(1), first);
             EXPECT_EQ(l.streams().at(1).size.width, 202);
         },
         {1},
         {1}},
        {"a pin without a tile size has no stream and stays",
         integers({7, 2}),
         [&](LiveStreams&, OverviewLiveStreams& l) { l.reconcile(all); },
         {2},
         {2, 7}},
        {"after stopAll, hovering a pinned tile brings every pinned tile back",
         integers({2, 4}),
         [&](LiveStreams& t, OverviewLiveStreams& l) {
             // Hovering 3 also starts the pinned 2 and 4, since a hover brings all streams in line
             // and not just the hovered one.
             l.hover(3, all);
             EXPECT_EQ(t.running(), (Windows{2, 3, 4}));
             l.stopAll();
             EXPECT_EQ(t.running(), Windows{});
             EXPECT_EQ(l.hovered(), std::nullopt);
             l.hover(2, all);
         },
         {2, 4},
         {2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case with nothing stored would load the pins left by the case before.
        preferences.values.clear();
        auto& l = make(c.stored);
        c.steps(*this, l);
        EXPECT_EQ(running(), c.streams);
        EXPECT_EQ(l.pinned(), c.pinned);
        // Stops this case's streams and runs what is queued on the shared runtime before the next
        // make replaces the manager.
        live->stopAll();
        runtime.drain();
    }
}

TEST_F(LiveStreams, LayoutChangesDropVanishedPinsAndWriteOnlyThen) {
    auto& l = make(integers({1, 7}));
    l.hover(1, sizes({1, 7}));
    // Both pins still exist and 8 is not pinned, so nothing is written. The hover is dropped, yet
    // 1 keeps running because it is pinned.
    l.layoutChanged({1, 7, 8}, sizes({1, 7}));
    EXPECT_EQ(preferences.writes, 0);
    EXPECT_EQ(l.hovered(), std::nullopt);
    EXPECT_EQ(running(), (Windows{1, 7}));

    // 7 is no longer among the existing windows, so its pin goes, its stream stops and the shorter
    // list is written once.
    l.layoutChanged({1}, sizes({1}));
    EXPECT_EQ(preferences.writes, 1);
    EXPECT_EQ(storedPins(), integers({1}));
    EXPECT_EQ(running(), Windows{1});
}

TEST_F(LiveStreams, StoredPinsAreIntegersInTheWindowNumbersRange) {
    PlistArray mixed;
    mixed.emplace_back(std::int64_t{1});
    mixed.emplace_back("x");
    // One element of another type empties the whole result, while integers out of range are
    // skipped singly: of -1, 7 and 4294967296 only 7 stays. Both ends of the range, 0 and
    // 4294967295, count. A real 7.0, a bare integer outside an array and a missing value give no
    // pins.
    const std::pair<std::optional<PlistValue>, Windows> cases[] = {
        {PlistValue(mixed), {}},
        {integers({-1, 7, 4294967296}), {7}},
        {integers({4294967295, 0}), {0, 4294967295}},
        {PlistValue(PlistArray{PlistValue(7.0)}), {}},
        {PlistValue(std::int64_t{7}), {}},
        {std::nullopt, {}},
    };
    for (const auto& [value, pins] : cases) EXPECT_EQ(OverviewLiveStreams::pinsFrom(value), pins);
}

TEST_F(LiveStreams, FramesOfTheCurrentPreviewReachTheOwnerAndMarkTheWindowFramed) {
    // Scripted before the hover starts the stream. The single complete frame is due at 0.1 s, well
    // within the 0.5 s advanced below.
    capture.streams().scriptStream(
        {StreamSample{FakeCapture::filled(4, 4, 0x20), 0.1, StreamSample::complete}});
    auto& l = make();
    l.hover(3, sizes({3}));
    runtime.advance(0.5);
    EXPECT_EQ(framed, std::vector<WindowNumber>{3});
    EXPECT_EQ(l.liveFramed(), Windows{3});

    // Left by the pointer: framed until the next layout change (it is not pinned).
    l.hover(std::nullopt, sizes({3}));
    EXPECT_EQ(l.liveFramed(), Windows{3});
    l.layoutChanged({3}, sizes({3}));
    EXPECT_EQ(l.liveFramed(), Windows{});
}

TEST_F(LiveStreams, NothingStartsWhereWindowPicturesWouldShowOurPanels) {
    // With this off, neither the stored pin 1 nor the hovered 2 may start, although both have tile
    // sizes.
    capture.showsHiddenParts = false;
    auto& l = make(integers({1}));
    l.hover(2, sizes({1, 2}));
    EXPECT_EQ(running(), Windows{});
}

TEST_F(LiveStreams, TracesTheStreamsAndPins) {
    auto& l = make(integers({4}));
    l.hover(9, sizes({4, 9}));
    // The file is read back directly, so pending lines have to be written out first.
    trace.flush();
    const auto text = testing::readFileText(folder.path() / "trace.log");
    EXPECT_NE(text.find("overview live streams=[4, 9] pinned=[4]\n"), std::string::npos) << text;
    l.stopAll();
    EXPECT_EQ(OverviewLiveStreams::traceLine({}, {}), "overview live streams=[] pinned=[]");
}

}  // namespace
}  // namespace orvane
