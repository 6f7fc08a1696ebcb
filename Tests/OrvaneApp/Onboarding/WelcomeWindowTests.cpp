// The welcome window over the simulated desktop on virtual time: its view and layout picker
// in the declarative host as the window shows them, the window run modally by the
// first-launch entry, and the first layout's displays.

#include <gtest/gtest.h>

#include <cstring>

#include <fstream>

#include "Animator.h"
#include "Daemon/CheckpointRecovery.h"
#include "Declarative/DeclarativeHost.h"
#include "Model/OrvaneState.h"
#include "Onboarding/FirstLaunch.h"
#include "Onboarding/WelcomeView.h"
#include "Onboarding/WelcomeWindow.h"
#include "Protocol/OrvanePaths.h"
#include "Sim/SimWindow.h"
#include "TestSupport/SimPlatformParts.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Theme.h"
#include "ViewWindowContent.h"

namespace orvane::testing {
namespace {

using platform::ModifierFlag::command;
using platform::ModifierFlag::option;
using platform::ModifierFlag::shift;
using Screen = LaunchGate::Screen;

// Checks the welcome screen at two levels. The `Welcome` fixture builds the view's body in a
// declarative host, presses controls by identifier and records the callbacks in `chosen` and
// `ended`. The `Entry` fixture calls `FirstLaunch::allowStartup`, which returns only when its
// modal session is over, so the user's actions must be queued beforehand. Both run on the
// simulated desktop, whose trust setting decides which page follows. The remaining tests call
// static functions directly.
TEST(WelcomeView, HeightsFollowTheScreenAndTheScrollingArea) {
    EXPECT_EQ(WelcomeView::contentHeight(500), 440);
    EXPECT_EQ(WelcomeView::contentHeight(1000), 540);
    // Without a screen height the result is the same 540 as for a tall screen.
    EXPECT_EQ(WelcomeView::contentHeight(std::nullopt), 540);
    EXPECT_EQ(WelcomeView::previewHeight(400), 180);
    EXPECT_EQ(WelcomeView::previewHeight(300), 120);
    EXPECT_EQ(WelcomeView::previewHeight(500), 220);
}

// The modifiers must equal Command exactly: an added Shift or Option, or no modifier at all, makes
// the same letter do nothing.
TEST(WelcomeWindow, OnlyExactlyCommandWOrQDismisses) {
    struct Case {
        std::uint32_t modifiers;
        const char* characters;
        bool dismisses;
    };
    const Case cases[] = {
        {command, "w", true},           {command, "q", true},  {command | shift, "w", false},
        {command | option, "q", false}, {command, "e", false}, {0, "q", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WelcomeWindow::isDismissKey(c.modifiers, c.characters), c.dismisses)
            << std::hex << c.modifiers << " " << c.characters;
}

/// The simulated desktop's workspace, where System Settings cannot be opened.
struct NoSettingsWorkspace final : platform::Workspace {
    explicit NoSettingsWorkspace(platform::Workspace& real) : real(real) {}
    // Not owned, so the wrapped workspace must outlive this object.
    platform::Workspace& real;
    std::vector<std::vector<std::string>> opened;

    void openURLs(const std::vector<std::string>& urls, std::string_view,
                  const platform::OpenConfiguration&,
                  platform::OpenCompletion completion) override {
        // Records the request and reports the error before returning, so the caller's completion
        // runs inside its own call to `openURLs`.
        opened.push_back(urls);
        completion("no application opens this URL");
    }
    // From here on calls are passed through, so process ids, applications and observers stay those
    // of the simulated desktop.
    platform::Pid ownPid() override { return real.ownPid(); }
    std::vector<platform::RunningApplication> runningApplications() override {
        return real.runningApplications();
    }
    std::optional<platform::RunningApplication> runningApplication(platform::Pid pid) override {
        return real.runningApplication(pid);
    }
    std::vector<platform::RunningApplication> runningApplications(std::string_view id) override {
        return real.runningApplications(id);
    }
    std::optional<platform::RunningApplication> frontmostApplication() override {
        return real.frontmostApplication();
    }
    bool unhide(platform::Pid pid) override { return real.unhide(pid); }
    bool activate(platform::Pid pid) override { return real.activate(pid); }
    std::optional<std::string> applicationPath(std::string_view id) override {
        return real.applicationPath(id);
    }
    std::optional<std::string> applicationPathToOpen(std::string_view url) override {
        return real.applicationPathToOpen(url);
    }
    std::optional<std::string> bundleIdentifierOfBundle(std::string_view path) override {
        return real.bundleIdentifierOfBundle(path);
    }
    std::vector<std::string> applicationFolders() override { return real.applicationFolders(); }
    std::string bundleExtension() override { return real.bundleExtension(); }
    std::optional<std::vector<std::string>> listDirectory(std::string_view folder) override {
        return real.listDirectory(folder);
    }
    std::string homeDirectory() override { return real.homeDirectory(); }
    void openApplication(std::string_view path, const platform::OpenConfiguration& configuration,
                         platform::OpenCompletion completion) override {
        real.openApplication(path, configuration, std::move(completion));
    }
    void launchNewInstance(const std::vector<std::string>& arguments,
                           platform::OpenCompletion completion) override {
        real.launchNewInstance(arguments, std::move(completion));
    }
    std::optional<std::string> launchApplication(
        std::string_view path, const std::vector<std::string>& arguments) override {
        return real.launchApplication(path, arguments);
    }
    std::optional<platform::TerminalProgram> userTerminal() override { return real.userTerminal(); }
    void revealInFileViewer(const std::vector<std::string>& paths) override {
        real.revealInFileViewer(paths);
    }
    platform::Subscription observe(platform::SystemEvent event, NoteHandler handler) override {
        return real.observe(event, std::move(handler));
    }
    platform::Subscription observeDistributed(std::string name, NoteHandler handler) override {
        return real.observeDistributed(std::move(name), std::move(handler));
    }
};

/// The welcome view in a host of the window's size, as `FirstLaunch::present` shows it.
struct Welcome : ::testing::Test, SimPlatformParts {
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Animator animator{runtime};
    // Lists rather than last values, so that a callback that runs twice shows up.
    std::vector<DisplayMode> chosen;
    std::vector<int> ended;
    std::unique_ptr<WelcomeView> view;
    std::unique_ptr<ui::DeclarativeHost> host;

    // Builds the view first, because the host's closure reads `view` at each rebuild. A null
    // `workspace` means the simulated desktop itself. Tests that open more than once reset the
    // host and then the view in between, so that no host is left with a closure over a replaced
    // view.
    void open(Screen screen, double contentHeight = 540, platform::Workspace* workspace = nullptr) {
        view = std::make_unique<WelcomeView>(
            WelcomeView::Services{runtime, desktop, workspace ? *workspace : desktop, animator,
                                  *text},
            screen, contentHeight, [this](DisplayMode mode) { chosen.push_back(mode); },
            [this](int response) { ended.push_back(response); });
        host = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, &animator},
            [this](ui::BuildContext& context) { return view->body(context); });
        // The size is set before the first build, so the page is laid out at the window's size.
        host->setSize(WelcomeView::width, contentHeight);
        host->rebuild();
    }
    // The host goes before the view that its closure calls into, and both go before the animator,
    // text system and desktop they were given.
    ~Welcome() override {
        host.reset();
        view.reset();
    }
    // Returns what the host said about the press. The rebuild afterwards lets the next `find` see
    // the page as the press left it.
    bool press(const std::string& identifier) {
        const bool pressed = host->press(identifier);
        host->rebuild();
        return pressed;
    }
    std::string textOf(const std::string& identifier) {
        auto found = host->find(identifier);
        return found ? found->text : "<none>";
    }
};

// Trust isn't touched here, and the simulated desktop grants it from the start, so Continue skips
// the permissions page. The single entries in `chosen` and `ended` show that Start reports once,
// with response 1.
TEST_F(Welcome, TrustedContinueGoesToTheLayoutPageAndStartChoosesOnce) {
    open(Screen::welcome);
    EXPECT_EQ(textOf("onboarding.caption"), WelcomeView::caption(WelcomeView::Demo::focus));
    EXPECT_TRUE(host->find("onboarding.preview"));
    ASSERT_TRUE(press("onboarding.continue"));
    ASSERT_TRUE(host->find("onboarding.layout.tiled"));
    auto start = host->find("onboarding.start");
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->disabled);
    EXPECT_EQ(start->text, "Start managing windows");

