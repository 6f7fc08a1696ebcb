#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <map>
#include <optional>

#include "OrvanePlatform/X11/X11TestFixture.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "X11/X11WindowHost.h"

namespace orvane::platform {
namespace {

/// Fills the whole window with one premultiplied colour.
class Fill final : public WindowContent {
  public:
    Fill(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) : pixel_{b, g, r, a} {}
    void render(PixelBuffer& buffer) override {
        for (std::size_t i = 0; i + 3 < buffer.bytes.size(); i += 4)
            std::copy(pixel_, pixel_ + 4, buffer.bytes.begin() + static_cast<std::ptrdiff_t>(i));
        ++renders;
    }
    bool needsDisplay() const override { return true; }
    bool handle(const InputEvent& e) override {
        handled.push_back(e);
        return true;
    }
    int renders = 0;
    std::vector<InputEvent> handled;

  private:
    std::uint8_t pixel_[4];
};

/// Our window host on the fixture's desktop, and a second connection of the test's own
/// that plays the client below and injects input through XTest.
class X11WindowHostTest : public X11Test {
  protected:
    void SetUp() override {
        X11Test::SetUp();
        if (HasFatalFailure()) return;
        host = X11WindowHost::create(*desktop, runtime);
        c = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(c), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        XcbReply<xcb_xfixes_query_version_reply_t> v(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        ASSERT_TRUE(v);
    }

    void TearDown() override {
        windows.clear();
        host.reset();
        if (c) xcb_disconnect(c);
        compositor.reset();
        X11Test::TearDown();
    }

    std::shared_ptr<Window> make(ScreenRect frame, std::int32_t level, bool handle = false) {
        auto w = handle ? host->makeHandle(frame, level) : host->makeWindow(frame, level);
        windows.push_back(w);
        return w;
    }

    /// A plain window of the test's connection, mapped, in root coordinates.
    xcb_window_t clientWindow(std::int16_t x, std::int16_t y, std::uint16_t w, std::uint16_t h,
                              std::uint32_t pixel) {
        const xcb_window_t id = xcb_generate_id(c);
        const std::uint32_t values[] = {pixel, 1, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, x, y, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c, id);
        xcb_aux_sync();
        return id;
    }

    /// Waits until the server has handled what the host sent, then what the test sent:
    /// the two connections' requests are otherwise handled in either order.
    void xcb_aux_sync() {
        desktop->connection().sync();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    /// The root's children bottom to top.
    std::vector<xcb_window_t> stacking() {
        xcb_aux_sync();
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        const auto* kids = xcb_query_tree_children(tree.get());
        return {kids, kids + xcb_query_tree_children_length(tree.get())};
    }

    void movePointer(std::int16_t x, std::int16_t y) {
        xcb_aux_sync();
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x, y, 0);
        xcb_aux_sync();
    }
    void click(std::int16_t x, std::int16_t y) {
        movePointer(x, y);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }

    /// Button presses the test's connection has been sent for `window` so far.
    int pressesOn(xcb_window_t window) {
        xcb_aux_sync();
        while (auto* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_BUTTON_PRESS)
                presses[reinterpret_cast<xcb_button_press_event_t*>(e)->event]++;
            std::free(e);
        }
        return presses[window];
    }

    /// The root's pixel at (x, y) as 0xRRGGBB.
    std::uint32_t pixelAt(std::int16_t x, std::int16_t y) {
        xcb_aux_sync();
        XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u), nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < 4) return 0xFFFFFFFF;
        const auto* d = xcb_get_image_data(image.get());
        return (std::uint32_t{d[2]} << 16 | std::uint32_t{d[1]} << 8 | d[0]);
    }

    bool startCompositor() {
        compositor = test::CompositorProcess::start(server->display());
        return compositor && waitUntil([&] { return host->isCompositing(); });
    }

    std::shared_ptr<X11WindowHost> host;
    std::vector<std::shared_ptr<Window>> windows;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    std::unique_ptr<test::CompositorProcess> compositor;
    std::map<xcb_window_t, int> presses;
};

bool near(std::uint32_t rgb, std::uint32_t expected, int tolerance = 3) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

