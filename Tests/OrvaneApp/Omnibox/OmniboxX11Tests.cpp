// The search control in a key window of ours on a real X server: keys typed through XTest
// reach its field as the layout's text and as editor commands.

#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Omnibox/OmniboxView.h"
#include "OrvaneApp/Omnibox/OmniboxFixture.h"
#include "TestSupport/X11/XvfbServer.h"
#include "ViewWindowContent.h"
#include "X11/X11Desktop.h"
#include "X11/X11WindowHost.h"

namespace orvane {
namespace {

using namespace platform;

// Types keys into a real X server and checks what the search field makes of them. There are two
// connections to that server: the desktop under test owns the window, while the raw connection `c`
// injects the keys, so they come back through the server like a keyboard's. `fake` and `tap` only
// queue requests; `settle` must follow to send them and run the main queue until the expected
// state appears. `chosen` and `cancels` record what the view reports.
struct OmniboxOnX11 : ::testing::Test, testing::OmniboxFixture {
    void SetUp() override {
        std::string error;
        server = test::XvfbServer::start(1280, 800, &error);
        ASSERT_TRUE(server) << error;
        auto connected = X11Desktop::connect(runtime, server->display());
        ASSERT_TRUE(connected.ok()) << connected.error();
        desktop = std::move(connected).value();
        host = X11WindowHost::create(*desktop, runtime);
        c = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(c), 0);

        view = std::make_shared<OmniboxView>(OmniboxStyle::palette(), context);
        view->setFrameSize(660, 400);
        // Case-sensitive prefix match: "Sa" keeps Safari and Safe Notes, "S" and the empty query
        // keep all three, and "f" keeps none, in which case no empty section is returned.
        view->rank = [this](const std::string& query) {
            std::vector<PaletteSection> out;
            PaletteSection apps{"Apps", {}};
            for (const char* title : {"Safari", "Safe Notes", "Slack"})
                if (std::string(title).rfind(query, 0) == 0)
                    apps.results.push_back(row(item(title)));
            if (!apps.results.empty()) out.push_back(apps);
            return out;
        };
        view->onChoose = [this](const PaletteItem& i) { chosen.push_back(i.title); };
        view->onCancel = [this] { ++cancels; };
        auto root = std::make_shared<ui::View>(ui::ViewRect{0, 0, 660, 400});
        root->addSubview(view);
        content = std::make_shared<ui::ViewWindowContent>(root);
        window = host->makeWindow({300, 200, 660, 400}, WindowLevel::popUpMenu);
        window->setContent(content);
        window->orderFront();
        window->makeKey();
        view->reload(std::nullopt, false);
        view->focus();
        // The window is shown and holds the keyboard before the first key is sent.
        runtime.drain();
        desktop->connection().sync();
    }
    // The window and its host go before the desktop they were made from, and the server goes last
    // because both connections talk to it. The null checks matter when SetUp stopped early at a
    // failed assertion.
    void TearDown() override {
        if (window) window->close();
        window.reset();
        host.reset();
        if (c) xcb_disconnect(c);
        desktop.reset();
        server.reset();
    }

    // The request stays in the connection's output buffer until a flush; the current-time value
    // asks for no delay.
    void fake(std::uint8_t type, std::uint8_t key) {
        xcb_test_fake_input(c, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void tap(std::uint8_t key) {
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
    }
    /// Sends what is queued and runs the main queue until `done`, for at most 10 s.
    template <class Predicate>
    bool settle(Predicate done) {
        xcb_flush(c);
        // The reply comes only after the server has handled the earlier requests on this
        // connection, so the keys are injected by then. The caller owns the reply, hence the free.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            runtime.drain();
            // Checked before the deadline, so a result from the last drain still counts.
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<X11Desktop> desktop;
    std::shared_ptr<X11WindowHost> host;
    xcb_connection_t* c = nullptr;
    std::shared_ptr<OmniboxView> view;
    std::shared_ptr<ui::ViewWindowContent> content;
    std::shared_ptr<Window> window;
    std::vector<std::string> chosen;
    int cancels = 0;
};

TEST_F(OmniboxOnX11, TypedKeysReachTheFieldAsTextAndCommands) {
    // Evdev codes + 8: Shift 50, s 39, a 38, f 41; Down 116, Up 111, Tab 23, Return 36,
    // Escape 9.
    fake(XCB_KEY_PRESS, 50);
    // Shift is down for this tap only, which gives "S" and then "a".
    tap(39);
    fake(XCB_KEY_RELEASE, 50);
    tap(38);
    ASSERT_TRUE(settle([&] { return view->field().text() == "Sa"; })) << view->field().text();
    EXPECT_EQ(view->results().size(), 2u);
    EXPECT_EQ(view->ghost().text().string(), "Safari");

    tap(116);
    ASSERT_TRUE(settle([&] { return view->selected() == 1; }));
    // Up is sent without waiting, since keys arrive in order: the selection has left Safe Notes
    // before Tab completes the field.
    tap(111);
    tap(23);
    ASSERT_TRUE(settle([&] { return view->field().text() == "Safari"; }));
    tap(36);
    ASSERT_TRUE(settle([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector<std::string>{"Safari"});

    // The first Escape empties the field, and only the second one cancels.
    tap(9);
    ASSERT_TRUE(settle([&] { return view->field().text().empty(); }));
    tap(9);
    ASSERT_TRUE(settle([&] { return cancels == 1; }));
    // The field still takes text after the cancel, in lower case because Shift was released.
    tap(41);
    ASSERT_TRUE(settle([&] { return view->field().text() == "f"; }));
}

}  // namespace
}  // namespace orvane
