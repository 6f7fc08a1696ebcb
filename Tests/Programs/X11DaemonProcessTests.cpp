// The daemon end to end on a real X server: a private Xvfb whose one screen is split into
// two RandR monitors, client windows of two test-client processes, and `Orvane --headless
// --backend x11` driven over its socket. What the model says is compared with where the X
// server has the windows.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Geometry/PaneLayoutEngine.h"
#include "Geometry/ParkingGeometry.h"
#include "Persistence/CheckpointStore.h"
#include "Persistence/SavedWorkspaceStore.h"
#include "Reducer/DisplayTransitionGuard.h"
#include "Socket/UnixSocketClient.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/ComputedLayout.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketRequests.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/DaemonX11Counts.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

using test::X11Counts;
using test::x11CountsSoFar;
using testing::ComputedLayout;
using testing::computedLayout;
using testing::requestOrFail;
using testing::samePixels;
using testing::SocketDirectory;
using testing::waitUntil;

/// One client window: the process that owns it and its name there.
struct ClientWindow {
    test::TestClientProcess* client = nullptr;
    std::string name;
    uint32_t id = 0;
};

/// Where the X server has a window, in root coordinates.
std::optional<Rect> geometry(const ClientWindow& window) {
    std::istringstream answer(window.client->command("geometry " + window.name));
    std::string word, name;
    Rect rect;
    if (!(answer >> word >> name >> rect.x >> rect.y >> rect.width >> rect.height) ||
        word != "geometry")
        return std::nullopt;
    return rect;
}

std::string describe(const Rect& r) {
    std::ostringstream text;
    text << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
    return text.str();
}

class X11DaemonProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        server = test::XvfbServer::start(1920, 1080, &error);
        ASSERT_TRUE(server) << error;
        // RandR sends no notification for a monitor set this way, so it is done before the
        // daemon reads the displays.
        ASSERT_TRUE(server->splitIntoTwoMonitors());
        editor =
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
        viewer =
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
        ASSERT_TRUE(editor && viewer);
        open(*editor, "e1", "x=100 y=100 w=400 h=300 class=Editor title=Notes");
        open(*editor, "e2", "x=150 y=150 w=400 h=300 class=Editor title=Draft");
        open(*editor, "e3", "x=1100 y=100 w=400 h=300 class=Editor title=Letter");
        open(*viewer, "v1", "x=200 y=600 w=500 h=300 class=Viewer title=Photo");
        open(*viewer, "v2", "x=1200 y=500 w=500 h=300 class=Viewer title=Map");
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
            std::vector<std::string>{"--headless", "--backend", "x11", "--socket", socketPath(),
                                     "--data-dir", folder.path() + "/data"},
            server->display());
        ASSERT_TRUE(daemon->waitForOutput("\n")) << daemon->errors();
    }

    void open(test::TestClientProcess& client, const std::string& name,
              const std::string& options) {
        const uint32_t id = client.openWindow(name + " " + options);
        ASSERT_NE(id, 0u) << name;
        windows.push_back({&client, name, id});
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }

    IPCResponse request(OrvaneCommand command) {
        return requestOrFail(std::move(command), socketPath());
    }

    /// The model after a live sync of the desktop.
    OrvaneState state() {
        auto answer = request(commands::GetState{});
        return answer.state.value_or(OrvaneState{});
    }

    /// Waits until the model tracks every one of `windows` and no other window.
    bool modelHolds(const std::vector<ClientWindow>& expected) {
        return waitUntil(
            [&] {
                const OrvaneState now = state();
                if (now.windows.size() != expected.size()) return false;
                for (const auto& window : expected)
                    if (!now.windows.contains(window.id)) return false;
                return true;
            },
            std::chrono::seconds(10));
    }

    void tileEveryDisplay() {
        for (const auto& display : state().displays) {
            auto answer = request(commands::SetDisplayMode{display.uuid, DisplayMode::tiled});
            ASSERT_TRUE(answer.ok) << answer.error.value_or("");
        }
    }

    /// Waits until the X server has every window at the frame the layout engine gives for
    /// it, and every tab it does not show parked; the failures of the last look otherwise.
    std::string landedAtComputedFrames() {
        std::string mismatches;
        waitUntil(
            [&] {
                mismatches.clear();
                const OrvaneState now = state();
                const ComputedLayout computed = computedLayout(now);
                for (const auto& window : windows) {
                    auto frame = computed.frames.find(window.id);
                    auto actual = geometry(window);
                    const std::string at = actual ? describe(*actual) : "?";
                    if (computed.hiddenTabs.count(window.id) > 0) {
                        if (!actual || !ParkingGeometry::isParked(*actual, now.displays))
                            mismatches += window.name + ", a hidden tab, shown at " + at + "; ";
                    } else if (frame == computed.frames.end()) {
                        mismatches += window.name + " is not laid out; ";
                    } else if (!actual || !samePixels(frame->second, *actual)) {
                        mismatches += window.name + " at " + at + ", laid out at " +
                                      describe(frame->second) + "; ";
                    }
                }
                return mismatches.empty();
            },
            std::chrono::seconds(10));
        return mismatches;
    }

    SocketDirectory folder;
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::TestClientProcess> editor;
    std::unique_ptr<test::TestClientProcess> viewer;
    std::vector<ClientWindow> windows;
    std::unique_ptr<test::DaemonProcess> daemon;
};

