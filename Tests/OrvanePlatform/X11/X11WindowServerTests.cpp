/*
 * Drives client windows with text commands and checks what the desktop reports about them: rows
 * and their order, layers, change notifications, full-screen spaces, and the answers left once the
 * server is gone. Clients act in their own time, so after a command the tests call settle() or
 * wait for a condition before they judge the result. The expected values build on one another
 * within a test, since windows stay open and keep their stacking from step to step.
 */
#include "OrvanePlatform/X11/X11TestFixture.h"

namespace orvane::platform {
namespace {

using X11WindowServerTest = X11Test;

// A missing list comes out as an empty vector, so a test that must tell the two apart checks the
// optional itself. Each row has to carry the number key, as it is dereferenced unchecked.
std::vector<std::uint32_t> numbersOf(const std::optional<PlistArray>& rows) {
    std::vector<std::uint32_t> numbers;
    if (rows)
        for (const auto& row : *rows)
            numbers.push_back(static_cast<std::uint32_t>(*row.find(WindowList::number)->integer()));
    return numbers;
}

TEST_F(X11WindowServerTest, RowsCarryTheKeysFrontToBackAndFollowRaises) {
    auto& editor = startClient();
    auto& viewer = startClient();
    const auto a = editor.openWindow("A x=10 y=20 w=300 h=200 class=Editor title=Notes");
    const auto b = editor.openWindow("B x=40 y=50 w=300 h=200 class=Editor");
    const auto c = viewer.openWindow("C x=500 y=60 w=320 h=240 class=Viewer title=Photo");
    desktop->settle();

    auto rows = desktop->copyWindowInfo(
        WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements, 0);
    ASSERT_TRUE(rows);
    // The windows were opened as A, B, C, and the newest lies in front.
    EXPECT_EQ(numbersOf(rows), (std::vector<std::uint32_t>{c, b, a}));
    const auto& row = rows->front();
    EXPECT_EQ(*row.find(WindowList::ownerPID)->integer(), viewer.pid());
    EXPECT_EQ(*row.find(WindowList::layer)->integer(), 0);
    EXPECT_EQ(*row.find(WindowList::ownerName)->string(), "Viewer");
    EXPECT_EQ(*row.find(WindowList::name)->string(), "Photo");
    EXPECT_EQ(*row.find(WindowList::isOnscreen)->boolean(), true);
    const auto* bounds = row.find(WindowList::bounds);
    EXPECT_EQ(bounds->find("X")->number(), 500);
    EXPECT_EQ(bounds->find("Y")->number(), 60);
    EXPECT_EQ(bounds->find("Width")->number(), 320);
    EXPECT_EQ(bounds->find("Height")->number(), 240);
    // No title, no name key.
    EXPECT_EQ((*rows)[1].find(WindowList::name), nullptr);

    // A raise by us and one by the client itself both reorder the list.
    ASSERT_EQ(desktop->performAction(windowElement(editor.pid(), a), "AXRaise"), AXError::success);
    // Raising A turns {c, b, a} into {a, c, b}. Nothing settles in between, so a raise made
    // through performAction has to show in the very next list.
    EXPECT_EQ(numbersOf(desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0)),
              (std::vector<std::uint32_t>{a, c, b}));
    // The client raises its own window here, which the desktop learns of only from the server;
    // hence the settle() before reading.
    editor.command("raise B");
    desktop->settle();
    EXPECT_EQ(numbersOf(desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0)),
              (std::vector<std::uint32_t>{b, a, c}));

    // Option 8: one window; above and below a window.
    EXPECT_EQ(numbersOf(desktop->copyWindowInfo(WindowList::optionIncludingWindow, c)),
              (std::vector<std::uint32_t>{c}));
    // The order is now {b, a, c}. The reference window itself is left out of both answers: below B
    // lie A and C, above A lies just B.
    EXPECT_EQ(numbersOf(desktop->copyWindowInfo(
                  WindowList::optionOnScreenOnly | WindowList::optionOnScreenBelowWindow, b)),
              (std::vector<std::uint32_t>{a, c}));
    EXPECT_EQ(numbersOf(desktop->copyWindowInfo(
                  WindowList::optionOnScreenOnly | WindowList::optionOnScreenAboveWindow, a)),
              (std::vector<std::uint32_t>{b}));

