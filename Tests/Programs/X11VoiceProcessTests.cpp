// A spoken command end to end on a real X server: `Orvane --backend x11` with its interface,
// once with a compositing manager and once without. The daemon's own HOME holds an ALSA
// configuration whose capture device plays a fixture spoken by espeak-ng ("switch to three",
// to Comms: espeak-ng's "dev" is heard as "two" or as no command, and its "two" only at the
// recogniser's initial cepstral mean), and the "voiceMicrophone" preference names that device.
// XTest holds the right Super key and lets go; the model, read with `getState`, shows the switch,
// and the screen shows the status panel near its top.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Audio/SndfileAudioFiles.h"
#include "Posix/FilePreferences.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketRequests.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane {
namespace {

using testing::requestOrFail;
using testing::SocketDirectory;
using testing::waitUntil;

constexpr int screenWidth = 1600, screenHeight = 1000;
// Evdev code + 8.
constexpr xcb_keycode_t superRightKey = 134;

struct Mapped {
    xcb_window_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

/// The capture device "orvanefixture": the fixture's raw 16,000 Hz float samples read by the
/// file plugin over the null device (unpaced: a take fills at once). The plug in front
/// converts nothing but the format the program asks for: through a rate conversion the file
/// plugin reads its input faster than it plays it. The hint lets the device list show it.
std::string fixtureConfiguration(const std::string& fixture) {
    return "pcm.orvanefixture {\n"
           "  type plug\n"
           "  slave { pcm \"orvanefixturefile\" format FLOAT_LE rate 16000 channels 1 }\n"
           "  hint { show on description \"Orvane fixture\" }\n"
           "}\n"
           "pcm.orvanefixturefile {\n"
           "  type file\n"
           "  slave.pcm \"null\"\n"
           "  file \"/dev/null\"\n"
           "  infile \"" +
           fixture +
           "\"\n"
           "  format \"raw\"\n"
           "}\n";
}

/// With a compositing manager (true) and without one.
class X11VoiceProcessTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "espeak-ng is not installed";
        if (access("/usr/share/pocketsphinx/model/en-us/en-us/mdef", R_OK) != 0)
            GTEST_SKIP() << "pocketsphinx-en-us is not installed";
        home = folder.path() + "/home";
        ASSERT_EQ(std::system(("mkdir -p '" + home + "'").c_str()), 0);
        const std::string spoken = home + "/command.wav", fixture = home + "/command.raw";
        ASSERT_EQ(std::system(("espeak-ng -v en-us -s 150 -w '" + spoken +
                               "' 'switch to three' 2>/dev/null")
                                  .c_str()),
                  0);
        {
            platform::SndfileAudioFiles files;
            auto read = files.read(spoken);
            ASSERT_TRUE(read) << read.error();
            auto converter = files.makeConverter(read->format, {16000, 1});
            ASSERT_TRUE(converter);
            auto converted = converter->convert(
                *read, static_cast<std::size_t>(static_cast<double>(read->frameLength()) * 16000 /
                                                read->format.sampleRate) +
                           16);
            ASSERT_TRUE(converted);
            std::ofstream(fixture, std::ios::binary)
                .write(reinterpret_cast<const char*>(converted->samples.data()),
                       static_cast<std::streamsize>(converted->samples.size() * sizeof(float)));
        }
        std::ofstream(home + "/.asoundrc") << fixtureConfiguration(fixture);

        std::string error;
        server = test::XvfbServer::start(screenWidth, screenHeight, &error);
        ASSERT_TRUE(server) << error;
        x = xcb_connect(server->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(x), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        if (GetParam()) {
            compositor = test::CompositorProcess::start(server->display());
            ASSERT_TRUE(compositor) << "xcompmgr did not start on " << server->display();
        }
        {
            platform::FilePreferences preferences(folder.path() + "/daemon.config/orvane");
            preferences.set(platform::Preferences::ownDomain, "voiceMicrophone",
                            platform::PlistValue(std::string("orvanefixture")));
        }
        // The daemon inherits this process's environment: its HOME is the one made here.
        const char* oldHome = std::getenv("HOME");
        savedHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
        setenv("HOME", home.c_str(), 1);
        daemon = std::make_unique<test::DaemonProcess>(
            test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
            std::vector<std::string>{"--backend", "x11", "--socket", socketPath(), "--data-dir",
                                     folder.path() + "/data"},
            server->display());
        ASSERT_TRUE(daemon->waitForOutput("\n")) << daemon->errors();
        ASSERT_TRUE(
            waitUntil([&] { return !state().workspaces.empty(); }, std::chrono::seconds(10)));
    }
    void TearDown() override {
        daemon.reset();
        compositor.reset();
        if (x) xcb_disconnect(x);
        if (savedHome)
            setenv("HOME", savedHome->c_str(), 1);
        else
            unsetenv("HOME");
    }