/// The same desktop, with the daemon's preferences file written before it starts.
class X11DaemonPreferencesTest : public X11DaemonProcessTest {
  protected:
    void SetUp() override {
        // The configuration folder `test::DaemonProcess` gives the daemon.
        const std::string preferences = folder.path() + "/daemon.config/orvane";
        std::filesystem::create_directories(preferences);
        std::ofstream(preferences + "/com.kelvora.orvane.json") << "{\"layoutAutosave\": false}\n";
        X11DaemonProcessTest::SetUp();
    }
};

TEST_F(X11DaemonProcessTest, TwoMonitorsAreTwoDisplaysAndClientsTileAtTheComputedFrames) {
    EXPECT_EQ(daemon->output(),
              "ORVANE_READY socket=" + socketPath() + " parking=corner-park displays=2\n");
    const OrvaneState before = state();
    ASSERT_EQ(before.displays.size(), 2u);
    std::map<std::string, Rect> frames;
    for (const auto& display : before.displays) frames[display.name] = display.frame;
    EXPECT_EQ(frames["Left"], (Rect{0, 0, 960, 1080}));
    EXPECT_EQ(frames["Right"], (Rect{960, 0, 960, 1080}));
    ASSERT_TRUE(modelHolds(windows));

    tileEveryDisplay();
    EXPECT_EQ(landedAtComputedFrames(), "");
    // Each display tiles the windows that were on it.
    const OrvaneState tiled = state();
    std::map<std::string, std::string> displayNames;
    for (const auto& display : tiled.displays) displayNames[display.uuid] = display.name;
    std::map<std::string, std::string> shown;
    for (const auto& window : windows)
        shown[window.name] = displayNames[tiled.windows.at(window.id).displayUUID];
    EXPECT_EQ(
        shown,
        (std::map<std::string, std::string>{
            {"e1", "Left"}, {"e2", "Left"}, {"v1", "Left"}, {"e3", "Right"}, {"v2", "Right"}}));
}

TEST_F(X11DaemonProcessTest, AWorkspaceSwitchParksTheClientsAndSwitchingBackUnparksThem) {
    ASSERT_TRUE(modelHolds(windows));
    tileEveryDisplay();
    ASSERT_EQ(landedAtComputedFrames(), "");
    const std::vector<DisplayInfo> displays = state().displays;

    auto away = request(commands::SwitchWorkspace{"Dev"});
    ASSERT_TRUE(away.ok) << away.error.value_or("");
    std::string shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            shown.clear();
            for (const auto& window : windows) {
                auto actual = geometry(window);
                if (!actual || !ParkingGeometry::isParked(*actual, displays))
                    shown += window.name + " at " + (actual ? describe(*actual) : "?") + "; ";
            }
            return shown.empty();
        },
        std::chrono::seconds(10)))
        << shown;
    // Parked, not forgotten: the model keeps them on their workspace.
    EXPECT_TRUE(modelHolds(windows));

    auto back = request(commands::SwitchWorkspace{"Main"});
    ASSERT_TRUE(back.ok) << back.error.value_or("");
    EXPECT_EQ(landedAtComputedFrames(), "");
}

/// The children named `name` (as /proc shortens it) of our own child processes.
int grandchildrenNamed(const std::string& name) {
    namespace fs = std::filesystem;
    auto field = [](const fs::path& process, int index) {
        std::ifstream stat(process / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const auto close = text.rfind(')');
        if (close == std::string::npos) return std::string();
        std::istringstream rest(text.substr(close + 2));
        std::string value;
        for (int i = 0; i <= index && rest >> value; ++i) {
        }
        return value;
    };
    auto command = [](const fs::path& process) {
        std::ifstream comm(process / "comm");
        std::string line;
        std::getline(comm, line);
        return line;
    };
    std::map<std::string, std::string> parents;  // pid -> parent pid
    std::vector<fs::path> processes;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        parents[pid] = field(entry.path(), 1);
        processes.push_back(entry.path());
    }
    const std::string self = std::to_string(::getpid());
    int count = 0;
    for (const auto& process : processes) {
        const auto parent = parents.find(parents[process.filename()]);
        if (parent != parents.end() && parent->second == self && command(process) == name) ++count;
    }
    return count;
}

// The model's window list comes from the daemon's own mirror of the desktop, as fresh as
// the server: a window just mapped and a title just changed by a client are in the very
// next state, also after reads of an unchanged desktop (answered without reading the
// mirror again), and no window-list helper runs beside the daemon.
TEST_F(X11DaemonProcessTest, TheNextStateShowsAClientsLastChangesWithoutAWindowListHelper) {
    ASSERT_TRUE(modelHolds(windows));
    state();
    state();
    open(*viewer, "v3", "x=600 y=300 w=300 h=200 class=Viewer title=Chart");
    ASSERT_EQ(viewer->command("title v1 Sunset"), "ok");
    const OrvaneState now = state();
    EXPECT_TRUE(now.windows.contains(windows.back().id));
    const WindowRecord* retitled = now.window(windows[3].id);
    ASSERT_NE(retitled, nullptr);
    EXPECT_EQ(retitled->title, "Sunset");
    state();
    ASSERT_EQ(viewer->command("title v1 Dusk"), "ok");
    const OrvaneState later = state();
    retitled = later.window(windows[3].id);
    ASSERT_NE(retitled, nullptr);
    EXPECT_EQ(retitled->title, "Dusk") << "a change after quiet reads";
    EXPECT_EQ(grandchildrenNamed("orvane-windowli"), 0);
}