    // Iconified by the client (the ICCCM request we carry out): off screen, still listed.
    editor.command("iconify A");
    // B and C remain on screen once A is iconified.
    ASSERT_TRUE(waitUntil([&] {
        return numbersOf(desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0)).size() == 2;
    }));
    // Without the on-screen option A is listed again and keeps its place between B and C, which is
    // why row 1 is the one to be off screen.
    auto all = desktop->copyWindowInfo(WindowList::optionExcludeDesktopElements, 0);
    EXPECT_EQ(numbersOf(all), (std::vector<std::uint32_t>{b, a, c}));
    EXPECT_EQ(*(*all)[1].find(WindowList::isOnscreen)->boolean(), false);

    // A withdrawn window is no client at all.
    editor.command("unmap B");
    // A and B are both unmapped now, yet A stays listed because it is iconified, while B drops
    // out.
    desktop->settle();
    EXPECT_EQ(numbersOf(desktop->copyWindowInfo(WindowList::optionExcludeDesktopElements, 0)),
              (std::vector<std::uint32_t>{a, c}));
}

// Each window is opened with one option string and looked up by its own number, so the windows
// left open by earlier rounds don't disturb the single row expected.
TEST_F(X11WindowServerTest, LayersFollowTheWindowType) {
    auto& client = startClient();
    struct Case {
        const char* options;
        std::int64_t layer;
    };
    const Case cases[] = {{"type=normal", 0},
                          {"type=dialog", 0},
                          {"type=utility", 3},
                          {"type=dock", 20},
                          {"override=1", 101}};
    int n = 0;
    for (const auto& c : cases) {
        // The counter keeps the names distinct: the first spec reads "W0 w=100 h=100 type=normal".
        const auto xid = client.openWindow("W" + std::to_string(n++) + " w=100 h=100 " + c.options);
        desktop->settle();
        auto rows = desktop->copyWindowInfo(WindowList::optionIncludingWindow, xid);
        ASSERT_EQ(rows->size(), 1u) << c.options;
        EXPECT_EQ(*rows->front().find(WindowList::layer)->integer(), c.layer) << c.options;
    }
    // The desktop picture is left out by option 16 only.
    const auto desk = client.openWindow("Desk w=100 h=100 type=desktop");
    desktop->settle();
    EXPECT_EQ(numbersOf(desktop->copyWindowInfo(WindowList::optionIncludingWindow, desk)).size(),
              1u);
    // The windows from the loop are still open, so the test counts the desktop window's number
    // instead of expecting an empty list.
    auto rows = numbersOf(desktop->copyWindowInfo(WindowList::optionExcludeDesktopElements, 0));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), desk), 0);
}

// The callbacks append to one shared vector, which is cleared before each step so that a
// comparison sees that step's notifications alone. The types are registered before the first
// window opens; otherwise the two 1325 notes for A and B could be missed.
TEST_F(X11WindowServerTest, SkyLightReportsComingGoingAndChangesOfWatchedWindows) {
    auto sky = desktop->loadSkyLight();
    ASSERT_TRUE(sky);
    std::vector<std::uint32_t> types;
    const auto connection = sky->mainConnectionID();
    for (std::uint32_t type : {808u, 815u, 1325u, 1326u})
        EXPECT_EQ(sky->registerConnectionNotifyProc(
                      connection, [&](std::uint32_t t) { types.push_back(t); }, type),
                  0);
    // A type outside the supported ones is refused with a nonzero result instead of being accepted
    // and never told.
    EXPECT_NE(sky->registerConnectionNotifyProc(
                  connection, [](std::uint32_t) {}, 1204),
              0);

    auto& client = startClient();
    const auto a = client.openWindow("A w=200 h=200");
    const auto b = client.openWindow("B w=200 h=200");
    ASSERT_TRUE(waitUntil([&] { return std::count(types.begin(), types.end(), 1325u) == 2; }));

    // Moves of an unwatched window say nothing; of a watched one, 808.
    types.clear();
    client.command("move A 300 300");
    // Windows to watch are passed as a pointer and a count, here B alone. Two moves are sent, but
    // a single 808 is expected.
    sky->requestNotificationsForWindows(connection, &b, 1);
    client.command("move B 400 400");
    ASSERT_TRUE(waitUntil([&] { return !types.empty(); }));
    EXPECT_EQ(types, (std::vector<std::uint32_t>{808}));

    types.clear();
    // A is not watched and still yields 815: a change of order is told whichever window was
    // raised. B was in front, so this raise really changes the order.
    client.command("raise A");
    ASSERT_TRUE(waitUntil([&] { return !types.empty(); }));
    EXPECT_EQ(types, (std::vector<std::uint32_t>{815}));

    types.clear();
    // The end of a window is likewise told without watching it.
    client.command("destroy A");
    ASSERT_TRUE(waitUntil([&] { return !types.empty(); }));
    EXPECT_EQ(types, (std::vector<std::uint32_t>{1326}));
    (void)a;
}