    // A click on the card's empty background selects it; the selected card again changes
    // nothing.
    ASSERT_TRUE(press("onboarding.layout.floating"));
    EXPECT_EQ(view->mode.get(), DisplayMode::floating);
    // The second press is still accepted, so its return value can't show that nothing changed; the
    // count of changes can.
    const auto changes = view->changeCount();
    ASSERT_TRUE(press("onboarding.layout.floating"));
    EXPECT_EQ(view->changeCount(), changes);
    EXPECT_EQ(textOf("onboarding.layout.floating"), "Floating");

    // Back and forth keeps the choice.
    ASSERT_TRUE(press("onboarding.back"));
    EXPECT_TRUE(host->find("onboarding.continue"));
    ASSERT_TRUE(press("onboarding.continue"));
    ASSERT_TRUE(press("onboarding.start"));
    EXPECT_EQ(chosen, std::vector<DisplayMode>{DisplayMode::floating});
    EXPECT_EQ(ended, std::vector<int>{1});
}

TEST_F(Welcome, WithoutTrustThePermissionsPageChecksAtTheMomentsOfTheTable) {
    // Set before the view opens, so that Continue leads to the permissions page with Start
    // disabled and no hint yet.
    desktop.setTrusted(false);
    open(Screen::welcome);
    ASSERT_TRUE(press("onboarding.continue"));
    EXPECT_EQ(textOf("onboarding.accessibility"), "Accessibility required");
    EXPECT_TRUE(host->find("onboarding.start")->disabled);
    EXPECT_FALSE(host->find("onboarding.hint"));

    // System Settings opens; the user comes back without granting access.
    ASSERT_TRUE(press("onboarding.openSettings"));
    // The request reaches the desktop through queued work, so time has to pass before it can be
    // seen.
    runtime.advance(0.1);
    ASSERT_FALSE(desktop.openRequests().empty());
    EXPECT_EQ(desktop.openRequests().back().items,
              std::vector<std::string>{WelcomeView::settingsURL});
    // Going inactive and active again stands for the user's trip to System Settings. The return
    // makes the view check trust again, and as it's still missing the hint appears.
    view->setActive(false);
    view->setActive(true);
    host->rebuild();
    EXPECT_EQ(textOf("onboarding.hint"), WelcomeView::notActiveYet);

    // Granted in System Settings: the next activation goes to the layout page.
    desktop.setTrusted(true);
    // The same round trip, now with trust granted, leaves the permissions page without a press.
    view->setActive(false);
    view->setActive(true);
    host->rebuild();
    EXPECT_TRUE(host->find("onboarding.layout.tiled"));
    EXPECT_FALSE(host->find("onboarding.start")->disabled);

    // Withdrawn before Start: nothing ends, the page falls back with the hint.
    desktop.setTrusted(false);
    // No activation came between, so the page still shows Start enabled from when trust was there.
    // The press itself has to check again, which is why neither callback runs.
    ASSERT_TRUE(press("onboarding.start"));

    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(textOf("onboarding.hint"), WelcomeView::notActiveYet);
    EXPECT_TRUE(host->find("onboarding.start")->disabled);
}