TEST_F(X11DaemonProcessTest, ClosingAClientRemovesItsWindowsFromTheModel) {
    ASSERT_TRUE(modelHolds(windows));
    tileEveryDisplay();
    ASSERT_EQ(landedAtComputedFrames(), "");

    // One window closed by its client, then a whole client process gone.
    ASSERT_EQ(editor->command("destroy e3"), "ok");
    ASSERT_EQ(viewer->exit(), 0);
    std::vector<ClientWindow> left;
    for (const auto& window : windows)
        if (window.client == editor.get() && window.name != "e3") left.push_back(window);
    EXPECT_TRUE(modelHolds(left));
    const OrvaneState after = state();
    for (const auto& [uuid, layout] : after.activeLayouts()) {
        if (!layout.rootPane) continue;
        for (uint32_t id : PaneLayoutEngine::allWindowIDs(*layout.rootPane)) {
            EXPECT_TRUE(after.windows.contains(id)) << id << " is still in a pane of " << uuid;
        }
    }
    windows = left;
    EXPECT_EQ(landedAtComputedFrames(), "");
}

/// The same desktop with 35 more windows, and a daemon that reports on SIGUSR1 how many
/// requests with replies its backend has asked of the X server so far, how many window
/// writes it sent and how many fences it waited behind.
class X11DaemonReplyCountTest : public X11DaemonProcessTest {
  protected:
    void SetUp() override {
        ::setenv("ORVANE_X11_REPLY_REPORT", "1", 1);
        X11DaemonProcessTest::SetUp();
        ::unsetenv("ORVANE_X11_REPLY_REPORT");
    }

    std::optional<X11Counts> countsSoFar() { return x11CountsSoFar(*daemon); }
};

TEST_F(X11DaemonReplyCountTest, ASwitchOfTwentyAndTwentyWindowsCostsTheServerFewReplies) {
    for (int i = 0; i < 35; ++i)
        open(i % 2 ? *viewer : *editor, "n" + std::to_string(i),
             "x=" + std::to_string((i % 2) * 960 + (i / 2) * 30) +
                 " y=" + std::to_string((i / 2) * 40) +
                 " w=400 h=300 class=" + (i % 2 ? "Viewer" : "Editor"));
    ASSERT_TRUE(modelHolds(windows));
    std::vector<ClientWindow> main, dev;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        (i % 2 ? dev : main).push_back(windows[i]);
        if (i % 2) {
            ASSERT_TRUE(request(commands::MoveWindow{windows[i].id, "Dev"}).ok);
        }
    }
    const std::vector<DisplayInfo> displays = state().displays;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& window : main) {
                auto at = geometry(window);
                if (!at || ParkingGeometry::isParked(*at, displays)) return false;
            }
            for (const auto& window : dev) {
                auto at = geometry(window);
                if (!at || !ParkingGeometry::isParked(*at, displays)) return false;
            }
            return true;
        },
        std::chrono::seconds(10)));
    // What follows a move (a live sync, the checks of its landing) is over before counting.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const auto before = countsSoFar();
    ASSERT_TRUE(before);
    ASSERT_GT(before->replies, 0u) << "the backend counts no replies at all";
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Dev"}).ok);
    std::string shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            shown.clear();
            for (const auto& window : main)
                if (auto at = geometry(window); !at || !ParkingGeometry::isParked(*at, displays))
                    shown += window.name + " ";
            for (const auto& window : dev)
                if (auto at = geometry(window); !at || ParkingGeometry::isParked(*at, displays))
                    shown += window.name + " (parked) ";
            return shown.empty();
        },
        std::chrono::seconds(10)))
        << shown;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto after = countsSoFar();
    ASSERT_TRUE(after);
    // The mirror answers the switch's reads; only what clients change is read again.
    RecordProperty("replies", std::to_string(after->replies - before->replies));
    EXPECT_LE(after->replies - before->replies, 200u);
    // One configure per window, whole frame at once, and the read-backs of every placed
    // window behind one wait for the server; the places go out in one flush, the parks in
    // another.
    EXPECT_EQ(after->writes - before->writes, windows.size());
    EXPECT_LE(after->fences - before->fences, 2u);
    EXPECT_LE(after->flushes - before->flushes, 2u);
}

