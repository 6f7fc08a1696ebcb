// What each palette action asks of the daemon, in order and on which thread: the opening
// indicator over the display under the pointer, app openings off the main thread with the
// indicator dismissed after, new tabs, workspaces made and switched to, the floating
// switches through the animated road only, the focus flash, and the voice items.

#include "Palette/PaletteActions.h"

#include <gmock/gmock.h>

#include "OrvaneApp/Palette/RecordingPaletteDaemon.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using A = PaletteItem::Action;
using Call = RecordingPaletteDaemon::Call;

// Runs PaletteActions without any view and compares what the recording daemon received with an
// exact list. A Call pairs the text of a request with a flag that is true on the main thread, so
// order and thread are checked together. The pointer comes from the simulated desktop, while the
// display rectangles come from the daemon's state. Actions go in through perform(), which then
// advances time so that queued and background work is finished before the comparison.
DisplayInfo display(std::string uuid, Rect frame, double menuBar = 25) {
    DisplayInfo d;
    d.uuid = std::move(uuid);
    d.frame = frame;
    // The menu bar comes off the top in a space where y grows downward: SIDE, 1000 × 800 at y 0,
    // has a visible frame from y 25 with height 775.
    d.visibleFrame = {frame.x, frame.y + menuBar, frame.width, frame.height - menuBar};
    return d;
}

// Logs the calls in the order they arrive, as short strings. `isListening` is set by the test and
// is what listening() answers.
class RecordingVoice final : public PaletteVoice {
  public:
    std::vector<std::string> calls;
    bool isListening = false;
    void run(const std::string& text) override { calls.push_back("run " + text); }
    bool listening() const override { return isListening; }
    void setHandsFree(bool on) override { calls.push_back(on ? "handsFree" : "notHandsFree"); }
    void beginListening() override { calls.push_back("begin"); }
    void watchOtherInput() override { calls.push_back("watch"); }
    void stopWatchingOtherInputSoon(double s) override {
        // std::to_string(1.0) gives "1.000000"; the first three characters leave "1.0".
        calls.push_back("stopWatching " + std::to_string(s).substr(0, 3));
    }
};

struct PaletteActionRoads : ::testing::Test {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    RecordingPaletteDaemon daemon{runtime};
    // Declared after the daemon, runtime and desktop it is built from, since members are
    // constructed in this order.
    PaletteActions actions{daemon, runtime, desktop};
    int openCentred = 0;

    PaletteActionRoads() {
        // Only MAIN exists on the simulated desktop; SIDE is known from the daemon's state alone,
        // which is where its rectangle in the expected indicator comes from.
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Main", "MAIN"});
        // A second display right of the main one, 1000 × 800, top-aligned.
        daemon.state.displays = {display("MAIN", {0, 0, 1600, 900}),
                                 display("SIDE", {1600, 0, 1000, 800})};
        daemon.apps = {{"Editor", "/apps/editor.desktop"}, {"Notes", "/apps/notes.desktop"}};
    }
    /// The pointer at a point of the model's space (y down on a 900-high main display).
    void pointAt(double x, double y) { desktop.setMouseLocation({x, 900 - y}); }
    // The callback counts requests for the open-centred pick, which go back to the palette and not
    // to the daemon.
    void perform(A action) {
        actions.perform(action, [this] { ++openCentred; });
        runtime.advance(0.1);
    }
};

