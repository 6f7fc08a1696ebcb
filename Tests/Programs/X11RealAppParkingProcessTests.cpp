// Parking real applications under openbox and without a window manager: what a hidden
// workspace holds is out of sight (a manager keeps part of every window it places on
// screen), a dialog goes and comes back with its owner, and every parked window is back on
// screen once the daemon has ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "Persistence/CheckpointStore.h"
#include "X11RealApps.h"

namespace orvane::test {
namespace {

using X11RealAppParkingProcessTest = RealAppsTest;

/// Whether the screen shows nothing of the window: not mapped, or its frame off the screen
/// but for a sliver of at most 2 pixels.
bool outOfSight(X11Inspector& x, xcb_window_t window, int screenWidth, int screenHeight) {
    if (!x.viewable(window)) return true;
    const XBox box = x.outerGeometry(window);
    const int overlapX = std::min(box.x + box.width, screenWidth) - std::max(box.x, 0);
    const int overlapY = std::min(box.y + box.height, screenHeight) - std::max(box.y, 0);
    return std::min(std::max(overlapX, 0), std::max(overlapY, 0)) <= 2;
}

class Parking : public X11RealAppParkingProcessTest {
  protected:
    bool hidden(xcb_window_t w) { return outOfSight(*inspector, w, screenWidth, screenHeight); }
    /// Waits until the windows of `shown` show and those of `parked` do not.
    std::string waitUntilShownAndParked(const std::vector<xcb_window_t>& shown,
                                        const std::vector<xcb_window_t>& parked) {
        std::string wrong;
        waitFor([&] {
            wrong.clear();
            for (auto w : shown)
                if (hidden(w)) wrong += inspector->title(w) + " is out of sight; ";
            for (auto w : parked)
                if (!hidden(w))
                    wrong += inspector->title(w) + " shows at " +
                             describe(inspector->outerGeometry(w)) + "; ";
            return wrong.empty();
        });
        return wrong.empty() ? "" : wrong + inspector->describeStack();
    }
};

TEST_P(Parking, AHiddenWorkspaceIsOutOfSightAndEveryWindowIsBackAfterTheDaemon) {
    RealApplication* terminal = startApp({"xterm", "-geometry", "80x24+40+40"});
    RealApplication* second = startApp({"xterm", "-geometry", "80x24+400+300"});
    RealApplication* editor = startApp({"featherpad"});
    ASSERT_TRUE(terminal && second && editor);
    const xcb_window_t a = windowsOf(*terminal).front(), b = windowsOf(*second).front(),
                       pad = windowsOf(*editor).front();
    startDaemon(3);
    tile();
    ASSERT_TRUE(request(commands::MoveWindow{pad, "Dev"}).ok);
    EXPECT_EQ(waitUntilShownAndParked({}, {pad}), "");

    ASSERT_TRUE(request(commands::SwitchWorkspace{"Dev"}).ok);
    EXPECT_EQ(waitUntilShownAndParked({pad}, {a, b}), "");
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Main"}).ok);
    EXPECT_EQ(waitUntilShownAndParked({}, {pad}), "");
    // Both terminals tiled in one display: whatever is a hidden tab is parked too, and comes
    // back at the end like the windows of the other workspace.
    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0) << daemon->errors();
    EXPECT_EQ(waitUntilShownAndParked({a, b, pad}, {}), "");
    for (auto w : {a, b, pad})
        EXPECT_NE(inspector->wmState(w).value_or(1), 3u) << inspector->title(w) << " is iconic";
}

TEST_P(Parking, ADialogIsParkedAndBroughtBackWithItsOwner) {
    RealApplication* editor = startApp({"mousepad"});
    ASSERT_TRUE(editor);
    const xcb_window_t owner = windowsOf(*editor).front();
    // The dialog is opened before the daemon starts: a window the user had open already.
    // Without a manager the keys go to the window under the pointer.
    const XBox inside = inspector->geometry(owner);
    inspector->click(inside.x + inside.width / 2, inside.y + inside.height / 2);
    ASSERT_TRUE(waitFor([&] {
        const xcb_window_t focused = inspector->focusedTopLevel();
        return focused == inspector->topLevel(owner) || focused == XCB_NONE;
    }));
    ASSERT_TRUE(pressUntil("ctrl+o", [&] { return windowsOf(*editor).size() >= 2; }));
    const auto both = inspector->waitForWindows(editor->pid(), 2);
    ASSERT_EQ(both.size(), 2u) << "no Open File dialog";
    startDaemon(1);
    const xcb_window_t dialog = both[0] == owner ? both[1] : both[0];

    ASSERT_TRUE(request(commands::SwitchWorkspace{"Dev"}).ok);
    EXPECT_EQ(waitUntilShownAndParked({}, {owner, dialog}), "");
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Main"}).ok);
    EXPECT_EQ(waitUntilShownAndParked({owner, dialog}, {}), "");
    // Parked again when the daemon ends: both come back.
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Dev"}).ok);
    EXPECT_EQ(waitUntilShownAndParked({}, {owner, dialog}), "");
    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0) << daemon->errors();
    EXPECT_EQ(waitUntilShownAndParked({owner, dialog}, {}), "");
}

TEST_P(Parking, WindowsAnEarlierRunLeftParkedAreParkedNotMinimisedAndComeBackAtTheEnd) {
    RealApplication* terminal = startApp({"xterm", "-geometry", "80x24+40+40"});
    RealApplication* editor = startApp({"featherpad"});
    ASSERT_TRUE(terminal && editor);
    const xcb_window_t term = windowsOf(*terminal).front(), pad = windowsOf(*editor).front();
    startDaemon(2);
    ASSERT_TRUE(request(commands::MoveWindow{pad, "Dev"}).ok);
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Dev"}).ok);
    ASSERT_EQ(waitUntilShownAndParked({pad}, {term}), "");
    // Killed once the switch is saved: nobody puts the terminal back.
    const std::string data = folder.path() + "/data";
    ASSERT_TRUE(waitFor([&] {
        auto saved = CheckpointStore(data).load();
        return saved && saved->windows.contains(pad) &&
               saved->windows.at(pad).workspaceID == saved->activeWorkspaceID;
    }));
    daemon->signal(SIGKILL);
    daemon->waitForExit();

    daemon.reset();
    startDaemon(2);
    EXPECT_EQ(waitUntilShownAndParked({pad}, {term}), "");
    const OrvaneState now = state();
    ASSERT_TRUE(now.windows.contains(term));
    EXPECT_FALSE(now.windows.at(term).isMinimized()) << "parked, not minimised";
    // This run never parked the terminal itself; its end puts it back all the same.
    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0) << daemon->errors();
    EXPECT_EQ(waitUntilShownAndParked({term, pad}, {}), "");
}

INSTANTIATE_TEST_SUITE_P(Managers, Parking, ::testing::Bool(), managerName);

}  // namespace
}  // namespace orvane::test