// A full-screen window lies on a full-screen space of its own, which its monitor shows
// while it is the topmost there; every other window lies on no space, and each change of
// what the monitor shows is told as a change of the active space.
TEST_F(X11WindowServerTest, AFullScreenWindowIsOnAFullScreenSpaceItsMonitorShows) {
    auto sky = desktop->loadSkyLight();
    // These entry points can be absent, so they are tested before the lambdas below call them.
    ASSERT_TRUE(sky && sky->copySpacesForWindows && sky->managedDisplayGetCurrentSpace &&
                sky->spaceGetType);
    const auto connection = sky->mainConnectionID();
    const auto uuid = desktop->uuidString(desktop->mainDisplay());
    ASSERT_TRUE(uuid);
    // Never reset during the test: entering full screen brings it to 1, leaving brings it to 2,
    // and the last check proves that it stayed there.
    int spaceChanges = 0;
    auto subscription = desktop->observe(SystemEvent::activeSpaceDidChange,
                                         [&](const WorkspaceNote&) { ++spaceChanges; });
    auto& client = startClient();
    const auto a = client.openWindow("A x=40 y=30 w=300 h=200");
    const auto b = client.openWindow("B x=400 y=30 w=300 h=200");
    // No answer is turned into an empty list, so the callers can use size() and front() directly.
    const auto spacesOf = [&](std::vector<WindowNumber> windows) {
        return sky->copySpacesForWindows(connection, 7, windows).value_or(std::vector<SpaceID>{});
    };
    // Asks for the current space afresh on each call, because it changes as the window enters and
    // leaves full screen.
    const auto shownType = [&] {
        return sky->spaceGetType(connection, sky->managedDisplayGetCurrentSpace(connection, *uuid));
    };
    desktop->settle();
    EXPECT_TRUE(spacesOf({a, b}).empty());
    EXPECT_NE(shownType(), 4);

    const auto element = windowElement(client.pid(), a);
    ASSERT_EQ(desktop->setAttribute(element, "AXFullScreen", true), AXError::success);
    ASSERT_TRUE(waitUntil([&] { return spaceChanges == 1; }));
    // Both windows are asked about, but one space comes back. It is A's, as the query for B alone
    // shows by returning none.
    const auto spaces = spacesOf({a, b});
    ASSERT_EQ(spaces.size(), 1u);
    EXPECT_EQ(sky->spaceGetType(connection, spaces.front()), 4);
    // The space shown by the monitor must be the very one the window lies on, not just another of
    // type 4.
    EXPECT_EQ(sky->managedDisplayGetCurrentSpace(connection, *uuid), spaces.front());
    EXPECT_TRUE(spacesOf({b}).empty());

    // Back out of full screen: the monitor shows the desktop again.
    ASSERT_EQ(desktop->setAttribute(element, "AXFullScreen", false), AXError::success);
    ASSERT_TRUE(waitUntil([&] { return spaceChanges == 2; }));
    EXPECT_TRUE(spacesOf({a, b}).empty());
    EXPECT_NE(shownType(), 4);
    // Unrelated changes tell nothing.
    client.command("move B 500 500");
    // The move has to be worked through before the count is read, or a note sent wrongly could
    // arrive after the check and go unnoticed.
    desktop->settle();
    runtime.drain();
    EXPECT_EQ(spaceChanges, 2);
}

}  // namespace
}  // namespace orvane::platform

namespace orvane::platform {
namespace {

// The window's element is made while the server still runs, then clients and server are taken away
// under a living desktop. Each query must then return its own form of "nothing": no value, an
// error, an empty list or 0.
TEST_F(X11WindowServerTest, AServerThatWentAwayGivesNoAnswersAndNoCrash) {
    auto& client = startClient();
    const auto xid = client.openWindow("A w=200 h=200");
    const auto a = windowElement(client.pid(), xid);
    clients.clear();
    server.reset();
    desktop->settle();
    // No list at all, which differs from the empty list of a server without windows.
    EXPECT_EQ(desktop->copyWindowInfo(WindowList::optionOnScreenOnly, 0), std::nullopt);
    // The returned value is ignored; read() leaves its error in last, and that is what counts
    // here.
    read(a, "AXPosition");
    EXPECT_EQ(last, AXError::invalidUIElement);
    EXPECT_EQ(desktop->setAttribute(a, "AXPosition", Point{1, 1}), AXError::invalidUIElement);
    EXPECT_TRUE(desktop->runningApplications().empty());
    EXPECT_TRUE(desktop->onlineDisplays().empty());
    EXPECT_TRUE(desktop->screens().empty());
    EXPECT_EQ(desktop->mainDisplay(), 0u);
    desktop.reset();  // the event thread has ended with the connection; this must not hang
}

}  // namespace
}  // namespace orvane::platform