/// The managing daemon (its interface on, no compositing manager) over one 1600 × 900
/// screen, with one client. The model is read with a reducer command that changes nothing
/// and refreshes nothing first, so what it shows is what the live road alone did.
class X11ManagingDaemonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        server = test::XvfbServer::start(1600, 900, &error);
        ASSERT_TRUE(server) << error;
        client =
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
        ASSERT_TRUE(client);
    }

    void open(const std::string& name, const std::string& options) {
        const uint32_t id = client->openWindow(name + " " + options);
        ASSERT_NE(id, 0u) << name;
        windows.push_back({client.get(), name, id});
    }

    void startDaemon(bool headless = false) {
        std::vector<std::string> arguments{"--backend",  "x11",        "--socket",
                                           socketPath(), "--data-dir", folder.path() + "/data"};
        if (headless) arguments.insert(arguments.begin(), "--headless");
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "daemon" + std::to_string(++runs),
            std::move(arguments), server->display());
        ASSERT_TRUE(daemon->waitForOutput("\n")) << daemon->errors();
        started = std::chrono::steady_clock::now();
    }

    /// Waits out the protection the first sight of the displays opens: until it ends, a
    /// window that vanishes is held as if a display were coming back.
    void pastTheFirstDisplayProtection() {
        std::this_thread::sleep_until(
            started +
            std::chrono::duration<double>(DisplayTransitionGuard::displayProtection + 0.25));
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }

    IPCResponse request(OrvaneCommand command) {
        return requestOrFail(std::move(command), socketPath());
    }

    /// The model as it is, without a live sync first.
    OrvaneState peek() {
        return request(commands::CancelExpectedTab{"org.example.nothing"})
            .state.value_or(OrvaneState{});
    }

    void tile() {
        for (const auto& display : peek().displays) {
            auto answer = request(commands::SetDisplayMode{display.uuid, DisplayMode::tiled});
            ASSERT_TRUE(answer.ok) << answer.error.value_or("");
        }
    }

    /// Waits until the X server has each window where the model wants it: a shown window at
    /// its laid-out frame, every other one parked. The failures of the last look otherwise.
    std::string inLineWithTheModel(const std::vector<ClientWindow>& expected) {
        std::string mismatches;
        waitUntil(
            [&] {
                mismatches.clear();
                const OrvaneState now = peek();
                const ComputedLayout computed = computedLayout(now);
                for (const auto& window : expected) {
                    auto actual = geometry(window);
                    const std::string at = actual ? describe(*actual) : "?";
                    auto frame = computed.frames.find(window.id);
                    if (frame != computed.frames.end()) {
                        if (!actual || !samePixels(frame->second, *actual))
                            mismatches += window.name + " at " + at + ", laid out at " +
                                          describe(frame->second) + "; ";
                    } else if (!actual || !ParkingGeometry::isParked(*actual, now.displays)) {
                        mismatches += window.name + " not shown, but at " + at + "; ";
                    }
                }
                return mismatches.empty();
            },
            std::chrono::seconds(10));
        return mismatches;
    }

    bool modelHolds(const std::vector<uint32_t>& ids, std::chrono::milliseconds within) {
        return waitUntil(
            [&] {
                const OrvaneState now = peek();
                if (now.windows.size() != ids.size()) return false;
                for (uint32_t id : ids)
                    if (!now.windows.contains(id)) return false;
                return true;
            },
            within);
    }

    const ClientWindow& window(const std::string& name) const {
        for (const auto& w : windows)
            if (w.name == name) return w;
        return windows.front();
    }

    SocketDirectory folder;
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::TestClientProcess> client;
    std::vector<ClientWindow> windows;
    std::unique_ptr<test::DaemonProcess> daemon;
    std::chrono::steady_clock::time_point started;
    int runs = 0;
};

TEST_F(X11ManagingDaemonTest, ClosedAndWithdrawnWindowsLeaveTheModelByThemselves) {
    open("a", "x=100 y=100 w=400 h=300 class=Editor title=A");
    open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
    open("c", "x=300 y=200 w=400 h=300 class=Editor title=C");
    startDaemon();
    ASSERT_TRUE(
        modelHolds({window("a").id, window("b").id, window("c").id}, std::chrono::seconds(10)));
    tile();
    ASSERT_EQ(inLineWithTheModel(windows), "");
    pastTheFirstDisplayProtection();

    ASSERT_EQ(client->command("destroy a"), "ok");
    ASSERT_EQ(client->command("unmap b"), "ok");
    EXPECT_TRUE(modelHolds({window("c").id}, std::chrono::milliseconds(1500)));
    // The one left takes the room of the others.
    EXPECT_EQ(inLineWithTheModel({window("c")}), "");
    const auto frames = computedLayout(peek()).frames;
    ASSERT_TRUE(frames.count(window("c").id));
    EXPECT_GT(frames.at(window("c").id).width, 1500);
}

TEST_F(X11ManagingDaemonTest, AnIconifiedTileKeepsItsSlotAndComesBackIntoIt) {
    open("a", "x=100 y=100 w=400 h=300 class=Editor title=A");
    open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
    startDaemon();
    ASSERT_TRUE(modelHolds({window("a").id, window("b").id}, std::chrono::seconds(10)));
    tile();
    ASSERT_EQ(inLineWithTheModel(windows), "");
    const uint32_t a = window("a").id;
    const auto pane = peek().activeLayouts().begin()->second.paneID(a);
    ASSERT_TRUE(pane);
    // An iconified window leaves the on-screen list like a closed one.
    pastTheFirstDisplayProtection();

    ASSERT_EQ(client->command("iconify a"), "ok");
    EXPECT_TRUE(waitUntil(
        [&] {
            const OrvaneState now = peek();
            return now.windows.contains(a) && now.windows.at(a).isMinimized();
        },
        std::chrono::seconds(3)));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    OrvaneState now = peek();
    ASSERT_TRUE(now.windows.contains(a)) << "iconified is not closed";
    EXPECT_EQ(now.activeLayouts().begin()->second.paneID(a), pane);

    // What the away placeholder's "Show" button sends.
    ASSERT_TRUE(request(commands::RestoreMinimized{a}).ok);
    EXPECT_EQ(inLineWithTheModel(windows), "");
    now = peek();
    EXPECT_FALSE(now.windows.at(a).isMinimized());
    EXPECT_EQ(now.activeLayouts().begin()->second.paneID(a), pane);
}

