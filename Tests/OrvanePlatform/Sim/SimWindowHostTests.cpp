/*
 * Checks that windows made by our host live in the same simulated desktop as those of other
 * applications, and that scripted input reaches the right one. HostScene supplies the desktop with
 * an editor window, the host and an injector. Window tests change order or content and read back
 * the desktop's window list, the host's counters or the presented pixels. Input tests go through
 * the injector, which moves the pointer and feeds monitors and window contents. Frames and points
 * given to the host or injector have y up, the desktop's have y down.
 */
#include "Sim/SimWindowHost.h"

#include <gtest/gtest.h>

#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindow.h"
#include "WindowList.h"

namespace orvane::platform {
namespace {

/// Fills the window with one colour and records the events it is handed.
class SolidContent final : public WindowContent {
  public:
    void render(PixelBuffer& buffer) override {
        ++renders;
        for (int y = 0; y < buffer.height; ++y)
            for (int x = 0; x < buffer.width; ++x) {
                // Rows are stepped by stride, not by width * 4, because a row may be longer than
                // its visible pixels.
                std::uint8_t* p = buffer.bytes.data() + y * buffer.stride + x * 4;
                p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
            }
        // Clearing the flag is what lets the next display() skip rendering; content that left it
        // set would be drawn again.
        dirty = false;
    }
    bool needsDisplay() const override { return dirty; }
    bool handle(const InputEvent& event) override {
        handled.push_back(event);
        return true;
    }
    bool dirty = true;
    int renders = 0;
    std::vector<InputEvent> handled;
};

/// One 1440 × 900 display, an editor window at model (100, 100, 800, 600), our host.
struct HostScene {
    HostScene() {
        sim.addDisplay({});
        app = sim.launchApp({.bundleID = "com.example.editor", .name = "Editor"});
        editor = sim.openWindow({.pid = app, .frame = {100, 100, 800, 600}});
        runtime.drain();
    }
    // Window number and layer of each window on screen, front to back, so one comparison checks
    // both order and level.
    std::vector<std::pair<WindowNumber, std::int64_t>> onScreenRows() {
        std::vector<std::pair<WindowNumber, std::int64_t>> out;
        const auto rows = sim.copyWindowInfo(WindowList::optionOnScreenOnly, 0);
        for (const auto& row : *rows)
            out.emplace_back(static_cast<WindowNumber>(*row.find(WindowList::number)->integer()),
                             *row.find(WindowList::layer)->integer());
        return out;
    }