TEST_F(Welcome, OpeningSettingsLowersTheWindowAndAFailureRestoresItWithTheHint) {
    struct Case {
        bool opens;
        std::int32_t levelAfter;
        std::optional<std::string> hint;
    };
    // If System Settings opens, the window stays at level 0 without a hint; if opening fails, it
    // returns to the modal level and the hint is shown.
    const Case cases[] = {{true, 0, std::nullopt},
                          {false, FirstLaunch::modalLevel, WelcomeView::openFailedHint}};
    for (const Case& c : cases) {
        desktop.setTrusted(false);
        // Declared outside the view and used by reference, so the view has to be reset before this
        // iteration ends.
        NoSettingsWorkspace failing(desktop);
        open(Screen::welcome, 540, c.opens ? nullptr : &failing);
        // The qualified name is needed because the fixture's own `host`, the declarative one,
        // hides the platform's window host.
        auto window = SimPlatformParts::host.makeManagedWindow({0, 0, WelcomeView::width, 540},
                                                               FirstLaunch::modalLevel, {});
        view->setWindow(window);
        ASSERT_TRUE(press("onboarding.continue"));
        ASSERT_TRUE(press("onboarding.openSettings"));
        // Holds in the failing case too, although that workspace completes at once: the level is
        // restored only as time advances.
        EXPECT_EQ(window->level(), 0) << "lowered while System Settings comes in front";
        runtime.advance(0.1);
        host->rebuild();
        EXPECT_EQ(window->level(), c.levelAfter);
        EXPECT_EQ(textOf("onboarding.hint"), c.hint.value_or("<none>"));
        // Shows which workspace was asked: the failing one gets one request in its own case and
        // none in the other.
        EXPECT_EQ(failing.opened.size(), c.opens ? 0u : 1u);
        // Host, then view, then window, so the next iteration starts afresh and nothing refers to
        // `failing` any longer.
        host.reset();
        view.reset();
        window->close();
    }
}