TEST_F(X11ManagingDaemonTest, AnIconifyFloodLeavesNothingBehindForTheWindowsThatFollow) {
    open("a", "x=100 y=100 w=400 h=300 class=Editor title=A");
    open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
    ::setenv("ORVANE_X11_REPLY_REPORT", "1", 1);
    startDaemon();
    ::unsetenv("ORVANE_X11_REPLY_REPORT");
    ASSERT_TRUE(modelHolds({window("a").id, window("b").id}, std::chrono::seconds(10)));
    tile();
    ASSERT_EQ(inLineWithTheModel(windows), "");
    pastTheFirstDisplayProtection();

    // A client that asks, as fast as it can, for one of its windows to be iconified.
    xcb_connection_t* x = xcb_connect(server->display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(x), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const char name[] = "WM_CHANGE_STATE";
    xcb_intern_atom_reply_t* changeState =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr);
    ASSERT_TRUE(changeState);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window("a").id;
    message.type = changeState->atom;
    message.data.data32[0] = 3;  // IconicState
    std::free(changeState);
    const auto before = x11CountsSoFar(*daemon);
    ASSERT_TRUE(before);
    // As many as such a client gets through in a few seconds, sent without waiting.
    for (int i = 0; i < 100'000; ++i)
        xcb_send_event(x, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    // The window is iconified once, whatever the number of requests.
    EXPECT_TRUE(waitUntil(
        [&] {
            const OrvaneState now = peek();
            return now.windows.contains(window("a").id) &&
                   now.windows.at(window("a").id).isMinimized();
        },
        std::chrono::seconds(10)));
    const auto after = x11CountsSoFar(*daemon);
    ASSERT_TRUE(after);
    EXPECT_LE(after->writes - before->writes, 4u);
    xcb_disconnect(x);
    ASSERT_EQ(client->command("destroy a"), "ok");
    ASSERT_EQ(client->command("destroy b"), "ok");
    windows.clear();

    for (const char* next : {"c", "d", "e", "f"})
        open(next, std::string("x=300 y=200 w=400 h=300 class=Editor title=") + next);
    std::vector<uint32_t> ids;
    for (const auto& w : windows) ids.push_back(w.id);
    ASSERT_TRUE(modelHolds(ids, std::chrono::seconds(10)));
    ASSERT_EQ(inLineWithTheModel(windows), "");
    const std::string active = peek().activeWorkspaceID;
    ASSERT_TRUE(request(commands::CreateWorkspace{"Elsewhere"}).ok);
    for (const char* moved : {"c", "d"}) {
        auto answer = request(commands::MoveWindow{window(moved).id, "Elsewhere"});
        ASSERT_TRUE(answer.ok) << answer.error.value_or("");
    }
    // Moved away, not followed; and every window is put back at exit.
    EXPECT_EQ(inLineWithTheModel(windows), "");
    EXPECT_EQ(peek().activeWorkspaceID, active);
    const std::vector<DisplayInfo> displays = peek().displays;

    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0) << daemon->errors();
    for (const auto& w : windows) {
        auto actual = geometry(w);
        ASSERT_TRUE(actual) << w.name;
        EXPECT_FALSE(ParkingGeometry::isParked(*actual, displays))
            << w.name << " left at " << describe(*actual);
    }
}

TEST_F(X11ManagingDaemonTest, AMinimumWidthIsLearnedAndTheLayoutMakesRoomForIt) {
    open("wide", "x=100 y=100 w=950 h=300 min=900x100 class=Editor title=Wide");
    open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
    startDaemon();
    ASSERT_TRUE(modelHolds({window("wide").id, window("b").id}, std::chrono::seconds(10)));
    tile();
    EXPECT_EQ(inLineWithTheModel(windows), "");
    const OrvaneState now = peek();
    const uint32_t wide = window("wide").id;
    EXPECT_TRUE(now.windows.at(wide).sizeConstraints);
    EXPECT_GE(computedLayout(now).frames.at(wide).width, 900);
    auto actual = geometry(window("wide"));
    ASSERT_TRUE(actual);
    EXPECT_LE(actual->x + actual->width, 1600) << describe(*actual);
}

// A client's WM_NORMAL_HINTS of three words, every flag set: the fields it lacks are no
// hints, so the window is placed in its slot as one without them.
TEST_F(X11ManagingDaemonTest, AShortSizeHintsPropertyGivesNoLimitsItDoesNotHold) {
    open("short", "x=100 y=100 w=400 h=300 class=Editor title=Short");
    open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
    xcb_connection_t* x = xcb_connect(server->display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(x), 0);
    const std::uint32_t words[3] = {0x3FF, 100, 100};
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window("short").id, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 3, words);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);
    startDaemon();
    ASSERT_TRUE(modelHolds({window("short").id, window("b").id}, std::chrono::seconds(10)));
    tile();
    EXPECT_EQ(inLineWithTheModel(windows), "");
    EXPECT_FALSE(peek().windows.at(window("short").id).sizeConstraints);
}

TEST_F(X11ManagingDaemonTest, AWindowMovedWhileAButtonIsHeldIsPutBackOnlyAfterTheRelease) {
    open("a", "x=100 y=100 w=400 h=300 class=Editor title=A");
    open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
    startDaemon();
    ASSERT_TRUE(modelHolds({window("a").id, window("b").id}, std::chrono::seconds(10)));
    tile();
    ASSERT_EQ(inLineWithTheModel(windows), "");
    // The start-up's covers and their moves are over before the user takes hold of a window.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(inLineWithTheModel(windows), "");

    xcb_connection_t* x = xcb_connect(server->display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(x), 0);
    auto button = [x](bool press) {
        xcb_test_fake_input(x, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    };
    button(true);
    ASSERT_EQ(client->command("move a 700 500"), "ok");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto held = geometry(window("a"));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->x, 700);
    EXPECT_EQ(held->y, 500);

    button(false);
    EXPECT_EQ(inLineWithTheModel(windows), "");
    xcb_disconnect(x);
}