    ManualRuntime runtime;
    SimDesktop sim{runtime};
    SimWindowHost host{sim, runtime};
    EventInjector input{host};
    Pid app = 0;
    WindowNumber editor = 0;
};

TEST(SimWindowHost, OurWindowsShareTheZOrderByLevel) {
    HostScene s;
    auto bar = s.host.makeWindow({100, 764, 800, 36}, WindowLevel::floating);
    auto tray = s.host.makeWindow({100, 764, 800, 36}, WindowLevel::normal - 1);
    auto handle = s.host.makeWindow({495, 200, 10, 600}, WindowLevel::statusBar);
    // Making a window does not show it: the three new ones are missing until they are ordered
    // front.
    EXPECT_EQ(s.onScreenRows(),
              (std::vector<std::pair<WindowNumber, std::int64_t>>{{s.editor, 0}}));
    EXPECT_EQ(s.sim.frame(bar->number()), (Rect{100, 100, 800, 36}));  // y up → y down

    bar->orderFront();
    tray->orderFront();
    handle->orderFront();
    using Rows = std::vector<std::pair<WindowNumber, std::int64_t>>;
    EXPECT_EQ(
        s.onScreenRows(),
        (Rows{{handle->number(), 25}, {bar->number(), 3}, {s.editor, 0}, {tray->number(), -1}}));

    // A client raising itself stays below the floating level.
    auto other = s.sim.openWindow({.pid = s.app, .frame = {0, 0, 100, 100}});
    s.sim.orderWindow(other, std::nullopt, true);
    // Index 2 comes after the handle at level 25 and the bar at level 3, so the raise put this
    // window above the editor only.
    EXPECT_EQ(s.onScreenRows()[2].first, other);

    tray->order(OrderPlace::below, s.editor);
    bar->orderOut();
    EXPECT_EQ(s.onScreenRows(),
              (Rows{{handle->number(), 25}, {other, 0}, {s.editor, 0}, {tray->number(), -1}}));
    // Lists our windows on screen from front to back; the bar is gone from it since it was ordered
    // out.
    EXPECT_EQ(s.host.ownWindows(), (std::vector<WindowNumber>{handle->number(), tray->number()}));
    EXPECT_EQ(s.sim.copyWindowInfo(WindowList::optionAll, 0)->size(),
              5u);  // ordered out: still listed

    // Changing the level moves a visible window at once: from 25 to -1 it drops behind both of the
    // editor application's windows.
    handle->setLevel(WindowLevel::normal - 1);
    EXPECT_EQ(s.onScreenRows().front().first, other);
    EXPECT_EQ(s.host.counters().makes, 3);
    // One for each orderFront() call above; order() with a place relative to another window is not
    // counted.
    EXPECT_EQ(s.host.counters().orderFronts, 3);

    // The number is kept because bar is null after the reset. Letting go of the last reference
    // closes the window on the desktop.
    const WindowNumber closed = bar->number();
    bar.reset();
    EXPECT_FALSE(s.sim.exists(closed));
}

TEST(SimWindowHost, DisplayRendersOnlyWhenTheContentChanged) {
    HostScene s;
    auto window = s.host.makeWindow({0, 0, 4, 2}, WindowLevel::floating);
    auto content = std::make_shared<SolidContent>();
    window->setContent(content);
    window->display();
    window->display();
    // The first display() renders and clears the dirty flag, so the second neither renders nor
    // presents.
    EXPECT_EQ(content->renders, 1);
    EXPECT_EQ(s.host.counters().presents, 1);
    auto* sim = s.host.window(window->number());
    ASSERT_NE(sim, nullptr);
    // (3, 1) is the last pixel of the 4 × 2 window, so the fill got to the far corner.
    EXPECT_EQ(sim->presented().at(3, 1)[0], 255);
    // At scale 2 the 4-point width becomes 8 pixels.
    EXPECT_EQ(s.host.render(window->number(), 2).width, 8);
}

TEST(EventInjector, MouseEventsReachOurWindowsThroughLocalMonitorsAndOthersThroughGlobalOnes) {
    HostScene s;
    auto panel =
        s.host.makeWindow({200, 600, 100, 50}, WindowLevel::floating);  // model y 250...300
    auto content = std::make_shared<SolidContent>();
    panel->setContent(content);
    panel->orderFront();

    std::vector<std::string> log;
    // Listens for the release only, so a click on another application logs one line, while the
    // local monitor logs both press and release.
    auto global = s.host.addGlobalMonitor(
        maskOf(InputEvent::Type::leftMouseUp),
        [&](const InputEvent& e) { log.push_back("global " + std::to_string(e.window)); });
    auto local = s.host.addLocalMonitor(
        maskOf(InputEvent::Type::leftMouseUp) | maskOf(InputEvent::Type::leftMouseDown),
        [&](const InputEvent& e) -> std::optional<InputEvent> {
            log.push_back("local " + std::to_string(e.window));
            return e;
        });
    ASSERT_TRUE(global && local);

    s.input.click({250, 620});  // on the panel
    s.input.click({700, 500});  // on the editor
    // Global events carry window 0 rather than the editor's number.
    EXPECT_EQ(log,
              (std::vector<std::string>{"local " + std::to_string(panel->number()),
                                        "local " + std::to_string(panel->number()), "global 0"}));
    // Down and up, then the pointer leaving the panel for the editor.
    ASSERT_EQ(content->handled.size(), 3u);
    EXPECT_EQ(content->handled[0].location, (ScreenPoint{50, 20}));  // in the window's space
    EXPECT_EQ(content->handled[2].type, InputEvent::Type::mouseExited);
    EXPECT_EQ(s.host.location(), (ScreenPoint{700, 500}));
    // Two clicks of two events each. The exit handed to the panel is not among them.
    EXPECT_EQ(s.input.delivered().size(), 4u);

    // Click-through: an ignoring panel lets the click reach the editor below.
    log.clear();
    panel->setIgnoresMouse(true);
    s.input.click({250, 620});
    EXPECT_EQ(log, std::vector<std::string>{"global 0"});

    // A local monitor that drops the event keeps it from the window.
    panel->setIgnoresMouse(false);
    auto dropper = s.host.addLocalMonitor(
        maskOf(InputEvent::Type::leftMouseDown),
        [](const InputEvent&) -> std::optional<InputEvent> { return std::nullopt; });
    s.input.click({250, 620});
    // A click delivers a press and then a release, so the second entry from the end is the press.
    EXPECT_TRUE(s.input.delivered()[s.input.delivered().size() - 2].dropped);
    // Three from before plus this release. The click made while the panel ignored the mouse added
    // none.
    EXPECT_EQ(content->handled.size(), 4u);  // the up only

    // Resets the subscription inside the optional, not the optional itself; that is what removes
    // the monitor from the host.
    global->reset();
    EXPECT_EQ(s.host.globalMonitorCount(), 0u);
    s.host.setMonitorsRefused(true);
    EXPECT_FALSE(s.host.addGlobalMonitor(~EventMask{0}, [](const InputEvent&) {}));
}

TEST(EventInjector, ButtonsAndCursorsFollowTheScript) {
    HostScene s;
    InputEvent event;
    event.type = InputEvent::Type::leftMouseDown;
    s.input.inject(event);
    // The buttons form a bit mask with the left one in bit 0: the press gives 1, the release 0.
    EXPECT_EQ(s.host.pressedButtons(), 1u);
    event.type = InputEvent::Type::leftMouseUp;
    s.input.inject(event);
    EXPECT_EQ(s.host.pressedButtons(), 0u);

    EXPECT_EQ(s.host.current(), "arrow");
    s.host.push("resizeLeftRight");
    s.host.set("resizeUpDown");
    EXPECT_EQ(s.host.current(), "resizeUpDown");
    // One push and one set are followed by two pops, which end at the arrow again whatever was
    // showing between them.
    s.host.pop();
    s.host.pop();
    EXPECT_EQ(s.host.current(), "arrow");
}

}  // namespace
}  // namespace orvane::platform
