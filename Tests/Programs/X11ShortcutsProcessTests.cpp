// The global shortcuts end to end on a real X server: `Orvane --backend x11` with its
// interface grabs its chords on the root, and XTest presses them as a keyboard would.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Input/KeyboardBindings.h"
#include "Posix/FilePreferences.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

using testing::waitUntil;

// X key codes of Xvfb's keyboard (evdev + 8).
constexpr xcb_keycode_t altKey = 64, controlKey = 37, capsLockKey = 66, upKey = 111;
// Evdev numbers the digits 1 to 9 as 2 to 10, so digit 2 gives 9 + 2 = 11. Zero does not fit the
// row: it would give 9, the Escape key.
constexpr xcb_keycode_t digitKey(int digit) {
    return static_cast<xcb_keycode_t>(9 + digit);
}

// SetUp leaves the daemon out, so a test can first open a window, take a grab or store
// preferences, and then call startDaemon.
class X11ShortcutsProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        server = test::XvfbServer::start(1920, 1080, &error);
        ASSERT_TRUE(server) << error;
        x = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(x), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        client =
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
        ASSERT_TRUE(client);
    }

    // The daemon and the client go while the X server still runs, as the server is a member
    // destroyed only after this. The connection is null when SetUp stopped before making it.
    void TearDown() override {
        daemon.reset();
        client.reset();
        if (x) xcb_disconnect(x);
    }

    void startDaemon() {
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
            std::vector<std::string>{"--backend", "x11", "--socket", socketPath(), "--data-dir",
                                     folder.path() + "/data"},
            server->display());
        ASSERT_TRUE(daemon->waitForOutput("\n")) << daemon->errors();
        // A line of output is not enough to go on: the chords need a model with workspaces. An
        // unanswered request gives a default state, so this wait covers a socket that is not ready
        // too.
        ASSERT_TRUE(
            waitUntil([&] { return !state().workspaces.empty(); }, std::chrono::seconds(10)));
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }

    // A failed request gives a default state instead of failing the test, which lets the polling
    // callers simply ask again.
    OrvaneState state() {
        auto answer = UnixSocketClient::send(IPCRequest{"t", commands::GetState{}}, socketPath());
        if (!answer.ok()) return {};
        return std::move(answer).value().state.value_or(OrvaneState{});
    }

    /// Presses `key` with `held` down, as a hand would, and lets go of all of them.
    void chord(std::vector<xcb_keycode_t> held, xcb_keycode_t key) {
        // The held keys go down first, since the server matches a grab against the modifiers
        // already down when the key is pressed.
        for (auto k : held)
            xcb_test_fake_input(x, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(x, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(x, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root, 0, 0, 0);
        for (auto k : held)
            xcb_test_fake_input(x, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, root, 0, 0, 0);
        // None of these requests waits for a reply, so without the flush they could stay in xcb's
        // buffer.
        xcb_flush(x);
    }

    /// Presses the chord until the active workspace is `target` (the grabs may come a
    /// moment after the socket answers).
    bool switchesTo(std::vector<xcb_keycode_t> held, xcb_keycode_t key, const std::string& target) {
        // Every poll presses again, so this suits only chords that name a fixed workspace, where a
        // repeat changes nothing.
        return waitUntil(
            [&] {
                chord(held, key);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return state().activeWorkspaceID == target;
            },
            std::chrono::seconds(10));
    }

    testing::SocketDirectory folder;
    std::unique_ptr<test::XvfbServer> server;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    std::unique_ptr<test::TestClientProcess> client;
    std::unique_ptr<test::DaemonProcess> daemon;
};

TEST_F(X11ShortcutsProcessTest, OptionDigitSwitchesWorkspacesWhateverCapsLockSays) {
    startDaemon();
    EXPECT_TRUE(switchesTo({altKey}, digitKey(2), "2"));
    // Caps Lock on: the grab with Lock still takes the chord.
    chord({}, capsLockKey);
    // X matches a grab's modifiers exactly and Lock counts as one, so a grab on Alt alone would
    // miss this press.
    EXPECT_TRUE(switchesTo({altKey}, digitKey(3), "3"));
    chord({}, capsLockKey);
    EXPECT_TRUE(switchesTo({altKey}, digitKey(1), "1"));
}

TEST_F(X11ShortcutsProcessTest, AChordForNoWorkspaceReachesTheFocusedClient) {
    const std::uint32_t window = client->openWindow("w keys=1 x=100 y=100 w=300 h=200");
    ASSERT_NE(window, 0u);
    startDaemon();
    // Going to 2 and back proves the grabs are live. Otherwise the later chord could reach the
    // client merely because nothing had grabbed it yet.
    ASSERT_TRUE(switchesTo({altKey}, digitKey(2), "2"));
    ASSERT_TRUE(switchesTo({altKey}, digitKey(1), "1"));
    // Sent on the same connection as the key presses, so the server sets the focus before it
    // handles them.
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(x);
    chord({altKey}, digitKey(5));
    // The replayed press arrives with Alt (Mod1) held.
    bool received = false;
    while (auto notice = client->nextNotice()) {
        // For digit 5 the text is "key w 14 8": key code 9 + 5, then the Mod1 bit. Other notices
        // are skipped.
        if (*notice == "key w " + std::to_string(digitKey(5)) + " 8") {
            received = true;
            break;
        }
    }
    EXPECT_TRUE(received);
    EXPECT_EQ(state().activeWorkspaceID, "1");
}

TEST_F(X11ShortcutsProcessTest, AChordAnotherClientHoldsIsReportedOnce) {
    // The first client to grab a combination keeps it, so this must precede the daemon. The
    // checked request waits for the server's answer, so the grab is in place by then.
    auto cookie = xcb_grab_key_checked(x, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, upKey,
                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    ASSERT_EQ(xcb_request_check(x, cookie), nullptr);
    startDaemon();
    // One refused chord must not cost the others their grabs.
    EXPECT_TRUE(switchesTo({altKey}, digitKey(2), "2"));
    const std::string line = "Tindra: shortcut Ctrl+Alt+Up is taken by another program";
    EXPECT_TRUE(waitUntil([&] { return daemon->errors().find(line) != std::string::npos; },
                          std::chrono::seconds(5)))
        << daemon->errors();
    const std::string errors = daemon->errors();
    // First and last match at the same place means one occurrence. Two failed searches would also
    // compare equal, so the wait above is what shows the line is there.
    EXPECT_EQ(errors.find(line), errors.rfind(line));
}

TEST_F(X11ShortcutsProcessTest, StoredBindingsAreReadAtStart) {
    {
        // Workspaces on control instead of option, as an edit in an earlier run stored them.
        KeyboardBindings bindings;
        ASSERT_TRUE(
            bindings
                .assign(KeyboardBindings::Action::workspaces, KeyboardBindings::Chord{18, 2}, {})
                .ok());
        const std::string data = *encodeJSON(bindings);
        // Written before startDaemon because the bindings are read at start; the block also ends
        // this object's life before then.
        platform::FilePreferences preferences(folder.path() + "/daemon.config/orvane");
        preferences.set(platform::Preferences::ownDomain, "keyboardBindings.v1",
                        platform::PlistValue(platform::PlistData(data.begin(), data.end())));
    }
    startDaemon();
    EXPECT_TRUE(switchesTo({controlKey}, digitKey(3), "3"));
    chord({altKey}, digitKey(2));
    // Nothing signals that a chord was ignored, so a fixed wait gives a wrong switch to 2 time to
    // show. The switch to 3 has already proved the grabs live.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(state().activeWorkspaceID, "3");
}

}  // namespace
}  // namespace orvane