TEST_F(X11ManagingDaemonTest, AfterAKillInTheMiddleOfASwitchTheRestartPutsEveryWindowRight) {
    open("a", "x=100 y=100 w=400 h=300 class=Editor title=A");
    open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
    startDaemon();
    ASSERT_TRUE(modelHolds({window("a").id, window("b").id}, std::chrono::seconds(10)));
    tile();
    ASSERT_EQ(inLineWithTheModel(windows), "");
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Dev"}).ok);
    ASSERT_EQ(inLineWithTheModel(windows), "");
    // The checkpoint of the switch is written, then the way back is cut short.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Main"}).ok);
    daemon->signal(SIGKILL);
    daemon->waitForExit();

    startDaemon();
    EXPECT_EQ(inLineWithTheModel(windows), "");
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Main"}).ok);
    EXPECT_EQ(inLineWithTheModel(windows), "");
    for (const auto& w : windows) {
        auto actual = geometry(w);
        ASSERT_TRUE(actual);
        EXPECT_FALSE(ParkingGeometry::isParked(*actual, peek().displays)) << w.name;
    }
}

TEST_F(X11ManagingDaemonTest, AfterTheXServerRestartsAReusedWindowNumberIsANewWindow) {
    open("a", "x=100 y=100 w=400 h=300 class=Editor title=A");
    open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
    startDaemon();
    ASSERT_TRUE(modelHolds({window("a").id, window("b").id}, std::chrono::seconds(10)));
    tile();
    ASSERT_EQ(inLineWithTheModel(windows), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const std::vector<uint32_t> before{window("a").id, window("b").id};

    // The server goes with every client; a new one hands the same numbers to a new client.
    daemon->signal(SIGKILL);
    daemon->waitForExit();
    client.reset();
    server.reset();
    windows.clear();
    std::string error;
    server = test::XvfbServer::start(1600, 900, &error);
    ASSERT_TRUE(server) << error;
    client = test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
    ASSERT_TRUE(client);
    open("a", "x=100 y=100 w=400 h=300 class=Editor title=A");
    open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
    if (window("a").id != before[0] || window("b").id != before[1])
        GTEST_SKIP() << "the new server handed out other window numbers";

    startDaemon();
    ASSERT_TRUE(modelHolds(before, std::chrono::seconds(10)));
    for (uint32_t id : before)
        EXPECT_EQ(peek().windows.at(id).pid, client->pid()) << "the record of the new client";
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Dev"}).ok);
    const std::vector<DisplayInfo> displays = peek().displays;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& w : windows) {
                auto actual = geometry(w);
                if (!actual || !ParkingGeometry::isParked(*actual, displays)) return false;
            }
            return true;
        },
        std::chrono::seconds(10)));
}

/// Input as a person gives it, through XTest on a connection of the test's own.
class FakeInput {
  public:
    explicit FakeInput(const std::string& display) : x_(xcb_connect(display.c_str(), nullptr)) {}
    ~FakeInput() { xcb_disconnect(x_); }
    bool ok() const { return xcb_connection_has_error(x_) == 0; }

    /// Moves the pointer there; the root's child under it then.
    xcb_window_t pointAt(int x, int y) {
        xcb_test_fake_input(x_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(),
                            static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
        auto* reply = xcb_query_pointer_reply(x_, xcb_query_pointer(x_, root()), nullptr);
        const xcb_window_t child = reply ? reply->child : XCB_NONE;
        std::free(reply);
        return child;
    }
    void click() {
        xcb_test_fake_input(x_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void typeKey(uint8_t keyCode) {
        xcb_test_fake_input(x_, XCB_KEY_PRESS, keyCode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x_, XCB_KEY_RELEASE, keyCode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    /// The window the server gives the keys to.
    xcb_window_t focus() {
        auto* reply = xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr);
        const xcb_window_t focused = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return focused;
    }

  private:
    void sync() { std::free(xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr)); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root; }
    xcb_connection_t* x_;
};

TEST_F(X11ManagingDaemonTest, WithoutAManagerAClickGivesTheWindowTheKeysAndItsPaneTheFocus) {
    open("a", "x=100 y=100 w=400 h=300 keys=1 class=Editor title=A");
    open("b", "x=200 y=150 w=400 h=300 keys=1 class=Editor title=B");
    startDaemon();
    ASSERT_TRUE(modelHolds({window("a").id, window("b").id}, std::chrono::seconds(10)));
    tile();
    ASSERT_EQ(inLineWithTheModel(windows), "");
    FakeInput input(server->display());
    ASSERT_TRUE(input.ok());
    constexpr uint8_t keyA = 38;  // "a" in Xvfb's default keymap
    // Whichever window the daemon focused last, each click takes the keys and the pane along.
    for (const char* name : {"a", "b", "a"}) {
        SCOPED_TRACE(name);
        const ClientWindow& clicked = window(name);
        auto at = geometry(clicked);
        ASSERT_TRUE(at);
        // The start-up cover of the interface goes first. It may come up only after the
        // model is ready and take a click that was meant for the window: a person clicks
        // again.
        bool focused = false;
        for (int click = 0; click < 4 && !focused; ++click) {
            ASSERT_TRUE(waitUntil(
                [&] {
                    return input.pointAt(static_cast<int>(at->midX()),
                                         static_cast<int>(at->midY())) == clicked.id;
                },
                std::chrono::seconds(10)));
            input.click();
            focused =
                waitUntil([&] { return input.focus() == clicked.id; }, std::chrono::seconds(3));
        }
        EXPECT_TRUE(focused) << "the focus is on " << input.focus();
        // The daemon may still be starting: its window events begin after the model holds
        // the windows, and then read the focus afresh.
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto layouts = peek().activeLayouts();
                if (layouts.empty()) return false;
                const DisplayLayout& layout = layouts.begin()->second;
                return layout.activePaneID && layout.activePaneID == layout.paneID(clicked.id);
            },
            std::chrono::seconds(15)));
        input.typeKey(keyA);
        const auto typed = client->nextNotice();
        ASSERT_TRUE(typed);
        EXPECT_EQ(typed->substr(0, 6), std::string("key ") + name + " ") << *typed;
    }
}