TEST_F(Welcome, WithReduceMotionPagesChangeWithoutAnimation) {
    for (const bool reduce : {false, true}) {
        // Set before the view opens, so that the page change already follows it.
        theme.setReduceMotion(reduce);
        open(Screen::welcome);
        ASSERT_TRUE(press("onboarding.continue"));
        // Taken with no time passed since the press, so a running transition would still be at its
        // beginning.
        const ui::Bitmap atOnce = host->render(1);
        runtime.advance(1);
        host->rebuild();
        const ui::Bitmap settled = host->render(1);
        const bool same =
            atOnce.height() == settled.height() &&
            std::memcmp(atOnce.data(), settled.data(),
                        static_cast<std::size_t>(atOnce.stride() * atOnce.height())) == 0;
        // Works both ways: without reduced motion the pictures must differ, with it they must be
        // equal byte for byte.
        EXPECT_EQ(same, reduce) << "reduce motion " << reduce;
        host.reset();
        view.reset();
    }
}

// This screen has no way back and no layout page. Once access is verified, Start ends with
// response 1 and reports no layout, since none was chosen here.
TEST_F(Welcome, TheRestoreAccessScreenStaysOnItsPage) {
    desktop.setTrusted(false);
    open(Screen::restoreAccess);
    EXPECT_FALSE(host->find("onboarding.back"));
    EXPECT_EQ(textOf("onboarding.start"), "Resume managing windows");
    desktop.setTrusted(true);
    // The check button looks at trust again without the window having to become active.
    ASSERT_TRUE(press("onboarding.check"));
    EXPECT_EQ(textOf("onboarding.accessibility"), "Accessibility verified");
    EXPECT_FALSE(host->find("onboarding.layout.tiled"));
    ASSERT_TRUE(press("onboarding.start"));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(ended, std::vector<int>{1});
}

