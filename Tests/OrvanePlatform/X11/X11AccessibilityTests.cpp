/*
 * Checks that X11 windows can be read and driven through accessibility elements and attributes.
 * Each test starts a client, opens windows from one-line descriptions, and turns the returned
 * window id and the client's pid into an element. Writes and actions go through the desktop
 * object, and their effect is read back as attributes, from the window list, or from the client's
 * own answer to "geometry", which shows what really reached the window. The tests take the error
 * of a read from `last`, so it has to be checked before the next read replaces it.
 */
#include <cmath>

#include "OrvanePlatform/X11/X11TestFixture.h"

namespace orvane::platform {
namespace {

using X11AccessibilityTest = X11Test;

TEST_F(X11AccessibilityTest, ReadsWindowsTransientsAndTheirAttributes) {
    auto& client = startClient();
    // The title goes beyond Latin-1, so the comparison below fails if UTF-8 is lost between client
    // and attribute.
    const auto main = client.openWindow("A x=100 y=120 w=400 h=300 title=Grüße — 日本");
    // Tied to A by its name. With delete=0 the dialog does not offer the delete protocol, which
    // the last check of this test depends on.
    const auto dialog =
        client.openWindow("D x=150 y=150 w=200 h=100 transient=A type=dialog modal=1 delete=0");
    const auto tool = client.openWindow("T x=600 y=100 w=100 h=100 type=utility");
    ASSERT_NE(main, 0u);
    const Pid pid = client.pid();

    // The transient is a child of its owner, not a window of the application.
    auto windows = read(desktop->application(pid), "AXWindows");
    ASSERT_EQ(last, AXError::success);
    std::vector<WindowNumber> numbers;
    for (const auto& e : *axElements(windows)) {
        WindowNumber n = 0;
        ASSERT_EQ(desktop->windowNumber(e, n), AXError::success);
        numbers.push_back(n);
    }
    // The window opened last comes first, and the dialog is absent because it is listed under A's
    // children instead.
    EXPECT_EQ(numbers, (std::vector<WindowNumber>{tool, main}));

    const auto a = windowElement(pid, main);
    const auto d = windowElement(pid, dialog);
    EXPECT_EQ(*axString(read(a, "AXRole")), "AXWindow");
    EXPECT_EQ(*axString(read(a, "AXSubrole")), "AXStandardWindow");
    EXPECT_EQ(*axString(read(a, "AXTitle")), "Grüße — 日本");
    EXPECT_EQ(axPoint(read(a, "AXPosition")), (Point{100, 120}));
    EXPECT_EQ(axSize(read(a, "AXSize")), (Size{400, 300}));
    EXPECT_EQ(axBool(read(a, "AXMinimized")), false);
    EXPECT_EQ(axBool(read(a, "AXFullScreen")), false);
    EXPECT_EQ(axBool(read(a, "AXModal")), false);
    EXPECT_EQ(*axString(read(d, "AXSubrole")), "AXDialog");
    EXPECT_EQ(axBool(read(d, "AXModal")), true);
    EXPECT_EQ(*axString(read(windowElement(pid, tool), "AXSubrole")), "AXUnknown");

    // Children: the close button (the delete protocol), then the transient.
    auto children = *axElements(read(a, "AXChildren"));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(*axString(read(children[0], "AXSubrole")), "AXCloseButton");
    EXPECT_EQ(children[1], d);
    EXPECT_EQ(axElement(read(a, "AXCloseButton")), children[0]);
    // A window without the delete protocol has no close button. The attribute is known but empty,
    // hence noValue and not the attributeUnsupported that an unknown name gives.
    read(d, "AXCloseButton");
    EXPECT_EQ(last, AXError::noValue);
}

TEST_F(X11AccessibilityTest, ATitleEndsAtItsFirstNULInTheWindowListToo) {
    auto& client = startClient();
    const auto xid = client.openWindow("A x=100 y=120 w=400 h=300 title=Before");
    const auto a = windowElement(client.pid(), xid);
    X11Connection& x = desktop->connection();
    // Writes the bytes with an explicit length, so an embedded NUL reaches the server. The change
    // goes out on the desktop's own connection, where the server handles requests in order, so a
    // later read there sees it.
    auto set = [&](xcb_atom_t property, xcb_atom_t type, std::string_view bytes) {
        xcb_change_property(x.raw(), XCB_PROP_MODE_REPLACE, xid, property, type, 8,
                            static_cast<std::uint32_t>(bytes.size()), bytes.data());
        x.flush();
    };
    // Settles the desktop first so that the list reflects the property just written. A missing row
    // and a row without a name both give "", so an empty result does not tell them apart.
    auto listed = [&]() -> std::string {
        desktop->settle();
        auto rows = desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0);
        for (const auto& row : rows.value_or(PlistArray{}))
            if (*row.find(WindowList::number)->integer() == xid)
                if (const auto* name = row.find(WindowList::name); name && name->string())
                    return *name->string();
        return "";
    };
    using namespace std::string_view_literals;
    struct Case {
        std::string_view netName, name, title;
    };
    // The sv suffix keeps the bytes after a NUL, which a plain literal converted to string_view
    // would lose. In the second case the UTF-8 name is empty up to its NUL, and the title stays
    // empty instead of falling back to "Plain".
    const Case cases[] = {
        {"Left\0Right"sv, "Plain"sv, "Left"},
        {"\0Hidden"sv, "Plain"sv, ""},
        {"Gr\xC3\xBC\xC3\x9F"sv, "Plain"sv, "Gr\u00FC\u00DF"},
    };
    for (const auto& c : cases) {
        set(x.ewmh()._NET_WM_NAME, x.atoms().utf8String, c.netName);
        set(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, c.name);
        EXPECT_EQ(*axString(read(a, "AXTitle")), c.title);
        EXPECT_EQ(listed(), c.title);
    }
    // The plain name, in Latin-1, when there is no UTF-8 one.
    xcb_delete_property(x.raw(), xid, x.ewmh()._NET_WM_NAME);
    set(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Caf\xE9\0Tail"sv);
    // The byte E9 is é in Latin-1 and must come out as UTF-8. The cut at the NUL applies to this
    // older property too.
    EXPECT_EQ(*axString(read(a, "AXTitle")), "Caf\u00E9");
    EXPECT_EQ(listed(), "Caf\u00E9");
}

TEST_F(X11AccessibilityTest, SizeWritesFollowTheHintsWithoutAWindowManager) {
    auto& client = startClient();
    const auto stepped =
        client.openWindow("S x=0 y=0 w=300 h=200 min=200x150 max=800x600 inc=10x20");
    const auto fixed = client.openWindow("F x=0 y=400 w=300 h=200 min=300x200 max=300x200");
    const Pid pid = client.pid();
    const auto s = windowElement(pid, stepped);
    const auto f = windowElement(pid, fixed);

    struct Case {
        Size asked, landed;
    };
    // Traced for the first case: the width is 200 + 20 steps of 10 = 400, the height 150 + 9 steps
    // of 20 = 330. The maximum wins over the steps: 600 lies 22.5 steps above 150 and is still
    // where a request for 2000 lands.
    const Case cases[] = {
        {{405, 333}, {400, 330}},    // steps counted from the minimum, rounded down
        {{419, 169}, {410, 150}},    // never up: the window stays inside what it was given
        {{100, 100}, {200, 150}},    // the minimum
        {{2000, 2000}, {800, 600}},  // the maximum
        {{523, 150}, {520, 150}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktop->setAttribute(s, "AXSize", c.asked), AXError::success);
        EXPECT_EQ(axSize(read(s, "AXSize")), c.landed) << c.asked.width << "x" << c.asked.height;
    }
    // The client confirms the last case, 200 + 32 steps of 10 = 520, and that resizing left the
    // position alone.
    EXPECT_EQ(client.command("geometry S"), "geometry S 0 0 520 150");

    bool settable = true;
    EXPECT_EQ(desktop->isAttributeSettable(s, "AXSize", settable), AXError::success);
    EXPECT_TRUE(settable);
    // Minimum and maximum are equal, so the size has no room to change and is reported as not
    // settable. The write below is refused and the window keeps its size, while its position stays
    // settable.
    EXPECT_EQ(desktop->isAttributeSettable(f, "AXSize", settable), AXError::success);
    EXPECT_FALSE(settable);
    EXPECT_EQ(desktop->setAttribute(f, "AXSize", Size{500, 500}), AXError::attributeUnsupported);
    EXPECT_EQ(axSize(read(f, "AXSize")), (Size{300, 200}));
    EXPECT_EQ(desktop->isAttributeSettable(f, "AXPosition", settable), AXError::success);
    EXPECT_TRUE(settable);
}

TEST_F(X11AccessibilityTest, PositionWritesAreExactAndBadValuesAreRefused) {
    auto& client = startClient();
    const auto xid = client.openWindow("A x=10 y=10 w=300 h=200");
    const auto a = windowElement(client.pid(), xid);
    EXPECT_EQ(desktop->setAttribute(a, "AXPosition", Point{733, 41}), AXError::success);
    EXPECT_EQ(axPoint(read(a, "AXPosition")), (Point{733, 41}));
    EXPECT_EQ(client.command("geometry A"), "geometry A 733 41 300 200");

    // Three refusals of a value: not a number, the wrong type for the attribute, and infinite. The
    // title differs: it can be read but not written, so the attribute itself is what is refused.
    EXPECT_EQ(desktop->setAttribute(a, "AXPosition", Point{NAN, 0}), AXError::illegalArgument);
    EXPECT_EQ(desktop->setAttribute(a, "AXPosition", Size{1, 1}), AXError::illegalArgument);
    EXPECT_EQ(desktop->setAttribute(a, "AXSize", Size{INFINITY, 10}), AXError::illegalArgument);
    EXPECT_EQ(desktop->setAttribute(a, "AXTitle", std::string("x")), AXError::attributeUnsupported);
    read(a, "AXNoSuchThing");
    EXPECT_EQ(last, AXError::attributeUnsupported);
    // Far outside the coordinate range X can hold: clamped, not wrapped.
    EXPECT_EQ(desktop->setAttribute(a, "AXPosition", Point{1e12, -1e12}), AXError::success);
    // X11 holds window positions as signed 16-bit numbers, from -32768 to 32767. Wrapping would
    // put the window at an unrelated place, so each coordinate stops at the nearest limit.
    EXPECT_EQ(client.command("geometry A"), "geometry A 32767 -32768 300 200");
    EXPECT_EQ(axPoint(read(a, "AXPosition")), (Point{32767, -32768}));

    // An element of another process, or of a window that has gone, names nothing.
    const AXElement foreign{a.token, client.pid() + 1};
    read(foreign, "AXPosition");
    EXPECT_EQ(last, AXError::invalidUIElement);
    client.command("destroy A");
    read(a, "AXPosition");
    EXPECT_EQ(last, AXError::invalidUIElement);
    WindowNumber n = 1;
    EXPECT_EQ(desktop->windowNumber(a, n), AXError::invalidUIElement);
}

TEST_F(X11AccessibilityTest, RaisePressMinimiseAndMain) {
    auto& client = startClient();
    const auto first = client.openWindow("A x=0 y=0 w=300 h=200");
    const auto second = client.openWindow("B x=50 y=50 w=300 h=200 delete=0");
    const Pid pid = client.pid();
    const auto a = windowElement(pid, first);
    const auto b = windowElement(pid, second);

    // The window list runs from front to back, so its first row is the topmost window. A failed or
    // empty list gives 0, which matches neither window.
    auto frontmost = [&] {
        auto rows = desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0);
        return rows && !rows->empty()
                   ? static_cast<std::uint32_t>(*rows->front().find(WindowList::number)->integer())
                   : 0u;
    };
    // B was opened last and therefore starts on top, so the raise of A below has a visible effect.
    EXPECT_EQ(frontmost(), second);
    EXPECT_EQ(desktop->performAction(a, "AXRaise"), AXError::success);
    EXPECT_EQ(frontmost(), first);
    EXPECT_EQ(desktop->performAction(a, "AXZoom"), AXError::actionUnsupported);