/// The identifiers of the splits of a pane tree.
void collectSplits(const PaneNode& node, std::vector<std::string>& into) {
    if (const PaneSplit* split = node.splitIfAny()) {
        into.push_back(split->id);
        collectSplits(split->firstNode(), into);
        collectSplits(split->secondNode(), into);
    }
}

TEST_F(X11ManagingDaemonTest, AWindowTheLayoutSqueezesBelowTheFloorKeepsItsRecord) {
    for (const char* name : {"a", "b", "c", "d"})
        open(name, std::string("x=100 y=100 w=400 h=300 class=Editor title=") + name);
    startDaemon();
    std::vector<uint32_t> ids;
    for (const auto& w : windows) ids.push_back(w.id);
    ASSERT_TRUE(modelHolds(ids, std::chrono::seconds(10)));
    tile();
    ASSERT_EQ(inLineWithTheModel(windows), "");
    // One pane each, every one split off the last.
    for (std::size_t i = 1; i < windows.size(); ++i) {
        const auto target = peek().activeLayouts().begin()->second.paneID(windows[i - 1].id);
        ASSERT_TRUE(target);
        ASSERT_TRUE(
            request(commands::SplitPaneWithWindow{windows[i].id, *target, SplitEdge::right}).ok);
    }
    std::vector<std::string> splits;
    for (const auto& [uuid, layout] : peek().activeLayouts())
        if (layout.rootPane) collectSplits(*layout.rootPane, splits);
    ASSERT_FALSE(splits.empty());
    // A window that vanished is held while the first display protection lasts.
    pastTheFirstDisplayProtection();
    // Every split gives its second side the least it may.
    for (const auto& split : splits) ASSERT_TRUE(request(commands::ResizePane{split, 0.9}).ok);
    ASSERT_EQ(inLineWithTheModel(windows), "");
    std::string narrow;
    for (const auto& [id, frame] : computedLayout(peek()).frames)
        if (frame.width < 80 || frame.height < 80)
            for (const auto& w : windows)
                if (w.id == id) narrow = w.name;
    std::string laidOut;
    for (const auto& [id, frame] : computedLayout(peek()).frames) laidOut += describe(frame);
    ASSERT_FALSE(narrow.empty()) << "no window was laid out narrower than 80 px: " << laidOut;

    // Live syncs of the squeezed desktop keep every record; the window follows switches.
    ASSERT_TRUE(request(commands::GetState{}).ok);
    ASSERT_TRUE(request(commands::GetState{}).ok);
    EXPECT_TRUE(modelHolds(ids, std::chrono::seconds(2))) << narrow;
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Dev"}).ok);
    EXPECT_EQ(inLineWithTheModel(windows), "");
    EXPECT_TRUE(ParkingGeometry::isParked(*geometry(window(narrow)), peek().displays)) << narrow;
    ASSERT_TRUE(request(commands::SwitchWorkspace{"Main"}).ok);
    EXPECT_EQ(inLineWithTheModel(windows), "");
    EXPECT_TRUE(modelHolds(ids, std::chrono::seconds(2))) << narrow;
}

TEST_F(X11ManagingDaemonTest, WhenTheXServerGoesTheDaemonSavesItsModelAndEndsWithAnError) {
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "with its interface");
        if (!server) {
            std::string error;
            server = test::XvfbServer::start(1600, 900, &error);
            ASSERT_TRUE(server) << error;
            client = test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT),
                                                    server->display());
            ASSERT_TRUE(client);
        }
        windows.clear();
        open("a", "x=100 y=100 w=400 h=300 class=Editor title=A");
        open("b", "x=200 y=150 w=400 h=300 class=Editor title=B");
        startDaemon(headless);
        ASSERT_TRUE(modelHolds({window("a").id, window("b").id}, std::chrono::seconds(10)));
        // Still waiting to be written when the server goes.
        ASSERT_TRUE(request(commands::SwitchWorkspace{"Dev"}).ok);
        const OrvaneState before = peek();

        client.reset();
        server.reset();
        bool answeredOkOnceTold = false;
        const auto ended = waitUntil(
            [&] {
                const bool told = daemon->errors().find("X server") != std::string::npos;
                auto answer =
                    UnixSocketClient::send(IPCRequest{"t", commands::Ping{}}, socketPath());
                if (told && answer.ok() && answer.value().ok) answeredOkOnceTold = true;
                return daemon->waitForExit(std::chrono::seconds(0)).has_value();
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(ended) << daemon->errors();
        EXPECT_NE(daemon->waitForExit(), 0);
        EXPECT_FALSE(answeredOkOnceTold);
        const std::string errors = daemon->errors();
        // One line says so (the interface's start-up lines may stand before it).
        const std::string line = "ORVANE_ERROR lost the connection to the X server";
        const auto first = errors.find(line);
        EXPECT_NE(first, std::string::npos) << errors;
        EXPECT_EQ(errors.find(line, first + 1), std::string::npos) << errors;
        EXPECT_EQ(errors.find("X server", errors.find('\n', first)), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(socketPath()));
        auto saved = CheckpointStore(folder.path() + "/data").load();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->activeWorkspaceID, before.activeWorkspaceID);
        EXPECT_TRUE(saved->windows.contains(window("a").id));
    }
}