TEST_F(Welcome, AnotherApplicationInFrontPausesThePreviewAndQuitEndsWithZero) {
    open(Screen::welcome);
    const platform::Pid other = desktop.launchApp({"com.example.other", "Other"});
    desktop.activate(other);
    // The view learns of the other application through the desktop's notification, which is
    // delivered as time advances.
    runtime.advance(0.1);
    EXPECT_FALSE(view->active.get());
    view->setActive(true);
    EXPECT_TRUE(view->active.get());
    ASSERT_TRUE(press("onboarding.quit"));
    // Quit gives 0 where Start gives 1.
    EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(Welcome, ThePreviewPickerShowsEachDemo) {
    open(Screen::welcome);
    // The picker is set by the label it shows, and labels differ from the enumerators: "Displays"
    // selects `screens` and "Workspaces" selects `spaces`.
    ASSERT_TRUE(host->set("onboarding.preview", std::string("Displays")));
    host->rebuild();
    EXPECT_EQ(textOf("onboarding.caption"), WelcomeView::caption(WelcomeView::Demo::screens));
    ASSERT_TRUE(press("onboarding.preview.Workspaces"));
    EXPECT_EQ(view->demo.get(), WelcomeView::Demo::spaces);
    auto preview = host->find("onboarding.demo");
    ASSERT_TRUE(preview);
    // The scrolling area is the 540 of content less the bottom bar; the demo's frame is 20 higher
    // than the preview height for that area.
    EXPECT_EQ(preview->frame.height,
              WelcomeView::previewHeight(540 - WelcomeView::bottomBarHeight) + 20);
}

/// The entry's window, run modally in the nested run of the main queue.
struct Entry : ::testing::Test, SimPlatformParts {
    // Added while the fixture is constructed, which works because the base holding `desktop` is
    // already complete. The window's height is taken from this display.
    platform::DisplayID main =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1440, 900}, "Main", "MAIN"});
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Animator animator{runtime};
    TemporaryDirectory folder;

    FirstLaunch::Services services() {
        // The simulated desktop fills four of the service roles, so a change made to it is seen
        // through all of them.
        return {runtime, host, desktop, desktop, desktop, desktop, ui, theme, *text, animator};
    }
    /// Runs `act` on the welcome window once it is on screen.
    void whenShown(std::function<void(platform::SimWindow&)> act) {
        // Must be called before `allowStartup`, whose nested run of the main queue reaches this
        // 500 ms later. The closure copies `act` because this method has returned by then.
        runtime.mainQueue().asyncAfter(std::chrono::milliseconds(500), [this, act] {
            for (auto number : host.ownWindows())
                if (auto* window = host.window(number); window && window->isManaged()) act(*window);
        });
    }
};

TEST_F(Entry, AFreshFolderShowsTheWelcomeWindowAndItsCloseButtonQuits) {
    // Copied out while the window exists, because it's gone when the checks run. They stay empty
    // if no window was shown, which the assertion below catches.
    std::optional<platform::ManagedWindowStyle> style;
    std::optional<platform::ScreenRect> frame;
    whenShown([&](platform::SimWindow& window) {
        style = window.managedStyle();
        frame = window.frame();
        window.requestClose();
    });
    int chosen = 0;
    const auto data = folder.path() / "data";
    // Closing the window counts as quitting: the result is false, no layout is chosen and no
    // marker is written, so the next start counts as a first run again.
    EXPECT_FALSE(FirstLaunch::allowStartup(
        data, data / "checkpoint.json", [&](DisplayMode) { ++chosen; }, services()));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->title, "Welcome to Tindra");
    EXPECT_TRUE(style->titled);
    EXPECT_FALSE(style->resizable);
    EXPECT_EQ(frame->width, 620);
    EXPECT_EQ(frame->height,
              WelcomeView::contentHeight(desktop.screens().front().visibleFrame.height));
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(std::filesystem::exists(data / LaunchGate::markerName));
    EXPECT_TRUE(host.ownWindows().empty()) << "the window is gone after the session";
}

