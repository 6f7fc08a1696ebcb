/*
 * Times the drawing and window layer from several sides: a tab bar rendered into memory, the same
 * bar pushed through a private X server, restacking and input latency seen from a second client,
 * one animator step, and whole Overview frames on the simulated host. The X11 benchmarks open a
 * scene of their own outside the timed loop. X requests are only queued when sent, so a step is
 * sure to count the server's work only where it syncs or waits for a result. The Overview part
 * needs no server: virtual time drives its animations and redraws, and a frame that draws nothing
 * aborts the run.
 */
#include <benchmark/benchmark.h>
#include <xcb/xtest.h>

#include "Animator.h"
#include "Capture/SurfaceCapture.h"
#include "Images.h"
#include "Overview/OverviewBackdropView.h"
#include "Overview/OverviewCardView.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"
#include "Symbols.h"
#include "TabBars/OverlayServices.h"
#include "TestSupport/X11/XvfbServer.h"
#include "TextSystem.h"
#include "View.h"
#include "ViewWindowContent.h"
#include "X11/X11Window.h"
#include "X11/X11WindowHost.h"

namespace orvane::ui {
namespace {

// One tab: the layer supplies the rounded, bordered background, and draw() adds the close glyph
// and the title over it.
class TabView : public View {
  public:
    TabView(ViewRect frame, TextSystem& text, std::string title)
        : View(frame), text_(text), title_(std::move(title)) {
        setFlipped(true);
        updateLayer([](Layer& l) {
            l.backgroundColor = Color::white(0.8);
            l.cornerRadius = 8;
            l.borderWidth = 1;
            l.borderColor = Color::black(0.15);
        });
    }
    void draw(Canvas& canvas) override {
        // Looked up once for the process and shared by all tabs, so the symbol search is not part
        // of the repeated drawing cost.
        static const auto close = Symbols::find("xmark");
        close->draw(canvas, 8, 12, 12, 500, Color::black(0.6));
        // The title box starts at 28, clear of the glyph, and ends 8 short of the right edge: a
        // 194 wide tab leaves 158 for the text.
        text_.draw(canvas, title_, {"DejaVu Sans", 13, 500}, Color::black(0.85),
                   {28, 0, frame().width - 36, frame().height});
    }
    // Marks the view as well as storing the text, since the display cycle redraws only what has
    // been marked.
    void setTitle(std::string title) {
        title_ = std::move(title);
        setNeedsDisplay();
    }

  private:
    // Borrowed, not owned: the text system must outlive every tab that draws with it.
    TextSystem& text_;
    std::string title_;
};

// A tab bar as the overlays draw it: a rounded translucent strip with three titled tabs.
void buildTabBar(View& bar, TextSystem& text) {
    bar.updateLayer([](Layer& l) {
        l.backgroundColor = Color{0.9, 0.9, 0.92, 0.9};
        l.cornerRadius = 10;
    });
    const char* titles[] = {"Terminal — zsh — 80×24", "Safari — A rather long page title", "Notes"};
    // Tabs sit at x = 4, 202 and 400. A step of 198 with a width of 194 leaves gaps of 4, and the
    // last tab ends at 594 inside the 600 wide bar.
    for (int i = 0; i < 3; ++i)
        bar.addSubview(
            std::make_shared<TabView>(ViewRect{4.0 + i * 198, 2, 194, 32}, text, titles[i]));
}

void BM_RenderTabBar(benchmark::State& state) {
    auto text = makePangoTextSystem();
    View bar({0, 0, 600, 36});
    buildTabBar(bar, *text);
    Bitmap bitmap(600, 36);
    for (auto _ : state) {
        // The bar's background is translucent, so without clearing, each pass would blend over the
        // one before and the pixels would drift from pass to pass.
        bitmap.clear();
        Canvas canvas(bitmap);
        bar.renderTree(canvas);
        // Completes pending drawing before the pixels are handed to DoNotOptimize, so that it
        // falls inside the timed step.
        canvas.flush();
        benchmark::DoNotOptimize(bitmap.data());
    }
}
BENCHMARK(BM_RenderTabBar)->Unit(benchmark::kMicrosecond);

/// A private Xvfb with our desktop and window host on it (no compositing manager).
struct X11Scene {
    // Declared first and so destroyed last: the desktop is a client of this server and must go
    // before it.
    std::unique_ptr<test::XvfbServer> server;
    platform::ManualRuntime runtime;
    std::unique_ptr<platform::X11Desktop> desktop;
    std::shared_ptr<platform::X11WindowHost> host;