TEST_F(X11WindowHostTest, LevelsStayAboveARaisedClientInTheirOrderAndListWithTheirLevel) {
    auto& app = startClient();
    const auto client = app.openWindow("A x=0 y=0 w=400 h=300");
    // The screen is 1080 high: a y-up frame at y 1000 is 20 points from the top.
    auto bar = make({10, 1000, 300, 60}, WindowLevel::floating);
    auto menu = make({20, 900, 100, 100}, WindowLevel::popUpMenu);
    auto tab = make({30, 800, 100, 100}, WindowLevel::normal);
    menu->orderFront();
    bar->orderFront();
    tab->order(OrderPlace::above, client);

    auto top3 = [&] {
        auto s = stacking();
        return std::vector<xcb_window_t>(s.end() - 3, s.end());
    };
    const auto b = static_cast<xcb_window_t>(bar->number());
    const auto m = static_cast<xcb_window_t>(menu->number());
    const auto t = static_cast<xcb_window_t>(tab->number());
    EXPECT_EQ(top3(), (std::vector<xcb_window_t>{t, b, m}));
    EXPECT_EQ(host->ownWindows(), (std::vector<WindowNumber>{m, b, t}));

    // The client raises itself over everything: the floating and menu windows come back
    // on top, the normal one stays below it.
    app.command("raise A");
    EXPECT_TRUE(waitUntil([&] { return top3() == std::vector<xcb_window_t>{client, b, m}; }));

    // With another client's menu (override-redirect, left where it is) on top, a raise
    // above it is still seen and the raised window put below ours.
    const auto popup = app.openWindow("P x=0 y=0 w=50 h=50 override=1");
    app.command("raise A");
    EXPECT_TRUE(waitUntil([&] {
        auto s = stacking();
        return std::vector<xcb_window_t>(s.end() - 4, s.end()) ==
               std::vector<xcb_window_t>{popup, client, b, m};
    }));
    app.command("destroy P");

    // Ours show in the window list with their levels as layers, in front.
    desktop->settle();
    auto rows = desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0);
    ASSERT_TRUE(rows);
    std::vector<std::pair<std::int64_t, std::int64_t>> listed;
    for (const auto& row : *rows)
        listed.emplace_back(*row.find(WindowList::number)->integer(),
                            *row.find(WindowList::layer)->integer());
    ASSERT_GE(listed.size(), 4u);
    EXPECT_EQ(listed[0], (std::pair<std::int64_t, std::int64_t>{m, WindowLevel::popUpMenu}));
    EXPECT_EQ(listed[1], (std::pair<std::int64_t, std::int64_t>{b, WindowLevel::floating}));
    EXPECT_EQ(listed[3], (std::pair<std::int64_t, std::int64_t>{t, WindowLevel::normal}));
    const auto* bounds = rows->at(1).find(WindowList::bounds);
    EXPECT_EQ(bounds->find("X")->number(), 10);
    EXPECT_EQ(bounds->find("Y")->number(), 20);

    // A new frame, y up, lands where the model's y-down rows put it.
    bar->setFrame({40, 880, 200, 50});
    auto geometry = [&](xcb_window_t w) {
        xcb_aux_sync();
        XcbReply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
        return g ? std::vector<int>{g->x, g->y, g->width, g->height} : std::vector<int>{};
    };
    EXPECT_EQ(geometry(b), (std::vector<int>{40, 150, 200, 50}));

    // Ordering behind its level, and out.
    bar->setLevel(WindowLevel::popUpMenu);
    EXPECT_EQ(host->ownWindows().front(), b);
    bar->order(OrderPlace::below, 0);
    EXPECT_EQ(host->ownWindows(), (std::vector<WindowNumber>{m, b, t}));
    menu->orderOut();
    EXPECT_EQ(host->ownWindows(), (std::vector<WindowNumber>{b, t}));
    desktop->settle();
    rows = desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0);
    ASSERT_TRUE(rows && !rows->empty());
    EXPECT_EQ(*rows->front().find(WindowList::number)->integer(), b);
}