TEST_F(Entry, AFirstRunWhoseFolderCannotBeMadeShowsTheAlertAndQuits) {
    // A file where the data folder's parent should be: no one, not even root, can make it.
    const auto parent = folder.path() / "locked";
    std::ofstream(parent) << "a file";
    // Return is "Continue to setup"; then a click on "Start managing windows", the bottom
    // bar's last button, in the window's own points (y up from its bottom edge).
    whenShown([&](platform::SimWindow& window) {
        auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(window.content());
        ASSERT_TRUE(content);
        using Type = platform::InputEvent::Type;
        // A press and a release, as a real key would give, handed straight to the window's
        // content.
        for (Type type : {Type::keyDown, Type::keyUp}) {
            platform::InputEvent key;
            key.type = type;
            key.keyCode = ui::KeyCode::returnKey;
            key.characters = "\r";
            content->handle(key);
        }
        // Waits 300 ms so that the page Return leads to is in place before the click. The closure
        // holds the content by shared pointer, which keeps it alive until then.
        runtime.mainQueue().asyncAfter(std::chrono::milliseconds(300), [content] {
            for (Type type : {Type::leftMouseDown, Type::leftMouseUp}) {
                platform::InputEvent click;
                click.type = type;
                // 40 points in from the right edge and 30 up from the bottom.
                click.location = {WelcomeView::width - 40, 30};
                click.clickCount = 1;
                content->handle(click);
            }
        });
    });
    std::vector<DisplayMode> chosen;
    const auto data = parent / "data";
    const bool allowed = FirstLaunch::allowStartup(
        data, data / "checkpoint.json", [&](DisplayMode mode) { chosen.push_back(mode); },
        services());
    EXPECT_FALSE(allowed);
    // No card was pressed, so Start reports the preselected tiled layout, although startup is then
    // refused.
    EXPECT_EQ(chosen, std::vector<DisplayMode>{DisplayMode::tiled});
    const auto alerts = ui.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().messageText, "Tindra couldn\u2019t save your setup");
    // Only the end of the text is compared, as it has to name the folder that failed.
    EXPECT_NE(alerts.front().informativeText.find(" Check access to " + data.string() +
                                                  " and reopen Tindra."),
              std::string::npos)
        << alerts.front().informativeText;
    EXPECT_EQ(alerts.front().buttons, std::vector<std::string>{"Quit Tindra"});
    EXPECT_FALSE(std::filesystem::exists(data));
}

// The marker file from an earlier start, together with the desktop's trust, lets startup go on at
// once. No action is queued, as there should be no window to act on.
TEST_F(Entry, APreviousSessionWithTrustShowsNothing) {
    const auto data = folder.path() / "data";
    std::filesystem::create_directories(data);
    std::ofstream(data / LaunchGate::markerName) << "started";
    int chosen = 0;
    EXPECT_TRUE(FirstLaunch::allowStartup(
        data, data / "checkpoint.json", [&](DisplayMode) { ++chosen; }, services()));
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(host.ownWindows().empty());
}

TEST(FirstLaunch, LegacyPreferencesCountOnlyForTheDefaultFolder) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    const auto home = OrvanePaths::defaultDataDir();
    EXPECT_FALSE(FirstLaunch::hasLegacyPreferences(home, desktop));
    desktop.set(platform::Preferences::ownDomain, "OrvaneGestureOwnership.v1",
                platform::PlistValue(std::string("{}")));
    // The folder is compared after its path is resolved: "x/.." leads back to the default folder
    // and still counts.
    EXPECT_TRUE(FirstLaunch::hasLegacyPreferences(home / "x" / "..", desktop));
    // The key is still set here, so the folder alone makes the answer false.
    EXPECT_FALSE(FirstLaunch::hasLegacyPreferences("/tmp/elsewhere", desktop));
    // Removes the first key, so that the microphone key is shown to be enough alone.
    desktop.set(platform::Preferences::ownDomain, "OrvaneGestureOwnership.v1", std::nullopt);
    desktop.set(platform::Preferences::ownDomain, "voiceMicrophone",
                platform::PlistValue(std::string("mic")));
    EXPECT_TRUE(FirstLaunch::hasLegacyPreferences(home, desktop));
}

// A shows floating, B shows tiled and C has no layout. Choosing floating therefore leaves A alone
// and sets B and C; choosing tiled leaves B alone and sets A and C. The results follow the order
// of the state's displays.
TEST(FirstLaunch, TheFirstLayoutGoesToDisplaysWithoutItOrWithTheOther) {
    OrvaneState state = CheckpointRecovery::defaultState();
    state.displays = {DisplayInfo{}, DisplayInfo{}, DisplayInfo{}};
    state.displays[0].uuid = "A";
    state.displays[1].uuid = "B";
    state.displays[2].uuid = "C";
    DisplayLayout floating;
    floating.mode = DisplayMode::floating;
    DisplayLayout tiled;
    tiled.mode = DisplayMode::tiled;
    state.setShownLayout(floating, "A");
    state.setShownLayout(tiled, "B");
    EXPECT_EQ(FirstLaunch::displaysToSet(state, DisplayMode::floating),
              (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(FirstLaunch::displaysToSet(state, DisplayMode::tiled),
              (std::vector<std::string>{"A", "C"}));
}

}  // namespace
}  // namespace orvane::testing