    std::string socketPath() const { return folder.path() + "/d.sock"; }
    OrvaneState state() {
        return requestOrFail(commands::GetState{}, socketPath()).state.value_or(OrvaneState{});
    }
    std::string activeName() {
        const OrvaneState now = state();
        for (const auto& workspace : now.workspaces)
            if (workspace.id == now.activeWorkspaceID) return workspace.name;
        return "";
    }
    void key(std::uint8_t type) {
        xcb_test_fake_input(x, type, superRightKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(x);
    }

    /// Shown top-level windows of the status panel's width, near the top of the screen.
    std::vector<Mapped> panelWindows() {
        std::vector<Mapped> found;
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable) continue;
            auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
            if (g && g->width >= 360 && g->width <= 560 && g->y >= 0 && g->y < 100)
                found.push_back({children[i], g->x, g->y, g->width, g->height});
            std::free(g);
        }
        std::free(tree);
        return found;
    }
    /// The root's pixels in a rectangle, row by row, as 0xRRGGBB: what shows there.
    std::vector<std::uint32_t> pixelsIn(const Mapped& r) {
        std::vector<std::uint32_t> out;
        auto* image = xcb_get_image_reply(
            x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(r.x),
                          static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.width),
                          static_cast<std::uint16_t>(r.height), ~0u),
            nullptr);
        const int count = r.width * r.height;
        if (image && xcb_get_image_data_length(image) >= count * 4) {
            const auto* d = xcb_get_image_data(image);
            for (int i = 0; i < count; ++i)
                out.push_back(std::uint32_t{d[i * 4 + 2]} << 16 | std::uint32_t{d[i * 4 + 1]} << 8 |
                              d[i * 4]);
        }
        std::free(image);
        return out;
    }

    SocketDirectory folder;
    std::string home;
    std::optional<std::string> savedHome;
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::CompositorProcess> compositor;
    std::unique_ptr<test::DaemonProcess> daemon;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
};

TEST_P(X11VoiceProcessTest, HoldingTheTalkKeyWhileTheFixtureSpeaksSwitchesAndShowsThePanel) {
    ASSERT_EQ(activeName(), "Main");
    // The talk key's monitors come with the interface, a moment after the socket answers: a
    // press before them is lost, so press again until the panel listens. Each press is given
    // long enough that a loaded machine's late panel is not taken for a lost press: releasing
    // it would make a take of its own and leave the fixture's words to it.
    bool listening = false;
    for (int attempt = 0; attempt < 8 && !listening; ++attempt) {
        key(XCB_KEY_PRESS);
        listening = waitUntil([&] { return !panelWindows().empty(); }, std::chrono::seconds(5));
        if (!listening) {
            key(XCB_KEY_RELEASE);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    key(XCB_KEY_RELEASE);
    ASSERT_TRUE(listening) << daemon->errors();
    // The unpaced device fills the take to its cap at once: allow for its decode.
    ASSERT_TRUE(waitUntil([&] { return activeName() == "Comms"; }, std::chrono::seconds(60)))
        << activeName() << daemon->errors();

    // The panel shows the result: a dark fill with lighter text on it, the done phase's
    // status in green.
    std::vector<Mapped> shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            shown = panelWindows();
            return shown.size() == 1;
        },
        std::chrono::seconds(5)));
    const Mapped panel = shown.front();
    EXPECT_EQ(panel.x, (screenWidth - panel.width) / 2);
    EXPECT_EQ(panel.y, 12);
    // The done phase is drawn a moment after the switch lands.
    // The message ("Switched to Comms") is light grey: neutral and bright, unlike the
    // status line's green and its edges.
    int dark = 0, grey = 0, green = 0;
    const int area = panel.width * panel.height;
    waitUntil(
        [&] {
            dark = grey = green = 0;
            for (const std::uint32_t rgb : pixelsIn(panel)) {
                const int r = static_cast<int>(rgb >> 16 & 0xFF),
                          g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
                if (r + g + b < 3 * 70) ++dark;
                if (std::min({r, g, b}) > 150 && std::max({r, g, b}) - std::min({r, g, b}) < 24)
                    ++grey;
                if (g > r + 60 && g > b + 60) ++green;
            }
            return dark > area / 2 && grey > 40 && green > 10;
        },
        std::chrono::seconds(3));
    EXPECT_GT(dark, area / 2) << "dark " << dark << " of " << area;
    EXPECT_GT(grey, 40) << "the message in the panel's light text colour";
    EXPECT_GT(green, 10) << "the done phase's status colour";
}

INSTANTIATE_TEST_SUITE_P(Compositing, X11VoiceProcessTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithCompositor" : "WithoutCompositor");
});

}  // namespace
}  // namespace orvane