// Without a manager we raise a client ourselves: to the front of the clients, and under
// our panels from the start, not over them until they are raised again.
TEST_F(X11WindowHostTest, AClientWeRaiseComesUnderOurPanelsAtOnce) {
    // Shown once and hidden: left under the clients, it is no bound for the raise.
    auto hidden = make({0, 0, 100, 100}, WindowLevel::popUpMenu);
    hidden->orderFront();
    hidden->orderOut();
    auto& app = startClient();
    const auto first = app.openWindow("A x=0 y=0 w=400 h=300");
    const auto second = app.openWindow("B x=50 y=50 w=400 h=300");
    auto bar = make({10, 1000, 300, 60}, WindowLevel::floating);
    auto menu = make({20, 900, 100, 100}, WindowLevel::popUpMenu);
    menu->orderFront();
    bar->orderFront();
    const auto b = static_cast<xcb_window_t>(bar->number());
    const auto m = static_cast<xcb_window_t>(menu->number());
    const AXElement a = windowElement(app.pid(), first);
    ASSERT_TRUE(a.token);
    auto top4 = [&] {
        auto s = stacking();
        std::vector<xcb_window_t> shown;
        for (xcb_window_t w : s)
            if (w != static_cast<xcb_window_t>(hidden->number())) shown.push_back(w);
        return std::vector<xcb_window_t>(shown.end() - 4, shown.end());
    };
    ASSERT_EQ(top4(), (std::vector<xcb_window_t>{first, second, b, m}));

    // The server's notices tell where each raise first put the window, before anything of
    // ours is restacked in answer.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    pressesOn(root);  // the events so far
    auto placedAbove = [&](xcb_window_t window) -> std::optional<xcb_window_t> {
        for (int i = 0; i < 500; ++i) {
            xcb_aux_sync();
            while (auto* e = xcb_poll_for_event(c)) {
                std::optional<xcb_window_t> sibling;
                if ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
                    const auto* n = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                    if (n->window == window) sibling = n->above_sibling;
                }
                std::free(e);
                if (sibling) return sibling;
            }
        }
        return std::nullopt;
    };
    EXPECT_EQ(desktop->performAction(a, "AXRaise"), AXError::success);
    EXPECT_EQ(placedAbove(first), second);
    EXPECT_EQ(top4(), (std::vector<xcb_window_t>{second, first, b, m}));
    // An application brought forward raises its main window the same way.
    EXPECT_TRUE(desktop->activate(app.pid()));
    const auto top = top4();
    EXPECT_EQ(std::vector<xcb_window_t>(top.end() - 2, top.end()),
              (std::vector<xcb_window_t>{b, m}));
}

TEST_F(X11WindowHostTest, UnderAWindowManagerOursAreListedInFrontInTheirOrder) {
    auto& app = startClient();
    const auto client = app.openWindow("A x=0 y=0 w=400 h=300");
    // Made in the other order than they stack.
    auto high = make({20, 900, 100, 100}, WindowLevel::popUpMenu);
    auto low = make({10, 900, 100, 100}, WindowLevel::floating);
    high->orderFront();
    low->orderFront();
    // Just enough of a manager to be seen as one: the check window and a stacking list
    // that has only the client.
    auto atom = [&](const char* name) {
        XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return r ? r->atom : XCB_NONE;
    };
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, 0, check, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const auto set = [&](xcb_window_t w, const char* property, xcb_window_t value) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(property), XCB_ATOM_WINDOW, 32, 1,
                            &value);
    };
    set(root, "_NET_CLIENT_LIST_STACKING", client);
    set(check, "_NET_SUPPORTING_WM_CHECK", check);
    set(root, "_NET_SUPPORTING_WM_CHECK", check);
    xcb_aux_sync();
    ASSERT_TRUE(waitUntil([&] { return desktop->hasWindowManager(); }));

    desktop->settle();
    auto rows = desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0);
    ASSERT_TRUE(rows);
    std::vector<std::int64_t> numbers;
    for (const auto& row : *rows) numbers.push_back(*row.find(WindowList::number)->integer());
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{high->number(), low->number(), client}));
}

