/*
 * Gives event tap tests a place to act: a client window that receives clicks, a separate
 * connection that fakes the user's input, and opened taps between them. Set-up waits until the
 * window is exposed before it opens the taps, so a click has a target from the start. A test calls
 * click() and then nextClientEvent(), which adds the presses and releases that reached the client
 * to `seen`.
 */
#pragma once

#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OrvanePlatform/X11/X11TestFixture.h"
#include "X11/X11EventTaps.h"

namespace orvane::platform {

/// A plain client window at root (100, 100, 400, 300) that records the presses and releases
/// it is given, and a second connection that plays the user's hand through XTest.
class X11EventTapsTest : public X11Test {
  protected:
    void SetUp() override {
        X11Test::SetUp();
        if (HasFatalFailure()) return;
        client = xcb_connect(server->display().c_str(), nullptr);
        hand = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(client) || xcb_connection_has_error(hand));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(client)).data;
        root = screen->root;
        window = xcb_generate_id(client);
        // The values must follow the order of their mask bits, background pixel before event mask.
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS |
                                                                 XCB_EVENT_MASK_BUTTON_RELEASE |
                                                                 XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(client, XCB_COPY_FROM_PARENT, window, root, 100, 100, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(client, window);
        xcb_flush(client);
        // Mapped once it is exposed.
        ASSERT_TRUE(nextClientEvent([](std::uint8_t type) { return type == XCB_EXPOSE; }));
        auto opened = X11EventTaps::open(*desktop, server->display());
        ASSERT_TRUE(opened.ok()) << opened.error();
        taps = std::move(opened).value();
    }
    void TearDown() override {
        // The taps were opened on *desktop, so they go before the base tear-down. The null checks
        // cover a set-up that stopped before connecting.
        taps.reset();
        if (client) xcb_disconnect(client);
        if (hand) xcb_disconnect(hand);
        X11Test::TearDown();
    }

    void click(std::int16_t x, std::int16_t y) {
        // Takes root coordinates and drags 30 pixels to the right between press and release. The
        // window's top is at root y 100, so click(200, 250) is recorded as "press 150" and
        // "release 150" if both reach the client.
        xcb_test_fake_input(hand, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x, y, 0);
        xcb_test_fake_input(hand, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(hand, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x + 30, y, 0);
        xcb_test_fake_input(hand, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(hand);
    }

    /// Waits (at most `seconds`) for a client event of a type `wanted` accepts, recording
    /// every press and release on the way as "press y" / "release y" in window coordinates.
    template <class Wanted>
    bool nextClientEvent(Wanted wanted, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(client);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            // The top bit marks events sent by another client and is masked off to leave the type.
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
                // Press and release events share one layout in XCB, so one cast serves both.
                const auto* b = reinterpret_cast<xcb_button_press_event_t*>(event);
                seen.push_back(std::string(type == XCB_BUTTON_PRESS ? "press " : "release ") +
                               std::to_string(b->event_y));
            }
            // XCB hands over ownership of each event. The type was copied out above, so it can
            // still be tested after this.
            std::free(event);
            // Asked after recording, so an accepted press or release is in `seen` too. A `wanted`
            // that refuses everything collects events for the full time and returns false.
            if (wanted(type)) return true;
        }
        return false;
    }

    xcb_connection_t* client = nullptr;
    xcb_connection_t* hand = nullptr;
    xcb_window_t root = XCB_NONE, window = XCB_NONE;
    std::unique_ptr<X11EventTaps> taps;
    std::vector<std::string> seen;
};

}  // namespace orvane::platform
