/*
 * Plays the window manager's side of the conversation to check what the desktop layer reads from a
 * manager and asks of it. The fake joins the same X server as a further client, publishes its
 * properties on the root and on a check window, and collects the client messages that reach it. It
 * carries none of the requests out, so the test judges them by their content alone. Messages are
 * taken one at a time, in the order the test provokes them.
 */
#include <poll.h>
#include <xcb/xcb.h>

#include <cstring>

#include "OrvanePlatform/X11/X11TestFixture.h"

namespace orvane::platform {
namespace {

/// Just enough of an EWMH window manager to be seen as one: the supporting check window,
/// a stacking list of its choosing, frame extents, and the client messages sent to it
/// (it holds the root's substructure redirection, so they reach it).
class FakeWindowManager {
  public:
    // The stacking list is set before the check properties; the server handles one connection's
    // requests in order, so whoever finds the manager finds its list too.
    FakeWindowManager(const std::string& display, const std::vector<xcb_window_t>& stacking) {
        c_ = xcb_connect(display.c_str(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        const xcb_window_t check = xcb_generate_id(c_);
        xcb_create_window(c_, 0, check, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        set(root_, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, stacking);
        set(check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
        set(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
        xcb_flush(c_);
    }
    ~FakeWindowManager() { xcb_disconnect(c_); }

    xcb_atom_t atom(const char* name) {
        // Asking with 0 creates the atom if nobody has yet. The reply is allocated by xcb and must
        // be freed here.
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    }
    void set(xcb_window_t w, const char* property, xcb_atom_t type,
             const std::vector<std::uint32_t>& values) {
        // With format 32 the length counts 32-bit items, not bytes: four frame extents give 4.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(property), type, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
        xcb_flush(c_);
    }

    /// The next client message, waiting at most 10 s.
    std::optional<xcb_client_message_event_t> nextMessage() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // The queue is emptied before poll() sleeps, because xcb may already have read events
            // off the socket while waiting for a reply, as in atom(), and poll() would not see
            // those.
            while (auto* e = xcb_poll_for_event(c_)) {
                // The top bit marks events made by SendEvent, as client messages are; without the
                // mask they would not compare equal.
                const bool message = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE;
                xcb_client_message_event_t copy;
                std::memcpy(&copy, e, sizeof copy);
                std::free(e);
                if (message) return copy;
            }
            // The short timeout brings the loop back to its deadline even if nothing arrives.
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        return std::nullopt;
    }

  private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

using X11WindowManagerTest = X11Test;

TEST_F(X11WindowManagerTest, WithAManagerWeAskItAndReadItsLists) {
    auto& client = startClient();
    const auto a = client.openWindow("A x=100 y=100 w=300 h=200");
    const auto b = client.openWindow("B x=150 y=150 w=300 h=200");
    const auto elementA = windowElement(client.pid(), a);
    // EWMH lists windows from bottom to top, so {b, a} puts A in front and A must be the first
    // row, though B was opened later.
    FakeWindowManager wm(server->display(), {b, a});
    // The order is left, right, top, bottom. A's frame thus starts at 100 - 2 = 98 and 100 - 20 =
    // 80, and measures 300 + 2 + 2 = 304 by 200 + 20 + 2 = 222.
    wm.set(a, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {2, 2, 20, 2});
    ASSERT_TRUE(waitUntil([&] { return desktop->hasWindowManager(); }));

    // Its stacking list, not the server's, gives the order; the frame includes the extents.
    auto rows = desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(*(*rows)[0].find(WindowList::number)->integer(), a);
    EXPECT_EQ(axPoint(read(elementA, "AXPosition")), (Point{98, 80}));
    EXPECT_EQ(axSize(read(elementA, "AXSize")), (Size{304, 222}));

    const auto moveResize = wm.atom("_NET_MOVERESIZE_WINDOW");
    ASSERT_EQ(desktop->setAttribute(elementA, "AXPosition", Point{300, 200}), AXError::success);
    auto m = wm.nextMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, moveResize);
    EXPECT_EQ(m->window, a);
    EXPECT_EQ(m->data.data32[0],
              1u | 1u << 8 | 1u << 9 | 2u << 12);  // north-west, x and y, from a pager
    // The position goes out as the frame's corner, with no extents added.
    EXPECT_EQ(m->data.data32[1], 300u);
    EXPECT_EQ(m->data.data32[2], 200u);

    // The manager is asked for the client's size: the frame less its extents.
    ASSERT_EQ(desktop->setAttribute(elementA, "AXSize", Size{500, 400}), AXError::success);
    m = wm.nextMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->data.data32[0], 1u | 1u << 10 | 1u << 11 | 2u << 12);
    // 500 - 2 - 2 = 496 wide, and 400 - 20 - 2 = 378 high.
    EXPECT_EQ(m->data.data32[3], 496u);
    EXPECT_EQ(m->data.data32[4], 378u);

    ASSERT_EQ(desktop->performAction(elementA, "AXRaise"), AXError::success);
    m = wm.nextMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, wm.atom("_NET_ACTIVE_WINDOW"));
    EXPECT_EQ(m->window, a);

    ASSERT_EQ(desktop->setAttribute(elementA, "AXFullScreen", true), AXError::success);
    m = wm.nextMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, wm.atom("_NET_WM_STATE"));
    // In EWMH 1 adds the state, 0 removes it and 2 toggles it.
    EXPECT_EQ(m->data.data32[0], 1u);
    EXPECT_EQ(m->data.data32[1], wm.atom("_NET_WM_STATE_FULLSCREEN"));

    ASSERT_EQ(desktop->setAttribute(elementA, "AXMinimized", true), AXError::success);
    m = wm.nextMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, wm.atom("WM_CHANGE_STATE"));
    // ICCCM's IconicState.
    EXPECT_EQ(m->data.data32[0], 3u);
}

}  // namespace
}  // namespace orvane::platform