TEST_F(X11WindowHostTest, ClicksGoToOurWindowOrThroughItWhenItIgnoresTheMouse) {
    const auto below = clientWindow(100, 100, 200, 200, 0x00FF00);
    auto panel = make({100, 780, 200, 200}, WindowLevel::floating);  // root y 100
    auto content = std::make_shared<Fill>(0, 0, 255, 255);
    panel->setContent(content);
    panel->orderFront();
    std::vector<InputEvent> local;
    auto monitor = host->addLocalMonitor(maskOf(InputEvent::Type::leftMouseDown),
                                         [&](const InputEvent& e) -> std::optional<InputEvent> {
                                             local.push_back(e);
                                             return e;
                                         });
    ASSERT_TRUE(monitor);

    click(150, 120);
    ASSERT_TRUE(waitUntil([&] { return !local.empty(); }));
    EXPECT_EQ(local[0].window, panel->number());
    EXPECT_EQ(local[0].location.x, 150);
    EXPECT_EQ(local[0].location.y, 960);
    EXPECT_EQ(local[0].clickCount, 1);
    ASSERT_TRUE(waitUntil([&] { return content->handled.size() >= 2; }));
    EXPECT_EQ(content->handled[0].location.x, 50);  // in the window, y up
    EXPECT_EQ(content->handled[0].location.y, 180);
    EXPECT_EQ(pressesOn(below), 0);

    panel->setIgnoresMouse(true);
    click(160, 130);
    EXPECT_EQ(pressesOn(below), 1);
    runtime.drain();
    EXPECT_EQ(local.size(), 1u);
    EXPECT_EQ(pixelAt(160, 130), 0xFF0000u);  // still shown on top

    panel->setIgnoresMouse(false);
    click(170, 140);
    EXPECT_TRUE(waitUntil([&] { return local.size() == 2; }));
    EXPECT_EQ(pressesOn(below), 1);
}