    // Builds the scene in dependency order: server, connection to its display, then the host on
    // that desktop. On false the later members stay null, which the destructor copes with, so
    // callers can simply return.
    bool open() {
        server = test::XvfbServer::start();
        if (!server) return false;
        auto connected = platform::X11Desktop::connect(runtime, server->display());
        if (!connected.ok()) return false;
        desktop = std::move(connected).value();
        host = platform::X11WindowHost::create(*desktop, runtime);
        return true;
    }
    void sync() { desktop->connection().sync(); }
    // Queued work may still use the host or the desktop, so it runs while both exist. The host
    // then goes before the desktop it was created on, and the server follows as a member.
    ~X11Scene() {
        runtime.drain();
        host.reset();
        desktop.reset();
    }
};

// The same tab bar in one of our windows: drawn, sent through cairo-xcb, and waited for
// until the server has handled it.
void BM_X11DrawAndPresentTabBar(benchmark::State& state) {
    // Declared before the view and window, so that these are destroyed while the host and
    // connection still stand.
    X11Scene scene;
    if (!scene.open()) return state.SkipWithError("Xvfb could not start");
    auto text = makePangoTextSystem();
    auto root = std::make_shared<View>(ViewRect{0, 0, 600, 36});
    buildTabBar(*root, *text);
    auto window = scene.host->makeWindow({100, 900, 600, 36}, platform::WindowLevel::floating);
    window->setContent(std::make_shared<ViewWindowContent>(root));
    window->orderFront();
    // The cast holds because the scene's host is the X11 one. It gives access to present(), which
    // the loop calls directly instead of waiting for a display cycle.
    auto& x11 = static_cast<platform::X11Window&>(*window);
    for (auto _ : state) {
        x11.present();
        scene.sync();
    }
}
BENCHMARK(BM_X11DrawAndPresentTabBar)->Unit(benchmark::kMicrosecond);

// Bars in windows of their own (Arg: how many); each step retitles one tab of one bar and
// lets the display cycle redraw what changed, until the server has handled it. The
// counter says how many windows the cycle drew per step.
void BM_X11DisplayCycleRetitledBar(benchmark::State& state) {
    X11Scene scene;
    if (!scene.open()) return state.SkipWithError("Xvfb could not start");
    auto text = makePangoTextSystem();
    std::vector<std::shared_ptr<platform::Window>> windows;
    std::vector<std::shared_ptr<View>> roots;
    for (int i = 0; i < state.range(0); ++i) {
        auto root = std::make_shared<View>(ViewRect{0, 0, 600, 36});
        buildTabBar(*root, *text);
        // Bars are 36 high and 40 apart, so they never overlap: with ten of them y runs from 1000
        // down to 640.
        auto window = scene.host->makeWindow({100, 1000.0 - 40 * i, 600, 36},
                                             platform::WindowLevel::floating);
        window->setContent(std::make_shared<ViewWindowContent>(root));
        window->orderFront();
        windows.push_back(window);
        roots.push_back(root);
    }
    // Gets the first drawing of all the windows out of the way before the redraw count is read, so
    // the counter covers the loop alone.
    scene.runtime.drain();
    scene.sync();
    // Index 2 is the "Notes" tab that buildTabBar() adds last; the cast relies on its subviews all
    // being TabView. roots keeps the view alive behind this plain pointer.
    auto* tab = static_cast<TabView*>(roots.back()->subviews()[2].get());
    const std::uint64_t before = scene.host->cycleRedraws();
    std::int64_t step = 0;
    for (auto _ : state) {
        // Step 1 sets the draft title, step 2 the short one, and so on. The tab starts as "Notes",
        // so each step really changes the text.
        tab->setTitle(++step % 2 ? "Notes — draft" : "Notes");
        scene.runtime.drain();
        scene.sync();
    }
    // Redraws per step: 1 means only the retitled bar was drawn, whatever the Arg, while 10 with
    // ten bars would mean that all of them were.
    state.counters["windowsRedrawn"] = benchmark::Counter(
        static_cast<double>(scene.host->cycleRedraws() - before) / static_cast<double>(step));
}
BENCHMARK(BM_X11DisplayCycleRetitledBar)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// Content that always asks to be drawn and then leaves the buffer untouched, so presenting is
// measured without any drawing cost.
class Blank final : public platform::WindowContent {
  public:
    void render(platform::PixelBuffer&) override {}
    bool needsDisplay() const override { return true; }
};

// The presenting part alone (a 600×36 picture through cairo-xcb), sent (0) or waited for
// until the server has handled it (1).
void BM_X11PresentOnly(benchmark::State& state) {
    X11Scene scene;
    if (!scene.open()) return state.SkipWithError("Xvfb could not start");
    auto window = scene.host->makeWindow({100, 900, 600, 36}, platform::WindowLevel::floating);
    window->setContent(std::make_shared<Blank>());
    window->orderFront();
    auto& x11 = static_cast<platform::X11Window&>(*window);
    for (auto _ : state) {
        x11.present();
        // With Arg 0 the step ends once the request is handed over. With Arg 1 it also includes
        // the round trip to the server.
        if (state.range(0)) scene.sync();
    }
}
BENCHMARK(BM_X11PresentOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 64 invisible handles (input-only windows) made, shown, and closed, waited for each time.
void BM_X11SixtyFourHandles(benchmark::State& state) {
    X11Scene scene;
    if (!scene.open()) return state.SkipWithError("Xvfb could not start");
    std::vector<std::shared_ptr<platform::Window>> handles;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            handles.push_back(scene.host->makeHandle({10.0 * i, 100, 6, 300}, 25));
            handles.back()->orderFront();
        }
        scene.sync();
        // Closing is left out of the time, which covers making, showing and the wait above.
        // Clearing the vector drops its references, so each pass starts again with an empty list,
        // and the sync and drain keep leftovers of the teardown out of the next pass.
        state.PauseTiming();
        handles.clear();
        scene.sync();
        scene.runtime.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_X11SixtyFourHandles)->Unit(benchmark::kMicrosecond);

// A client raises its window over our three floating ones; timed until ours are on top
// again (the event thread's restacking), as another client sees it.
void BM_X11RestackAfterClientRaise(benchmark::State& state) {
    X11Scene scene;
    if (!scene.open()) return state.SkipWithError("Xvfb could not start");
    // A second connection, so that the server sees the raise as coming from a client other than
    // our host.
    xcb_connection_t* c = xcb_connect(scene.server->display().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t client = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, client, root, 0, 0, 300, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, client);
    std::vector<std::shared_ptr<platform::Window>> ours;
    for (int i = 0; i < 3; ++i) {
        ours.push_back(scene.host->makeHandle({50.0 * i, 700, 40, 40}, 3));
        ours.back()->orderFront();
    }
    // The handle ordered front last, and so the one expected on top of the stack.
    const auto top = static_cast<xcb_window_t>(ours.back()->number());
    auto topmost = [&] {
        platform::XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        // The server lists children from bottom to top, so the last is the topmost. A failed query
        // or an empty list gives XCB_NONE, which matches no window and counts as not yet
        // restacked.
        const int n = tree ? xcb_query_tree_children_length(tree.get()) : 0;
        return n ? xcb_query_tree_children(tree.get())[n - 1] : XCB_NONE;
    };
    scene.sync();
    for (auto _ : state) {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        // Only queued here; waiting for the reply in topmost() flushes it. The server handles one
        // connection's requests in order, so the query comes after the raise and cannot report the
        // stack from before it.
        xcb_configure_window(c, client, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // Starts afresh for each raise, so the limit of 100000 polls applies to a single restack
        // and not to the whole run.
        int spins = 0;
        while (topmost() != top)
            if (++spins > 100000) {
                state.SkipWithError("never restacked");
                break;
            }
    }
    ours.clear();
    // The server frees a client's resources when its connection closes, so this also removes the
    // client window.
    xcb_disconnect(c);
}
BENCHMARK(BM_X11RestackAfterClientRaise)->Unit(benchmark::kMicrosecond);

// A button press injected through XTest by another client, until a global monitor has
// heard it on the main queue (raw event, pointer query, hand-over).
void BM_X11GlobalMonitorLatency(benchmark::State& state) {
    X11Scene scene;
    if (!scene.open()) return state.SkipWithError("Xvfb could not start");
    xcb_connection_t* c = xcb_connect(scene.server->display().c_str(), nullptr);
    int heard = 0;
    auto monitor =
        scene.host->addGlobalMonitor(platform::maskOf(platform::InputEvent::Type::leftMouseDown),
                                     [&](const platform::InputEvent&) { ++heard; });
    if (!monitor) return state.SkipWithError("no XInput 2.2");
    scene.sync();
    for (auto _ : state) {
        const int before = heard;
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // Nothing in the wait below touches this connection, so without the flush the press could
        // stay in the buffer and never be heard.
        xcb_flush(c);
        while (heard == before) scene.runtime.drain();
        // The button has to be up before it can be pressed again. The release is left out of the
        // time.
        state.PauseTiming();
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // The reply is not used: asking for it sends the release and waits until the server has
        // passed it. The caller owns the reply, hence the free.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        state.ResumeTiming();
    }
    monitor->reset();
    xcb_disconnect(c);
}
BENCHMARK(BM_X11GlobalMonitorLatency)->Unit(benchmark::kMicrosecond);

// One frame of 20 windows' alpha fades.
void BM_AnimatorStepTwentyAlphas(benchmark::State& state) {
    platform::ManualRuntime runtime;
    Animator animator(runtime);
    double alphas[20] = {};
    // Separate keys give twenty separate animations, and the huge duration keeps them all running
    // for the whole loop.
    for (int i = 0; i < 20; ++i)
        animator.animateValue("alpha:" + std::to_string(i), 0, 1, 1e9, TimingCurve::easeInEaseOut(),
                              [&alphas, i](double v) { alphas[i] = v; });
    // Time moves once, before the loop, so each step() evaluates the fades at the same moment,
    // just after their start.
    runtime.manualClock().advance(std::chrono::milliseconds(16));
    for (auto _ : state) {
        animator.step();
        benchmark::DoNotOptimize(alphas);
    }
}
BENCHMARK(BM_AnimatorStepTwentyAlphas)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane::ui

// The Overview's panel: a 1920 × 1080 backdrop with four cards of five tiles, each showing
// a still at its tile's size, as the controller builds it.
namespace orvane {
namespace {

// Builds the panel on the simulated desktop and draws it frame by frame. Some callbacks use this
// object or its members, so it must stay where it was built.
struct OverviewPanelBench {
    OverviewPanelBench() {
        platform::SimDisplaySpec spec;
        spec.bounds = {0, 0, 1920, 1080};
        desktop.addDisplay(spec);
        services.appIcon = [](int32_t pid) { return ui::Images::standInIcon(std::to_string(pid)); };
        backdrop = std::make_shared<OverviewBackdropView>(ui::ViewRect{0, 0, 1920, 1080}, [] {});
        for (int c = 0; c < 4; ++c) {
            // A grid of two by two: card 3 lands at (980, 560) and ends at (1840, 1000), inside
            // the display.
            const double cx = 60 + (c % 2) * 920, cy = 80 + (c / 2) * 480;
            OverviewCard model;
            model.paneID = "P" + std::to_string(c);
            model.frame = {cx, cy, 860, 440};
            std::vector<WindowRecord> records;
            for (int t = 0; t < 5; ++t) {
                // IDs run from 1 to 20 across the cards (card 3, tile 4 is 20). The fly-in
                // benchmark fills its source frames by the same range.
                const auto id = static_cast<uint32_t>(c * 5 + t + 1);
                model.windowIDs.push_back(id);
                // Three tiles to a row: tile 4 falls in column 1 of row 1, at cx + 295, cy + 240.
                model.tiles.push_back(
                    {id, t, Rect{cx + 20 + (t % 3) * 275, cy + 50 + (t / 3) * 190, 260, 170}});
                records.push_back(WindowRecord::make(
                    id, 500 + t, "b", "App", "Window", std::nullopt, Rect{0, 0, 800, 600}, "U", "W",
                    false, false, WindowKind::document, std::nullopt));
            }
            // The view's y is counted from the opposite edge to the model's: a card at cy = 80
            // gets 1080 - 80 - 440 = 560.
            auto card = std::make_shared<OverviewCardView>(
                ui::ViewRect{cx, 1080 - cy - 440, 860, 440}, model, records,
                [](uint32_t, std::optional<int64_t>) {}, services);
            card->setThumbnailProvider([](uint32_t id) {
                return SurfaceCapture::drawing(
                    {260, 170}, std::nullopt, [id](cairo_t* cr, int, int) {
                        cairo_set_source_rgb(cr, 0.1 * (id % 7), 0.4, 0.6);
                        cairo_paint(cr);
                    });
            });
            backdrop->addSubview(card);
            cards.push_back(card);
        }
        panel = host.makeWindow({0, 0, 1920, 1080}, 20);
        content = std::make_shared<ui::ViewWindowContent>(backdrop);
        content->setWindow(panel);
        panel->setContent(content);
        panel->orderFront();
        // Lets the first drawing happen here, before any frame is timed.
        runtime.advance(1);
    }
    /// One frame: the animations at the next 1/60 s; the sim's display cycle then draws the
    /// panel into the window's buffer, as a window of ours presents it.
    void frame() {
        const int before = host.counters().redraws;
        runtime.advance(1.0 / 60);
        if (host.counters().redraws == before) std::abort();  // nothing drawn: not measured
    }

    // Order matters: the desktop takes the runtime, the host takes both, and the services take the
    // host and the runtime, so each must be declared after what it is built from.
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    OverlayServices services{host, host, runtime, ui::makePangoTextSystem(),
                             [this] { return host.mainHeight(); }};
    std::shared_ptr<OverviewBackdropView> backdrop;
    std::vector<std::shared_ptr<OverviewCardView>> cards;
    std::shared_ptr<platform::Window> panel;
    std::shared_ptr<ui::ViewWindowContent> content;
};

void BM_OverviewTilePopOutFrame(benchmark::State& state) {
    OverviewPanelBench bench;
    OverviewTileView& tile = *bench.cards[0]->tiles()[0];
    bool out = false;
    int frames = 0;
    for (auto _ : state) {
        // Turns the pop-out round every 20 frames, a third of a second of virtual time: out at
        // frame 0, back at 20, out at 40. This keeps an animation going, which frame() needs in
        // order to find something to draw.
        if (frames++ % 20 == 0) tile.popOut(out = !out);
        bench.frame();
    }
}
BENCHMARK(BM_OverviewTilePopOutFrame)->Unit(benchmark::kMillisecond);

void BM_OverviewFlyInFrame(benchmark::State& state) {
    OverviewPanelBench bench;
    OverviewCardView::ScreenFrames sources;
    for (uint32_t id = 1; id <= 20; ++id)
        sources[id] = {100.0 + id * 40, 100.0 + id * 20, 800, 600};
    int frames = 0;
    for (auto _ : state) {
        // Restarts the flight of all four cards every 30 frames, half a second of virtual time, so
        // that later frames still have movement to draw.
        if (frames++ % 30 == 0)
            for (auto& card : bench.cards) card->animateIn(sources);
        bench.frame();
    }
}
BENCHMARK(BM_OverviewFlyInFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