TEST_F(PaletteActionRoads, OpeningAnAppShowsTheIndicatorOverTheDisplayUnderThePointer) {
    struct Case {
        const char* name;
        bool displays;
        platform::Point pointer;
        std::vector<std::string> shown;
    };
    // The rectangles are printed without fractions. SIDE's visible frame is 1000 × 775 at (1600,
    // 25), so its middle half is 500 × 387.5 at (1850, 218.75), shown as 1850 218 500 387. A
    // pointer outside both displays falls back to MAIN: 1600 × 875 at y 25 gives 400 243 800 437.
    const std::vector<Case> cases{
        // The middle half of SIDE's visible frame (y 25 to 800).
        {"secondary display",
         true,
         {2000, 400},
         {"show Editor 1850 218 500 387 /apps/editor.desktop"}},
        {"outside every display",
         true,
         {5000, 5000},
         {"show Editor 400 243 800 437 /apps/editor.desktop"}},
        {"no displays", false, {100, 100}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.clear();
        // The displays are not put back, so the case without them has to stay last.
        if (!c.displays) daemon.state.displays.clear();
        pointAt(c.pointer.x, c.pointer.y);
        perform(A::run(commands::OpenItem{ArrangeItem{ArrangeItem::App{"Editor", true}}}));
        std::vector<Call> expected;
        for (const auto& shown : c.shown) expected.push_back({shown, true});
        // The request and the dismissal are expected in every case: with no display to show the
        // indicator on, the app is still opened.
        expected.push_back({"request openItem", false});
        expected.push_back({"dismiss", true});
        EXPECT_EQ(daemon.calls(), expected);
    }
}

TEST_F(PaletteActionRoads, EachActionReachesTheDaemonByItsOwnRoad) {
    // Window 7 is shown on MAIN; two workspaces are called "Dev", the later one "5".
    daemon.state.workspaces = {Workspace{"1", "Main", {}}, Workspace{"3", "Dev", {}},
                               Workspace{"5", "Dev", {}}};
    struct Case {
        const char* name;
        A action;
        std::vector<Call> calls;
    };
    // An empty list means the daemon must hear nothing at all. The web address has no "show"
    // entry, unlike an app, but is still followed by a dismissal.
    const std::vector<Case> cases{
        {"web address",
         A::run(commands::OpenItem{ArrangeItem{ArrangeItem::URL{"https://x.org"}}}),
         {{"request openItem", false}, {"dismiss", true}}},
        {"tab beside an unknown window", A{A::OpenAsTab{"Notes", 99}}, {{"tab Notes 99", false}}},
        {"new workspace of a taken name",
         A{A::CreateWorkspace{"Dev"}},
         {{"request createWorkspace", true}, {"request switchWorkspace", true}}},
        {"put away",
         A::run(commands::SetFloatingPutAway{true}),
         {{"animated setFloatingPutAway", true}}},
        {"app floating",
         A::run(commands::SetAppFloating{"com.example.notes", "Notes", true}),
         {{"animated setAppFloating", true}}},
        {"switch", A::run(commands::SwitchWorkspace{"3"}), {{"request switchWorkspace", true}}},
        {"focus", A{A::FocusWindow{7}}, {{"request focusWindow", true}, {"spotlight 7", true}}},
        {"ask without voice", A{A::Ask{"tile left"}}, {}},
        {"listen without voice", A{A::ListenHandsFree{}}, {}},
        {"pick", A{A::Pick{"/apps/notes.desktop"}}, {}},
    };
    std::string switched;
    // A recorded call holds only the command's name, so the target of a switch is caught here.
    daemon.onRequest = [&](const OrvaneCommand& command) {
        if (auto* s = std::get_if<commands::SwitchWorkspace>(&command)) switched = s->target;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.clear();
        perform(c.action);
        EXPECT_EQ(daemon.calls(), c.calls);
    }
    // The "switch" case runs after the one that creates a workspace and no later case switches, so
    // its target is the last one caught.
    EXPECT_EQ(switched, "3");
    daemon.clear();
    // Run again by itself because the loop's later switch overwrote the target. The switch after
    // creation looks for the name, which both "3" and "5" have.
    perform(A{A::CreateWorkspace{"Dev"}});
    EXPECT_EQ(switched, "5") << "the later of the two";
    // None of the cases above, the plain app pick included, may ask for the open-centred list.
    EXPECT_EQ(openCentred, 0);
    perform(A{A::PickOpenCentred{}});
    EXPECT_EQ(openCentred, 1);
}

TEST_F(PaletteActionRoads, TheVoiceItemsRunThroughTheVoiceControllerOnlyWhenItIsIdle) {
    RecordingVoice voice;
    daemon.voiceController = &voice;
    perform(A{A::Ask{"tile left"}});
    perform(A{A::ListenHandsFree{}});
    // The exact order matters: hands-free mode is set before listening begins, and the watch on
    // other input starts before its end is scheduled.
    EXPECT_THAT(voice.calls,
                ElementsAre("run tile left", "handsFree", "begin", "watch", "stopWatching 1.0"));
    voice.calls.clear();
    // While the controller is already listening, the item must do nothing, not even set hands-free
    // mode again.
    voice.isListening = true;
    perform(A{A::ListenHandsFree{}});
    EXPECT_THAT(voice.calls, IsEmpty());
}

}  // namespace
}  // namespace orvane::testing