TEST_F(X11WindowHostTest, GlobalMonitorsHearInputElsewhereButNotOnOurWindows) {
    auto panel = make({0, 980, 100, 100}, WindowLevel::floating);  // root (0, 0)
    // Drawn: without a compositor, the clear parts of a window let the pointer through.
    panel->setContent(std::make_shared<Fill>(0, 0, 255, 255));
    panel->orderFront();
    std::vector<InputEvent> heard, local;
    auto monitor = host->addGlobalMonitor(
        maskOf(InputEvent::Type::leftMouseDown) | maskOf(InputEvent::Type::leftMouseUp),
        [&](const InputEvent& e) { heard.push_back(e); });
    ASSERT_TRUE(monitor);
    auto localMonitor =
        host->addLocalMonitor(maskOf(InputEvent::Type::leftMouseUp),
                              [&](const InputEvent& e) -> std::optional<InputEvent> {
                                  local.push_back(e);
                                  return e;
                              });
    click(50, 50);  // ours
    // Raw events carry no position: the pointer is asked where it is when one is read, so
    // the test lets the click on ours be read before moving on.
    ASSERT_TRUE(waitUntil([&] { return !local.empty(); }));
    click(500, 400);  // elsewhere
    ASSERT_TRUE(waitUntil([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard[0].type, InputEvent::Type::leftMouseDown);
    EXPECT_EQ(heard[1].type, InputEvent::Type::leftMouseUp);
    EXPECT_EQ(heard[0].location.x, 500);
    EXPECT_EQ(heard[0].location.y, 680);
    EXPECT_EQ(heard[0].window, 0u);
    EXPECT_EQ(host->location().x, 500);

    monitor->reset();
    click(600, 400);
    runtime.drain();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(X11WindowHostTest, KeysGoToTheKeyWindowWhileShownElseToGlobalMonitors) {
    auto panel = make({600, 500, 200, 40}, WindowLevel::popUpMenu);
    auto content = std::make_shared<Fill>(0, 0, 255, 255);
    panel->setContent(content);
    panel->orderFront();
    panel->makeKey();
    EXPECT_TRUE(panel->isKey());
    std::vector<InputEvent> global, local;
    auto g = host->addGlobalMonitor(maskOf(InputEvent::Type::keyDown),
                                    [&](const InputEvent& e) { global.push_back(e); });
    auto l = host->addLocalMonitor(maskOf(InputEvent::Type::keyDown),
                                   [&](const InputEvent& e) -> std::optional<InputEvent> {
                                       local.push_back(e);
                                       return std::nullopt;  // dropped: the window never sees it
                                   });
    auto press = [&](std::uint8_t key) {
        xcb_aux_sync();
        xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    };
    press(9);  // Escape
    ASSERT_TRUE(waitUntil([&] { return !local.empty(); }));
    EXPECT_EQ(local[0].keyCode, 53);
    EXPECT_EQ(local[0].window, panel->number());
    for (const auto& e : content->handled) EXPECT_NE(e.type, InputEvent::Type::keyDown);
    EXPECT_TRUE(global.empty());

    panel->orderOut();
    EXPECT_FALSE(panel->isKey());
    press(36);  // Return
    ASSERT_TRUE(waitUntil([&] { return !global.empty(); }));
    EXPECT_EQ(global[0].keyCode, 36);
    EXPECT_EQ(local.size(), 1u);

    // Made key while hidden, it takes the keyboard only once shown.
    panel->makeKey();
    press(9);
    ASSERT_TRUE(waitUntil([&] { return global.size() == 2; }));
    panel->orderFront();
    press(9);
    ASSERT_TRUE(waitUntil([&] { return local.size() == 2; }));
    EXPECT_EQ(global.size(), 2u);
}

TEST_F(X11WindowHostTest, ModifierKeysReachGlobalMonitorsAsFlagChangesWithTheirSide) {
    std::vector<InputEvent> flags, keys;
    auto f = host->addGlobalMonitor(maskOf(InputEvent::Type::flagsChanged),
                                    [&](const InputEvent& e) { flags.push_back(e); });
    auto k = host->addGlobalMonitor(maskOf(InputEvent::Type::keyDown),
                                    [&](const InputEvent& e) { keys.push_back(e); });
    ASSERT_TRUE(f && k);
    auto fake = [&](std::uint8_t type, std::uint8_t key) {
        xcb_test_fake_input(c, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    };
    // Evdev codes + 8: Super_R 134, Alt_R 108, Control_L 37.
    fake(XCB_KEY_PRESS, 134);
    ASSERT_TRUE(waitUntil([&] { return flags.size() == 1; }));
    EXPECT_EQ(flags[0].keyCode, 54);
    EXPECT_EQ(flags[0].modifiers, DeviceModifier::rightCommand | ModifierFlag::command);
    fake(XCB_KEY_PRESS, 37);
    ASSERT_TRUE(waitUntil([&] { return flags.size() == 2; }));
    EXPECT_EQ(flags[1].keyCode, 59);
    EXPECT_EQ(flags[1].modifiers, DeviceModifier::rightCommand | DeviceModifier::leftControl |
                                      ModifierFlag::command | ModifierFlag::control);
    fake(XCB_KEY_RELEASE, 37);
    fake(XCB_KEY_RELEASE, 134);
    fake(XCB_KEY_PRESS, 108);
    fake(XCB_KEY_RELEASE, 108);
    ASSERT_TRUE(waitUntil([&] { return flags.size() == 6; }));
    EXPECT_EQ(flags[3].keyCode, 54);
    EXPECT_EQ(flags[3].modifiers, 0u) << "the release clears the key's bit";
    EXPECT_EQ(flags[4].keyCode, 61);
    EXPECT_EQ(flags[4].modifiers, DeviceModifier::rightOption | ModifierFlag::option);
    runtime.drain();
    EXPECT_TRUE(keys.empty()) << "modifier keys are no key presses";
}

TEST_F(X11WindowHostTest, KeysCarryTheLayoutsTextAndFollowAKeymapChange) {
    auto panel = make({600, 500, 200, 40}, WindowLevel::popUpMenu);
    auto content = std::make_shared<Fill>(0, 0, 255, 255);
    panel->setContent(content);
    panel->orderFront();
    panel->makeKey();
    auto fake = [&](std::uint8_t type, std::uint8_t key) {
        xcb_test_fake_input(c, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    auto tap = [&](std::uint8_t key) {
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
    };
    auto presses = [&] {
        std::vector<std::pair<std::uint16_t, std::string>> out;
        for (const auto& e : content->handled)
            if (e.type == InputEvent::Type::keyDown && e.keyCode != 56)  // not Shift itself
                out.emplace_back(e.keyCode, e.characters);
        return out;
    };
    // Evdev codes + 8: Shift 50, s 39, a 38, f 41, space 65, 2 11; Return 36, Escape 9,
    // Tab 23, the arrows 111 116 113 114.
    xcb_aux_sync();
    fake(XCB_KEY_PRESS, 50);
    tap(39);
    fake(XCB_KEY_RELEASE, 50);
    for (std::uint8_t key : {38, 41, 65}) tap(key);
    fake(XCB_KEY_PRESS, 50);
    tap(11);
    fake(XCB_KEY_RELEASE, 50);
    for (std::uint8_t key : {36, 9, 23, 111, 116, 113, 114}) tap(key);
    xcb_aux_sync();
    ASSERT_TRUE(waitUntil([&] { return presses().size() == 12; }));
    const std::vector<std::pair<std::uint16_t, std::string>> expected{
        {1, "S"},     {0, "a"},   {3, "f"},  {49, " "}, {19, "@"}, {36, "\r"},
        {53, "\x1b"}, {48, "\t"}, {126, ""}, {125, ""}, {123, ""}, {124, ""}};
    EXPECT_EQ(presses(), expected);

    EXPECT_EQ(host->keymapReads(), 1);

    // A mapping change makes the next key read the layout again. Xvfb keeps its key map
    // whatever a client asks, so the change here is of the modifier map (set to itself),
    // which announces itself the same way.
    content->handled.clear();
    XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    ASSERT_TRUE(modifiers);
    XcbReply<xcb_set_modifier_mapping_reply_t> set(xcb_set_modifier_mapping_reply(
        c,
        xcb_set_modifier_mapping(c, modifiers->keycodes_per_modifier,
                                 xcb_get_modifier_mapping_keycodes(modifiers.get())),
        nullptr));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, XCB_MAPPING_STATUS_SUCCESS);
    xcb_aux_sync();
    tap(38);
    xcb_aux_sync();
    ASSERT_TRUE(waitUntil([&] { return presses().size() == 1; }));
    EXPECT_EQ(host->keymapReads(), 2);
}

TEST_F(X11WindowHostTest, AHandleIsInputOnlyAndShowsTheCursorSetForIt) {
    auto handle = make({400, 480, 20, 200}, WindowLevel::floating, true);  // root (400, 400)
    handle->orderFront();
    const auto id = static_cast<xcb_window_t>(handle->number());
    xcb_aux_sync();
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->_class, XCB_WINDOW_CLASS_INPUT_ONLY);

    auto cursorName = [&] {
        xcb_aux_sync();
        XcbReply<xcb_xfixes_get_cursor_image_and_name_reply_t> image(
            xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c),
                                                       nullptr));
        if (!image) return std::string();
        return std::string(xcb_xfixes_get_cursor_image_and_name_name(image.get()), image->nbytes);
    };
    host->push("resizeLeftRight");
    EXPECT_EQ(host->current(), "resizeLeftRight");
    movePointer(410, 500);
    EXPECT_EQ(cursorName(), "resizeLeftRight");
    host->set("frameResize:left");
    EXPECT_EQ(cursorName(), "frameResize:left");
    host->pop();
    host->pop();  // nothing below the bottom
    EXPECT_EQ(host->current(), "arrow");
    EXPECT_EQ(cursorName(), "arrow");
    movePointer(900, 900);
    EXPECT_NE(cursorName(), "arrow");  // the root's own
    EXPECT_EQ(X11WindowHost::cursorNames("no such cursor"), X11WindowHost::cursorNames("arrow"));
}

/// Blue at half alpha, premultiplied, with its top-left quarter fully clear.
class HalfClear final : public WindowContent {
  public:
    void render(PixelBuffer& b) override {
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                auto* p = const_cast<std::uint8_t*>(b.at(x, y));
                const bool clear = x < b.width / 2 && y < b.height / 2;
                p[0] = clear ? 0 : 128;
                p[3] = clear ? 0 : 128;
            }
        ++renders;
    }
    bool needsDisplay() const override { return false; }
    int renders = 0;
};

TEST_F(X11WindowHostTest, APanelIsOpaqueWithoutACompositorAndBlendsUnderOne) {
    clientWindow(0, 0, 400, 400, 0xFF0000);
    auto panel = make({100, 880, 100, 100}, WindowLevel::floating);  // root (100, 100)
    panel->setContent(std::make_shared<HalfClear>());
    panel->orderFront();
    ASSERT_FALSE(host->isCompositing());
    EXPECT_TRUE(near(pixelAt(175, 175), 0x000080));  // over black
    EXPECT_EQ(pixelAt(110, 110), 0xFF0000u);         // cut away by the shape
    // Nothing can fade it: at alpha 0 it is gone, above that it shows.
    panel->setAlpha(0);
    EXPECT_EQ(pixelAt(175, 175), 0xFF0000u);
    panel->setAlpha(0.5);
    EXPECT_TRUE(near(pixelAt(175, 175), 0x000080));
    panel->setAlpha(1);

    ASSERT_TRUE(startCompositor());
    EXPECT_TRUE(waitUntil([&] { return near(pixelAt(175, 175), 0x7F0080); }))
        << std::hex << pixelAt(175, 175);
    EXPECT_EQ(pixelAt(110, 110), 0xFF0000u);
    // The window's alpha goes to the compositor.
    panel->setAlpha(0);
    EXPECT_TRUE(waitUntil([&] { return pixelAt(175, 175) == 0xFF0000u; }))
        << std::hex << pixelAt(175, 175);
}

TEST_F(X11WindowHostTest, AnOpaqueWindowHasTheScreensDepthAndNeverBlends) {
    clientWindow(0, 0, 400, 400, 0xFF0000);
    auto window = host->makeOpaqueWindow({100, 880, 100, 100}, WindowLevel::floating);
    windows.push_back(window);
    xcb_aux_sync();
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        c, xcb_get_geometry(c, static_cast<xcb_window_t>(window->number())), nullptr));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->depth, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root_depth);
    auto content = std::make_shared<HalfClear>();
    window->setContent(content);
    window->orderFront();
    // Over black, and not cut where it is clear.
    EXPECT_TRUE(near(pixelAt(175, 175), 0x000080));
    EXPECT_EQ(pixelAt(110, 110), 0u);

    // Covered and uncovered again: the picture it kept is put again, not drawn again.
    const int renders = content->renders;
    const xcb_window_t over = clientWindow(90, 90, 150, 150, 0x00FF00);
    EXPECT_EQ(pixelAt(175, 175), 0x00FF00u);
    xcb_destroy_window(c, over);
    EXPECT_TRUE(waitUntil([&] { return near(pixelAt(175, 175), 0x000080); }))
        << std::hex << pixelAt(175, 175);
    EXPECT_EQ(pixelAt(110, 110), 0u);
    EXPECT_EQ(content->renders, renders);

    ASSERT_TRUE(startCompositor());
    window->orderOut();
    window->orderFront();
    // The compositor paints the window's damage as it comes, so both quarters are waited for.
    EXPECT_TRUE(waitUntil([&] {
        return near(pixelAt(175, 175), 0x000080) && pixelAt(110, 110) == 0u;
    })) << std::hex
        << pixelAt(175, 175) << " " << pixelAt(110, 110);
    // Its alpha still goes to the compositor.
    window->setAlpha(0);
    EXPECT_TRUE(waitUntil([&] { return pixelAt(175, 175) == 0xFF0000u; }))
        << std::hex << pixelAt(175, 175);
}

TEST_F(X11WindowHostTest, AManagedWindowFadingInShowsAtOnceWithoutACompositor) {
    clientWindow(0, 0, 400, 400, 0xFF0000);
    ManagedWindowStyle style;
    style.title = "Faded";
    auto window = host->makeManagedWindow({100, 880, 100, 100}, WindowLevel::floating, style);
    windows.push_back(window);
    window->setContent(std::make_shared<Fill>(255, 0, 0, 255));
    window->setAlpha(0);
    window->orderFront();
    ASSERT_FALSE(host->isCompositing());
    EXPECT_EQ(pixelAt(150, 150), 0x0000FFu);
    window->setAlpha(0.3);
    EXPECT_EQ(pixelAt(150, 150), 0x0000FFu);
    window->orderOut();
    EXPECT_EQ(pixelAt(150, 150), 0xFF0000u);
}

}  // namespace
}  // namespace orvane::platform