    // Main: the window takes the input focus and becomes the application's focused window.
    EXPECT_EQ(desktop->setAttribute(b, "AXMain", true), AXError::success);
    EXPECT_EQ(axBool(read(b, "AXMain")), true);
    EXPECT_EQ(axElement(read(desktop->application(pid), "AXFocusedWindow")), b);
    EXPECT_EQ(desktop->frontmostApplication()->pid, pid);

    // Minimised: iconic and unmapped, still a window of the application; and back.
    EXPECT_EQ(desktop->setAttribute(b, "AXMinimized", true), AXError::success);
    EXPECT_EQ(axBool(read(b, "AXMinimized")), true);
    // Only A is left on screen, while the application's own list still counts both windows.
    EXPECT_EQ(desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0)->size(), 1u);
    EXPECT_EQ(axElements(read(desktop->application(pid), "AXWindows"))->size(), 2u);
    EXPECT_EQ(desktop->setAttribute(b, "AXMinimized", false), AXError::success);
    EXPECT_EQ(axBool(read(b, "AXMinimized")), false);
    EXPECT_EQ(desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0)->size(), 2u);

    // The close button asks the client to close (WM_DELETE_WINDOW); it does.
    const auto close = axElement(read(a, "AXCloseButton"));
    ASSERT_TRUE(close);
    EXPECT_EQ(desktop->performAction(*close, "AXPress"), AXError::success);
    EXPECT_EQ(client.nextNotice(), "deleted A");
    // The window goes away some time after the client's notice, so this polls. The comma operator
    // makes each attempt read first, which refreshes `last`, and then compare it.
    EXPECT_TRUE(waitUntil([&] { return read(a, "AXRole"), last == AXError::invalidUIElement; }));
}

TEST_F(X11AccessibilityTest, FullScreenWithoutAWindowManagerFillsTheMonitorAndComesBack) {
    auto& client = startClient();
    const auto xid = client.openWindow("A x=40 y=30 w=300 h=200");
    const auto a = windowElement(client.pid(), xid);
    EXPECT_EQ(desktop->setAttribute(a, "AXFullScreen", true), AXError::success);
    EXPECT_EQ(axBool(read(a, "AXFullScreen")), true);
    // The window takes the whole monitor size. Leaving full screen must then bring back both the
    // position 40, 30 and the size 300x200, so the earlier geometry has to survive the change.
    EXPECT_EQ(axSize(read(a, "AXSize")), (Size{1920, 1080}));
    EXPECT_EQ(desktop->setAttribute(a, "AXFullScreen", false), AXError::success);
    EXPECT_EQ(axBool(read(a, "AXFullScreen")), false);
    EXPECT_EQ(client.command("geometry A"), "geometry A 40 30 300 200");
}

}  // namespace
}  // namespace orvane::platform
