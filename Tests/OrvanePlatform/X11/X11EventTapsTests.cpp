#include <xcb/xtest.h>

#include <atomic>
#include <mutex>

#include "OrvanePlatform/X11/X11EventTapsFixture.h"

namespace orvane::platform {
namespace {

using Type = InputEvent::Type;

TEST_F(X11EventTapsTest, APassedPressIsReplayedToTheClientAndADroppedDragReachesNobody) {
    std::mutex mutex;
    std::vector<std::string> tapped;
    // Presses in the client's top 52 rows are dropped, with their drag and release.
    auto tap = taps->createTap(
        TapPlacement::head,
        maskOf(Type::leftMouseDown) | maskOf(Type::leftMouseUp) | maskOf(Type::leftMouseDragged),
        [&](const TapEvent& e) -> std::optional<TapEvent> {
            std::lock_guard lock(mutex);
            // Where a held drag goes depends on how the server batches queued motion, so
            // only presses say where they were.
            std::string line = std::to_string(static_cast<int>(e.type));
            if (e.type == Type::leftMouseDown)
                line += "@" + std::to_string(static_cast<int>(e.location.y)) + " #" +
                        std::to_string(e.marker);
            tapped.push_back(line);
            if (e.type == Type::leftMouseDown && e.location.y < 152) return std::nullopt;
            return e;
        });
    ASSERT_TRUE(tap);
    std::thread server([&] { tap->run(); });

    click(200, 120);  // dropped
    click(200, 300);  // passed
    ASSERT_TRUE(nextClientEvent([](std::uint8_t type) { return type == XCB_BUTTON_RELEASE; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"press 200", "release 200"}));
    {
        std::lock_guard lock(mutex);
        // The dropped press, its drag and release; then the passed press only (its drag and
        // release belong to the client).
        EXPECT_EQ(tapped, (std::vector<std::string>{"1@120 #0", "6", "2", "1@300 #0"}));
        tapped.clear();
    }

    // Our own posted press carries its marker through the tap and reaches the client.
    TapEvent posted;
    posted.type = Type::leftMouseDown;
    posted.location = {150, 250};
    posted.marker = 77;
    ASSERT_TRUE(taps->post(posted));
    posted.type = Type::leftMouseUp;
    ASSERT_TRUE(taps->post(posted));
    seen.clear();
    ASSERT_TRUE(nextClientEvent([](std::uint8_t type) { return type == XCB_BUTTON_RELEASE; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"press 150", "release 150"}));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(tapped, (std::vector<std::string>{"1@250 #77"}));
    }

    // Switched off, and then gone, the tap lets go of the button: presses in the top rows
    // reach the client. The grab is let go on the tap thread; click until the client hears.
    auto reachesTheClient = [&] {
        seen.clear();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool heard = false;
        while (!heard && std::chrono::steady_clock::now() < deadline) {
            click(200, 120);
            heard = nextClientEvent([](std::uint8_t type) { return type == XCB_BUTTON_RELEASE; });
        }
        return heard;
    };
    tap->setEnabled(false);
    EXPECT_TRUE(reachesTheClient());
    tap->setEnabled(true);
    tap->invalidate();
    server.join();
    EXPECT_TRUE(reachesTheClient());
}

TEST_F(X11EventTapsTest, WheelOnlyTapsAndGrabsTakenByAnotherClientAreRefused) {
    EXPECT_FALSE(taps->createTap(TapPlacement::head, maskOf(Type::scrollWheel), nullptr));
    // Another client holds the left button on the root already.
    auto cookie =
        xcb_grab_button_checked(client, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, 1, XCB_MOD_MASK_ANY);
    ASSERT_EQ(xcb_request_check(client, cookie), nullptr);
    EXPECT_FALSE(taps->createTap(TapPlacement::head, maskOf(Type::leftMouseDown), nullptr));
    // The right button is free.
    EXPECT_TRUE(taps->createTap(TapPlacement::head, maskOf(Type::rightMouseDown), nullptr));
}

}  // namespace
}  // namespace orvane::platform

namespace orvane::platform {
namespace {

TEST_F(X11EventTapsTest, ChordsAnotherClientHoldsAreReservedAndRefused) {
    constexpr xcb_keycode_t up = 111;
    auto cookie = xcb_grab_key_checked(client, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, up,
                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    ASSERT_EQ(xcb_request_check(client, cookie), nullptr);
    auto tap = taps->createTap(TapPlacement::head, maskOf(Type::keyDown),
                               [](const TapEvent& e) { return std::optional{e}; });
    ASSERT_TRUE(tap);
    const KeyChord controlOptionUp{126, ModifierFlag::control | ModifierFlag::option};
    const KeyChord option2{19, ModifierFlag::option};
    EXPECT_EQ(taps->setKeys(*tap, {controlOptionUp, option2}), std::vector{controlOptionUp});

    const auto reserved = taps->copySymbolicHotKeys();
    ASSERT_TRUE(reserved.has_value());
    ASSERT_EQ(reserved->size(), 1u);
    const PlistValue& entry = reserved->front();
    EXPECT_EQ(*entry.find("kHISymbolicHotKeyCode")->integer(), 126);
    EXPECT_EQ(*entry.find("kHISymbolicHotKeyModifiers")->integer(), 0x1000 | 0x800);
    EXPECT_TRUE(*entry.find("kHISymbolicHotKeyEnabled")->boolean());
    // The probe let go of what it tried: the chord we hold is ours still, and another
    // client can take one the probe tried.
    auto free = xcb_grab_key_checked(client, 0, root, XCB_MOD_MASK_1, 10, XCB_GRAB_MODE_ASYNC,
                                     XCB_GRAB_MODE_ASYNC);
    EXPECT_EQ(xcb_request_check(client, free), nullptr);
    auto ours = xcb_grab_key_checked(client, 0, root, XCB_MOD_MASK_1, 11, XCB_GRAB_MODE_ASYNC,
                                     XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(client, ours);
    EXPECT_NE(error, nullptr);
    std::free(error);
}

}  // namespace
}  // namespace orvane::platform
