// Spaces, native tab groups and why an off-screen window is off screen, on the sim.

#include "Windows/WindowPresence.h"

#include <gtest/gtest.h>

#include "SimWindowSystem.h"
#include "Windows/AXRead.h"
#include "Windows/NativeTabGroups.h"

namespace orvane {
namespace {

using namespace platform;
using State = WindowPresence::OffScreenState;

/// Counts how often the framework is loaded.
struct CountingServer final : WindowServer {
    explicit CountingServer(WindowServer& inner) : inner(inner) {}
    std::optional<PlistArray> copyWindowInfo(std::uint32_t o, WindowNumber r) override {
        return inner.copyWindowInfo(o, r);
    }
    std::optional<SkyLight> loadSkyLight() override {
        ++loads;
        return inner.loadSkyLight();
    }
    WindowServer& inner;
    int loads = 0;
};

struct Presence : ::testing::Test, SimWindowSystem {
    Pid app = launch("com.example.editor");
    WindowPresence presence{ax, desktop, services.windowSpaces};

    std::vector<AXElement> listed(Pid pid) {
        AXValue value;
        desktop.copyAttribute(desktop.application(pid), "AXWindows", value);
        return *axElements(value);
    }
};

TEST_F(Presence, TabGroupsAnswerOnlyForATitledTabOfAGroupOfTwoOrMore) {
    const auto notes = open(app, {100, 100, 800, 600}, "Notes");
    SimWindowSpec tab;
    tab.pid = app;
    tab.title = "";
    tab.tabOf = notes;
    const auto untitled = desktop.openWindow(tab);  // selected; "Notes" becomes a background tab
    const auto single = open(app, {200, 200, 400, 300}, "Alone");

    EXPECT_EQ(NativeTabGroups::selectedTab(ax, "Notes", listed(app)), untitled);
    // An empty title never matches, though the group has an untitled tab.
    EXPECT_EQ(NativeTabGroups::selectedTab(ax, "", listed(app)), std::nullopt);
    // A window without a group of two never matches its own title.
    EXPECT_EQ(NativeTabGroups::selectedTab(ax, "Alone", listed(app)), std::nullopt);
    EXPECT_EQ(NativeTabGroups::selectedTab(ax, "Notes", {}), std::nullopt);
    (void)single;

    // Two groups listing the same title: the first in list order wins.
    const auto second = open(app, {300, 300, 800, 600}, "Notes");
    tab.tabOf = second;
    tab.title = "Other";
    const auto otherSelected = desktop.openWindow(tab);
    const auto windows = listed(app);
    ASSERT_EQ(AXRead::windowNumber(ax, windows.front()), otherSelected);
    EXPECT_EQ(NativeTabGroups::selectedTab(ax, "Notes", windows), otherSelected);
}

TEST_F(Presence, OffScreenStatesInRuleOrder) {
    const SpaceID fullScreenSpace = desktop.addSpace(mainDisplay, 4);
    const SpaceID otherSpace = desktop.addSpace(mainDisplay, 0);

    const auto plain = open(app, {100, 100, 800, 600});
    const auto elsewhere = open(app, {100, 100, 800, 600});
    desktop.moveWindowToSpace(elsewhere, otherSpace);
    const auto minimizedOnFullScreen = open(app, {100, 100, 800, 600});
    desktop.setMinimized(minimizedOnFullScreen, true);
    desktop.moveWindowToSpace(minimizedOnFullScreen, fullScreenSpace);
    // Missing from the application's list: its element reports another number.
    const auto missingOnFullScreen = open(app, {100, 100, 800, 600}, "Gone");
    desktop.moveWindowToSpace(missingOnFullScreen, fullScreenSpace);
    desktop.setReportedWindowNumber(missingOnFullScreen, 9999);
    const auto missing = open(app, {100, 100, 800, 600}, "");
    desktop.moveWindowToSpace(missing, otherSpace);
    desktop.setReportedWindowNumber(missing, 9998);
    const auto background = open(app, {100, 100, 800, 600}, "Back");
    SimWindowSpec tab;
    tab.pid = app;
    tab.title = "Front";
    tab.tabOf = background;
    const auto front = desktop.openWindow(tab);

    struct Case {
        const char* name;
        WindowNumber window;
        std::string title;
        bool wasFullScreen;
        State expected;
    };
    const Case cases[] = {
        {"shown", plain, "Doc", false, WindowPresence::OnVisibleSpace{}},
        {"space not shown", elsewhere, "Doc", false, WindowPresence::Elsewhere{false}},
        {"minimised before full screen", minimizedOnFullScreen, "Doc", false,
         WindowPresence::Minimized{}},
        {"missing, on a full-screen space", missingOnFullScreen, "Gone", true,
         WindowPresence::Elsewhere{true}},
        {"background tab", background, "Back", false, WindowPresence::BackgroundTab{front}},
        {"missing, untitled, was full screen", missing, "", true, WindowPresence::LeftFullScreen{}},
        {"missing, never full screen", missing, "", false, WindowPresence::Elsewhere{false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(presence.offScreenState(c.window, app, c.title, c.wasFullScreen), c.expected);
    }

    // Without Accessibility, or with an unreadable list, it cannot be told.
    desktop.failCalls("AXWindows", AXError::cannotComplete, 1, app);
    EXPECT_EQ(presence.offScreenState(plain, app, "Doc", false),
              State(WindowPresence::Elsewhere{}));
    desktop.setTrusted(false);
    EXPECT_EQ(presence.offScreenState(plain, app, "Doc", false),
              State(WindowPresence::Elsewhere{}));
    // A hidden application's window is elsewhere, not full screen, before anything is asked.
    desktop.hideApp(app);
    EXPECT_EQ(presence.offScreenState(missingOnFullScreen, app, "Gone", true),
              State(WindowPresence::Elsewhere{false}));
}

TEST_F(Presence, FullScreenAnswersOfTheApplication) {
    // Opened first: a window opened later would land on the full-screen space shown then.
    const auto plain = open(app, {100, 100, 800, 600});
    SimWindowSpec spec;
    spec.pid = app;
    spec.fullScreen = true;
    const auto full = desktop.openWindow(spec);
    EXPECT_TRUE(presence.isNativeFullScreen(full, app));
    EXPECT_FALSE(presence.isNativeFullScreen(plain, app));
    EXPECT_FALSE(presence.isNativeFullScreen(4242, app));
    ax.substitute(desktop.windowElement(full), "AXFullScreen", AXValue(1.0));
    EXPECT_FALSE(presence.isNativeFullScreen(full, app));  // a number is no flag
}

TEST_F(Presence, SpacesWithAndWithoutTheFramework) {
    // Opened first: a window opened later would land on the full-screen space shown then.
    const auto plain = open(app, {100, 100, 800, 600});
    SimWindowSpec spec;
    spec.pid = app;
    spec.fullScreen = true;
    const auto full = desktop.openWindow(spec);
    {
        CountingServer server(desktop);
        WindowSpaces spaces(server, desktop);
        EXPECT_FALSE(spaces.anyOnFullScreenSpace({}));
        EXPECT_EQ(server.loads, 0);
        EXPECT_TRUE(spaces.anyOnFullScreenSpace({plain, full}));
        EXPECT_FALSE(spaces.isOnFullScreenSpace(plain));
        // The full-screen space is the display's current one now: the plain window's is not.
        EXPECT_TRUE(spaces.isOnVisibleSpace(full));
        EXPECT_FALSE(spaces.isOnVisibleSpace(plain));
        EXPECT_EQ(spaces.displaysShowingFullScreen(), std::set<std::string>{"MAIN"});
        EXPECT_EQ(server.loads, 1);
    }
    {
        desktop.removeSkyLightEntry("SLSSpaceGetType");
        WindowSpaces spaces(desktop, desktop);
        EXPECT_FALSE(spaces.anyOnFullScreenSpace({full}));
        EXPECT_TRUE(spaces.displaysShowingFullScreen().empty());
        EXPECT_TRUE(spaces.isOnVisibleSpace(full));  // needs no space type
    }
    {
        desktop.setSkyLightAvailable(false);
        WindowSpaces spaces(desktop, desktop);
        EXPECT_FALSE(spaces.isOnFullScreenSpace(full));
        EXPECT_FALSE(spaces.isOnVisibleSpace(full));
        EXPECT_TRUE(spaces.displaysShowingFullScreen().empty());
    }
    // So, without the framework, a listed window of a shown application is elsewhere.
    WindowSpaces none(desktop, desktop);
    WindowPresence blind(ax, desktop, none);
    EXPECT_EQ(blind.offScreenState(plain, app, "Doc", false),
              State(WindowPresence::Elsewhere{false}));
}

}  // namespace
}  // namespace orvane