/// Where the X server has each window against the model: a window of a shown workspace at
/// its frame, any other parked. The failures of the last look within 10 s.
std::string floatingInLineWithTheModel(const std::vector<ClientWindow>& windows,
                                       const std::function<OrvaneState()>& peek) {
    std::string mismatches;
    waitUntil(
        [&] {
            mismatches.clear();
            const OrvaneState now = peek();
            for (const auto& w : windows) {
                const WindowRecord* record = now.window(w.id);
                auto actual = geometry(w);
                const std::string at = actual ? describe(*actual) : "?";
                if (!record || !actual) {
                    mismatches += w.name + " is missing; ";
                } else if (record->workspaceID == now.shownWorkspaceID(record->displayUUID)) {
                    if (!samePixels(record->frame, *actual))
                        mismatches += w.name + " shown at " + at + ", its frame " +
                                      describe(record->frame) + "; ";
                } else if (!ParkingGeometry::isParked(*actual, now.displays)) {
                    mismatches += w.name + " hidden but at " + at + "; ";
                }
            }
            return mismatches.empty();
        },
        std::chrono::seconds(10));
    return mismatches;
}

TEST_F(X11ManagingDaemonTest, AKillRightAfterASwitchLeavesNoShownWindowParkedAfterTheRestart) {
    // Floating windows: only parking moves them, so nothing but the restart brings them back.
    open("m1", "x=100 y=100 w=400 h=300 class=Editor title=M1");
    open("m2", "x=600 y=150 w=400 h=300 class=Editor title=M2");
    open("d1", "x=200 y=400 w=400 h=300 class=Viewer title=D1");
    open("d2", "x=800 y=450 w=400 h=300 class=Viewer title=D2");
    startDaemon(true);
    std::vector<uint32_t> ids;
    for (const auto& w : windows) ids.push_back(w.id);
    ASSERT_TRUE(modelHolds(ids, std::chrono::seconds(10)));
    for (const char* name : {"d1", "d2"})
        ASSERT_TRUE(request(commands::MoveWindow{window(name).id, "Dev"}).ok);
    auto peekState = [this] { return peek(); };
    ASSERT_EQ(floatingInLineWithTheModel(windows, peekState), "");
    const std::string data = folder.path() + "/data";
    ASSERT_TRUE(waitUntil(
        [&] {
            auto saved = CheckpointStore(data).load();
            return saved && saved->windows.contains(window("d2").id) &&
                   saved->windows.at(window("d2").id).workspaceID != saved->activeWorkspaceID;
        },
        std::chrono::seconds(5)));

    for (const int delay : {0, 5, 50}) {
        SCOPED_TRACE(std::to_string(delay) + " ms");
        const OrvaneState now = peek();
        const auto shown =
            std::find_if(now.workspaces.begin(), now.workspaces.end(),
                         [&](const auto& w) { return w.id == now.activeWorkspaceID; });
        ASSERT_NE(shown, now.workspaces.end());
        ASSERT_TRUE(request(commands::SwitchWorkspace{shown->name == "Main" ? "Dev" : "Main"}).ok);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        daemon->signal(SIGKILL);
        daemon->waitForExit();

        startDaemon(true);
        ASSERT_TRUE(modelHolds(ids, std::chrono::seconds(10)));
        EXPECT_EQ(floatingInLineWithTheModel(windows, peekState), "");
    }
    // The restarted daemon puts back what it found parked as well as what it parked.
    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0);
    const std::vector<DisplayInfo> displays = CheckpointStore(data).load().value().displays;
    for (const auto& w : windows) {
        auto actual = geometry(w);
        ASSERT_TRUE(actual);
        EXPECT_FALSE(ParkingGeometry::isParked(*actual, displays)) << w.name << describe(*actual);
    }
}

TEST_F(X11DaemonProcessTest, TheAutomaticLayoutsNamesWithSpacesAroundThemAreRefused) {
    ASSERT_TRUE(modelHolds(windows));
    for (const std::string name :
         {" Autosave", "Autosave ", "Autosave - Previous Session ", "  autosave  "}) {
        SCOPED_TRACE("\"" + name + "\"");
        const IPCResponse answer = request(commands::SaveWorkspace{name, false});
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error.value_or(""),
                  "That name is reserved for automatic saves. Choose a different name.");
    }
    const std::string workspaces = folder.path() + "/data/workspaces/";
    EXPECT_FALSE(std::filesystem::exists(workspaces + "Autosave - Previous Session.json"));
    if (auto autosave = SavedWorkspaceStore(folder.path() + "/data").load("Autosave")) {
        EXPECT_EQ(autosave->name, "Autosave");
    }
}

TEST_F(X11DaemonProcessTest, TilingIsAutosavedAtShutdownWhenThePreferencesSayNothing) {
    ASSERT_TRUE(modelHolds(windows));
    tileEveryDisplay();
    ASSERT_EQ(landedAtComputedFrames(), "");
    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/data/workspaces/Autosave.json"));
}

TEST_F(X11DaemonPreferencesTest, TheAutosaveSwitchInThePreferencesFileIsReadAtStartUp) {
    ASSERT_TRUE(modelHolds(windows));
    tileEveryDisplay();
    ASSERT_EQ(landedAtComputedFrames(), "");
    daemon->signal(SIGTERM);
    ASSERT_EQ(daemon->waitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/data/workspaces/Autosave.json"));
    // The file is the user's: still there, still saying so.
    std::ifstream file(folder.path() + "/daemon.config/orvane/com.kelvora.orvane.json");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("\"layoutAutosave\": false"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace orvane
