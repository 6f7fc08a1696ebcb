// The settings window and the controller's side of it in the program as its entry assembles
// it, over the simulated desktop on virtual time: opened as the socket, the status menu and
// the palette open it, driven by keys and clicks, read from its model and its nodes.

#include <gmock/gmock.h>

#include "Daemon/ParakeetDescription.h"
#include "Daemon/SettingsBridge/SettingsBridge.h"
#include "Diagnostics/InputTrace.h"
#include "KeyPanel.h"
#include "Protocol/OrvanePaths.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsPanel.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsSnapshot.h"
#include "Settings/SettingsView.h"
#include "Shortcuts/HotkeyManager.h"
#include "Sim/EventInjector.h"
#include "Sim/FakeProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimAudioDevices.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindow.h"
#include "Sim/SimWindowHost.h"
#include "StatusMenu/MenuServices.h"
#include "TestSupport/SimProgram.h"
#include "ViewWindowContent.h"

namespace orvane::testing {
namespace {

using platform::ModifierFlag::capsLock;
using platform::ModifierFlag::command;
using platform::ModifierFlag::control;
using platform::ModifierFlag::option;
using platform::ModifierFlag::shift;
using ::testing::ElementsAre;

// Command has to stand alone. Shift, option and even caps lock each make it a different chord,
// while a bit outside the platform's modifier flags is ignored before the comparison.
TEST(KeyPanel, OnlyExactlyCommandWCloses) {
    struct Case {
        std::uint32_t modifiers;
        const char* characters;
        bool closes;
    };
    const Case cases[] = {
        {command, "w", true},
        {command | 0x0008u, "w", true},  // a device bit (which Super key) does not count
        {command | shift, "w", false},
        {command | option, "w", false},
        {control, "w", false},
        {command | capsLock, "w", false},
        {command, "q", false},
        {0, "w", false},
    };
    // On a mismatch the modifiers are printed in hex, which tells apart rows that share the
    // character "w".
    for (const auto& c : cases)
        EXPECT_EQ(ui::KeyPanel::isCloseKey(c.modifiers, c.characters), c.closes)
            << std::hex << c.modifiers << " " << c.characters;
}

// The fraction is held to 0 to 1 before it becomes a whole percentage. Converting NaN or 1e300
// straight to an integer would be undefined behaviour in C++.
TEST(ParakeetDescription, ReadsEveryStatusAndHoldsTheFraction) {
    using Status = ParakeetEngine::Status;
    // The second argument answers whether a model is on disk. notInstalled is the status tried
    // with both answers, and its text depends on which one it gets.
    auto onDisk = [] { return true; };
    auto absent = [] { return false; };
    // 0.456 gives 45.6, shown as 45: the percentage is cut, not rounded, so 100 % cannot appear
    // before the fraction reaches 1.
    EXPECT_EQ(parakeetDescription(Status::downloading(0.456), absent), "Downloading, 45 %.");
    EXPECT_EQ(parakeetDescription(Status::downloading(1.0), absent), "Downloading, 100 %.");
    EXPECT_EQ(parakeetDescription(Status::downloading(std::nan("")), absent), "Downloading, 0 %.");
    EXPECT_EQ(parakeetDescription(Status::downloading(-1), absent), "Downloading, 0 %.");
    EXPECT_EQ(parakeetDescription(Status::downloading(1e300), absent), "Downloading, 100 %.");
    // The failure's own text, "disk full", does not reach the description; the reader gets the
    // same advice to choose the model again.
    EXPECT_EQ(parakeetDescription(Status::failed("disk full"), absent),
              "Failed to load; choose it again to retry.");
    EXPECT_EQ(parakeetDescription(Status::notInstalled(), onDisk),
              "On this computer, loads when first used.");
    EXPECT_EQ(parakeetDescription(Status::notInstalled(), absent),
              "Not on this computer: no Parakeet model is installed.");
    EXPECT_EQ(parakeetDescription(Status::loading(), absent), "Loading.");
    EXPECT_EQ(parakeetDescription(Status::ready(), absent), "Ready, on this computer.");
    // A build without a version string reads "dev" instead of leaving a bare "Version".
    EXPECT_EQ(SettingsView::footer(""), "Version dev");
    EXPECT_EQ(SettingsView::footer("0.1.0"), "Version 0.1.0");
}

/// Two displays side by side, and the program with its interface.
struct SettingsWindow : ::testing::Test, SimProgram {
    // The displays are added in declaration order, which the tests rely on: index 0 in screens()
    // is the left one, index 1 the right one. The SimProgram base is built before these members,
    // so its desktop already exists here.
    platform::DisplayID left =
        desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1600, 900}, "Left", "LEFT"});
    platform::DisplayID right =
        desktop.addDisplay(platform::SimDisplaySpec{{1600, 0, 1920, 1080}, "Right", "RIGHT"});
    // Starts without devices; a test fills the list when it needs some.
    platform::SimAudioDevices microphones{runtime};

    // Stops the program while microphones still exists. Members are destroyed after this body and
    // before the SimProgram base, so leaving the stop to the base would let the program run on
    // with a dangling audio device pointer.
    ~SettingsWindow() override { stop(); }

    // Hides the base's start() to put the simulated microphones in place before the program is
    // assembled.
    OrvaneDaemonController& start() {
        platform.audioDevices = &microphones;
        return SimProgram::start();
    }
    // Takes the same entry as a request from the socket, then drains the runtime so that work the
    // command queued has run before the test looks. The program must have been started, since
    // controller is used unchecked.
    void request(OrvaneCommand command) {
        controller->handle(IPCRequest{"r", std::move(command)});
        runtime.drain();
    }
    // Dereferences the panel without a check, so this and the helpers built on it need the window
    // to have been prepared or opened first.
    SettingsPanel& panel() { return *controller->settings().panel(); }
    SettingsModel& model() { return panel().model(); }
    // Looked up by number on each call instead of being stored, so the tests follow whichever
    // window the panel holds at that moment.
    platform::SimWindow& window() { return *host.window(panel().panel()->window().number()); }
    ui::DeclarativeHost& view() { return *panel().host(); }
    // Hands a key press straight to the window's content, past the window host, and returns
    // whether the content handled it. A false result means the key was left for others.
    bool key(std::uint16_t keyCode, std::string characters, std::uint32_t modifiers = 0) {
        platform::InputEvent event;
        event.type = platform::InputEvent::Type::keyDown;
        event.keyCode = keyCode;
        event.characters = std::move(characters);
        event.modifiers = modifiers;
        return window().content()->handle(event);
    }
    platform::ScreenRect visibleFrame(std::size_t index) {
        return desktop.screens().at(index).visibleFrame;
    }
};

// Follows one window through its first opening, a second showing from the other display and a
// showing with a section given, so each part depends on the state the one before it left.
TEST_F(SettingsWindow, TheSocketsRequestOpensAManagedWindowCentredUnderThePointer) {
    start();
    // The right display covers x from 1600 to 3520, so the pointer at 2000 selects screen index 1.
    desktop.setMouseLocation({2000, 500});
    request(commands::ShowSettings{});
    ASSERT_NE(controller->settings().panel(), nullptr);
    platform::SimWindow& w = window();
    ASSERT_TRUE(w.isManaged());
    EXPECT_EQ(w.managedStyle()->title, "Tindra Settings");
    EXPECT_FALSE(w.managedStyle()->titled);
    EXPECT_EQ(w.level(), 27);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isKey());
    EXPECT_TRUE(model().isOnScreen.get());
    const auto screen = visibleFrame(1);
    const auto frame = w.frame();
    EXPECT_EQ(frame.width, 960);
    EXPECT_EQ(frame.height, 720);
    // 480 and 360 are half of the 960 by 720 window. Where the visible frame spans the display's
    // full width, x is 1600 + 960 - 480 = 2080. Rounding keeps the window on whole points.
    EXPECT_EQ(frame.x, std::round(screen.x + screen.width / 2 - 480));
    EXPECT_EQ(frame.y, std::round(screen.y + screen.height / 2 - 360));
    // The rise and fade.
    EXPECT_LT(w.alpha(), 1);
    // 0.3 seconds of virtual time is enough for the fade-in to end; other tests wait at least as
    // long before they count on a settled window.
    runtime.advance(0.3);
    EXPECT_EQ(w.alpha(), 1);

    // The sidebar, the header and the footer.
    for (SettingsSection section : allSettingsSections) {
        // Row identifiers are built from the section's raw value, so renaming a raw value also
        // renames the node that tests look up.
        auto row = view().find("settings.section." + std::string(rawValue(section)));
        ASSERT_TRUE(row) << rawValue(section);
        EXPECT_EQ(row->text, SettingsView::title(section));
    }
    EXPECT_EQ(view().find("settings.header.title")->text, "General");
    EXPECT_EQ(view().find("settings.version")->text,
              SettingsView::footer(OrvanePaths::appVersion()));
    EXPECT_TRUE(view().find("settings.close"));

    // Shown again, from the other display: the same page, moved, no second fade.
    model().selection.set(SettingsSection::voice);
    desktop.setMouseLocation({100, 100});
    // An empty section means "no page asked for", so the selection made above must survive. No
    // time is advanced afterwards, so the alpha of 1 below shows that no new fade was begun.
    controller->settings().show(std::nullopt);
    EXPECT_EQ(model().selection.get(), SettingsSection::voice);
    EXPECT_EQ(w.alpha(), 1);
    const auto leftScreen = visibleFrame(0);
    EXPECT_EQ(w.frame().x, std::round(leftScreen.x + leftScreen.width / 2 - 480));
    // And on a page given from outside.
    controller->settings().show(SettingsSection::displays);
    // The header is read from the built view, not the model, so the rebuild caused by the new
    // selection has to run first.
    runtime.drain();
    EXPECT_EQ(view().find("settings.header.title")->text, "Displays");
}

TEST_F(SettingsWindow, IsPreparedOffScreenAfterTheStartUpAndTheFirstOpeningShowsIt) {
    start();  // 3.5 s: past the preparation
    ASSERT_NE(controller->settings().panel(), nullptr);
    // Kept to prove below that the request shows this very panel and does not build a second one.
    SettingsPanel* prepared = controller->settings().panel();
    ASSERT_NE(prepared->panel(), nullptr);
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(model().isOnScreen.get());
    EXPECT_FALSE(prepared->isRefreshing());
    // Nothing drawn: no window-sized picture held until it shows.
    auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(window().content());
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->takePicture().empty());
    // An unchanged window number after the request shows that the window itself was reused, not
    // just the panel around it.
    const auto number = prepared->panel()->window().number();
    request(commands::ShowSettings{});
    EXPECT_EQ(controller->settings().panel(), prepared);
    EXPECT_EQ(panel().panel()->window().number(), number);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(model().isOnScreen.get());
    EXPECT_TRUE(panel().isRefreshing());
    EXPECT_EQ(view().find("settings.header.title")->text, "General");
}

TEST_F(SettingsWindow, EscapeSuperWTheWindowManagerAndTheCloseButtonCloseIt) {
    start();
    // Opens without a section and waits out the fade-in, so each way of closing starts from a
    // fully shown window.
    auto opened = [&] {
        controller->settings().show(std::nullopt);
        runtime.advance(0.3);
        return window().isVisible();
    };
    // Waits out the fade-out, then checks three things that must end together: the window, the
    // model's on-screen flag and the periodic refresh. A refresh left running would keep working
    // for a window nobody sees.
    auto closed = [&] {
        runtime.advance(0.2);
        return !window().isVisible() && !model().isOnScreen.get() && !panel().isRefreshing();
    };
    ASSERT_TRUE(opened());
    EXPECT_TRUE(key(ui::KeyCode::escape, "\x1b"));
    EXPECT_TRUE(closed());
    EXPECT_EQ(window().alpha(), 1);  // back to 1 once ordered out

    ASSERT_TRUE(opened());
    // These near misses must come back unhandled, not be swallowed by the window.
    for (std::uint32_t other : {command | shift, control, command | capsLock, command | option})
        EXPECT_FALSE(key(13, "w", other)) << other;
    // Gives a close started by mistake time to finish its fade; without the wait the window would
    // still count as visible and the check would prove nothing.
    runtime.advance(0.3);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(key(13, "w", command));
    EXPECT_TRUE(closed());

    ASSERT_TRUE(opened());
    // Closing from outside, as a window manager does, has to end in the same state as the keys and
    // the button.
    window().requestClose();
    EXPECT_TRUE(closed());

    ASSERT_TRUE(opened());
    EXPECT_TRUE(view().press("settings.close"));
    EXPECT_TRUE(closed());

    // Closing a hidden window only stops the refresh.
    panel().close();
    EXPECT_FALSE(window().isVisible());
    // Shown again during the fade-out, it stays.
    ASSERT_TRUE(opened());
    panel().close();
    // 0.05 seconds falls inside the fade-out, which has not yet ordered the window out.
    runtime.advance(0.05);
    controller->settings().show(std::nullopt);
    // Waits well past the end of the interrupted fade-out. If its completion were still pending,
    // it would hide the window within this time.
    runtime.advance(0.5);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().alpha(), 1);
    EXPECT_TRUE(model().isOnScreen.get());
}

TEST_F(SettingsWindow, TheSnapshotIsRefreshedEverySecondOnlyWhileShown) {
    start();
    controller->settings().show(std::nullopt);
    runtime.advance(0.5);
    // The baseline for three further seconds of refreshes. An equal count afterwards means that a
    // snapshot equal to the last one does not cause a rebuild.
    const int builds = view().buildCount();
    runtime.advance(3);
    EXPECT_EQ(view().buildCount(), builds);  // nothing changed: nothing published

    // Added as charlie, Alpha, beta, so the sorted order expected below cannot come from the order
    // of insertion.
    request(commands::SetAppFloating{"com.example.charlie", "charlie", true});
    request(commands::SetAppFloating{"com.example.alpha", "Alpha", true});
    request(commands::SetAppFloating{"com.example.beta", "beta", true});
    // Just over one second, so that at least one periodic refresh falls inside.
    runtime.advance(1.1);
    std::vector<std::string> names;
    for (const auto& row : model().snapshot->floatingApps) names.push_back(row.name);
    EXPECT_THAT(names, ElementsAre("Alpha", "beta", "charlie"));

    panel().close();
    runtime.advance(0.3);
    // The controller accepts the rule while the window is closed, but the model keeps its old
    // three rows, even after three seconds.
    request(commands::SetAppFloating{"com.example.delta", "delta", true});
    runtime.advance(3);
    EXPECT_EQ(model().snapshot->floatingApps.size(), 3u);
    // Showing takes a new snapshot at once: the fourth row is there with no time advanced, so a
    // reopened window does not start with old data.
    controller->settings().show(std::nullopt);
    EXPECT_EQ(model().snapshot->floatingApps.size(), 4u);
}

TEST_F(SettingsWindow, DraggingTheBackgroundMovesTheWindowAndARowStillSelects) {
    start();
    // Injects at the window host in screen coordinates, so these events go through the window's
    // own drag handling, unlike those sent to the content by key().
    platform::EventInjector input{host};
    controller->settings().show(std::nullopt);
    runtime.advance(0.5);
    const platform::ScreenRect before = window().frame();
    auto event = [&](platform::InputEvent::Type type, double x, double y) {
        platform::InputEvent e;
        e.type = type;
        e.location = {x, y};
        e.clickCount = 1;
        input.inject(e);
    };
    using T = platform::InputEvent::Type;
    // The sidebar's header (text, no control), 20 points below the window's top.
    const double x = before.x + 60, y = before.y + before.height - 20;
    // Screen y grows upwards, so 20 points below the top edge is the origin plus the height minus
    // 20.
    event(T::leftMouseDown, x, y);
    event(T::leftMouseDragged, x + 30, y - 10);
    event(T::leftMouseDragged, x + 120, y - 40);
    event(T::leftMouseUp, x + 120, y - 40);
    // The window follows the distance from the press, not the sum of the drag events. The offsets
    // (30, -10) and (120, -40) end at (120, -40); adding them up would give (150, -50).
    EXPECT_EQ(window().frame(), (platform::ScreenRect{before.x + 120, before.y - 40, 960, 720}));
    runtime.advance(0.1);
    // The drag began on plain text, so it must not have selected anything on release.
    EXPECT_EQ(model().selection.get(), SettingsSection::general);

    // A press on a row is the row's: it selects, the window stays.
    const platform::ScreenRect moved = window().frame();
    const auto row = view().find("settings.section.voice");
    ASSERT_TRUE(row);
    // Node frames are measured from the view's top with y downwards, the screen from the bottom
    // with y upwards. The row's centre is therefore subtracted from the window's top edge.
    const double rx = moved.x + row->frame.x + row->frame.width / 2,
                 ry = moved.y + moved.height - (row->frame.y + row->frame.height / 2);
    event(T::leftMouseDown, rx, ry);
    // 50 points sideways would move the window if the press counted as background. The release
    // goes back to the row's centre, so the click still ends on the row.
    event(T::leftMouseDragged, rx + 50, ry);
    event(T::leftMouseUp, rx, ry);
    EXPECT_EQ(window().frame(), moved);
    EXPECT_EQ(model().selection.get(), SettingsSection::voice);
    // Shown again, it is centred under the pointer again.
    controller->settings().show(std::nullopt);
    // The dragged position is not remembered: the frame equals the one from the first opening.
    EXPECT_EQ(window().frame(), before);
}

TEST_F(SettingsWindow, ReopeningRisesFromThePictureKeptWhileHidden) {
    start();
    controller->settings().show(std::nullopt);
    runtime.advance(0.5);
    // The settled picture, kept as the reference for the end of the second opening.
    const platform::PixelBuffer shown = window().presented();
    panel().close();
    runtime.advance(0.3);
    ASSERT_FALSE(window().isVisible());
    auto content = std::dynamic_pointer_cast<ui::ViewWindowContent>(window().content());
    ASSERT_TRUE(content);
    controller->settings().show(std::nullopt);
    // Its first picture (which a window that cannot fade shows at once) is already risen
    // from the start.
    EXPECT_EQ(content->presentationScale(), SettingsPanel::riseFrom);
    // One frame at 60 per second: enough for the animation to have begun, far too short for it to
    // end.
    runtime.advance(1.0 / 60);
    // The rise is under way on the picture kept while hidden.
    EXPECT_LT(content->presentationScale(), 1);
    EXPECT_GE(content->presentationScale(), SettingsPanel::riseFrom);
    runtime.advance(0.5);
    EXPECT_EQ(content->presentationScale(), 1);
    // Compared byte for byte, so a picture left scaled or drawn at another size after the rise
    // would show up.
    EXPECT_EQ(window().presented().bytes, shown.bytes);
    // While it rose, the picture was scaled, not drawn small.
    EXPECT_EQ(view().view()->layer().transform, ui::LayerTransform{});
}

TEST_F(SettingsWindow, TheSidebarSelectsAWholeRowAndTheSelectionSurvivesAClose) {
    start();
    controller->settings().show(std::nullopt);
    runtime.advance(0.5);
    auto row = view().find("settings.section.voice");
    ASSERT_TRUE(row);
    // Right of the title, in the row's empty part.
    EXPECT_TRUE(
        view().click({row->frame.x + row->frame.width - 6, row->frame.y + row->frame.height / 2}));
    EXPECT_EQ(model().selection.get(), SettingsSection::voice);
    // The model changes at once, while the header belongs to the view and needs the runtime to run
    // before it shows the new page.
    runtime.advance(0.5);
    EXPECT_EQ(view().find("settings.header.title")->text, "Voice");
    panel().close();
    runtime.advance(0.3);
    controller->settings().show(std::nullopt);
    // The selection lives in the model, which outlives the hidden window, so closing does not
    // reset it to General.
    EXPECT_EQ(model().selection.get(), SettingsSection::voice);
}

TEST_F(SettingsWindow, HoverLightsOnlyTheRowUnderThePointerAndSelectionWinsOverIt) {
    start();
    controller->settings().show(std::nullopt);
    runtime.advance(0.5);
    auto row = [&](const char* raw) { return view().find(std::string("settings.section.") + raw); };
    // A pixel of the row's empty part, right of its title.
    auto fill = [&](const char* raw) {
        // Six points in from the right edge at half height, clear of the title's glyphs, so the
        // pixel shows the row's fill. Rendering at scale 1 lets view points serve as pixel
        // coordinates.
        const auto frame = row(raw)->frame;
        return view().render(1).pixel(static_cast<int>(frame.x + frame.width - 6),
                                      static_cast<int>(frame.y + frame.height / 2));
    };
    // Both references are taken before any hover; the later checks compare against them and need
    // no knowledge of the theme's colours.
    const ui::Pixel plain = fill("voice"), selected = fill("general");
    EXPECT_NE(plain, selected);
    auto over = [&](const char* raw) {
        // The pointer is placed on the same point that fill() samples; the drain then lets the
        // hover change reach the view.
        const auto frame = row(raw)->frame;
        view().hover(ui::ViewPoint{frame.x + frame.width - 6, frame.y + frame.height / 2});
        runtime.drain();
    };
    over("general");
    EXPECT_EQ(fill("general"), selected);
    EXPECT_EQ(fill("voice"), plain);
    over("voice");
    // The hover fill must differ from both references, or a hovered row could be mistaken for a
    // selected one.
    const ui::Pixel hovered = fill("voice");
    EXPECT_NE(hovered, plain);
    EXPECT_NE(hovered, selected);
    EXPECT_EQ(fill("general"), selected);
    EXPECT_EQ(fill("displays"), plain);
    // No point means the pointer has left the view; the last hovered row must not stay lit.
    view().hover(std::nullopt);
    runtime.drain();
    EXPECT_EQ(fill("voice"), plain);
}

TEST_F(SettingsWindow, TheBridgeReadsDisplaysMicrophonesAndTrustAndSendsCommands) {
    start();
    controller->settings().show(std::nullopt);
    // Asks the bridge directly, so the result is a new reading and not the copy the model holds.
    SettingsSnapshot snapshot = controller->settings().settingsSnapshot();
    ASSERT_EQ(snapshot.displays.size(), 2u);
    EXPECT_EQ(snapshot.displays[1].name, "Right");
    EXPECT_TRUE(snapshot.accessibility);
    EXPECT_TRUE(snapshot.screenRecording);
    // No microphones: the two fixed rows.
    EXPECT_THAT(snapshot.microphones,
                ElementsAre(SettingsSnapshot::MicrophoneRow{"", "Automatic: Fastest"},
                            SettingsSnapshot::MicrophoneRow{"system-default", "System Default"}));
    EXPECT_EQ(snapshot.microphoneInUse, "System Default");

    // Two fixed rows and three devices would make five; four are expected because the device with
    // the "other" transport is left out. The wireless one stays and is marked as slower to start.
    microphones.devices = {{1, "mic", "Built-in Mic", MicrophoneTransport::builtIn},
                           {2, "pods", "Pods", MicrophoneTransport::wireless},
                           {3, "loop", "Loopback", MicrophoneTransport::other}};
    snapshot = controller->settings().settingsSnapshot();
    ASSERT_EQ(snapshot.microphones.size(), 4u);
    EXPECT_EQ(snapshot.microphones[2], (SettingsSnapshot::MicrophoneRow{"mic", "Built-in Mic"}));
    EXPECT_EQ(snapshot.microphones[3],
              (SettingsSnapshot::MicrophoneRow{"pods", "Pods (slower to start)"}));

    // A display's mode and freeze, through the model's setters.
    const std::string uuid = snapshot.displays[1].id;
    const bool tiled = snapshot.displays[1].tiled;
    // The setter sends a command to the controller. Draining is enough to bring the changed
    // display back into the model's snapshot, with no wait for the next periodic refresh.
    model().setDisplayTiled(uuid, !tiled);
    runtime.drain();
    EXPECT_EQ(model().snapshot->displays[1].tiled, !tiled);
    model().setDisplayPinned(uuid, true);
    runtime.drain();
    EXPECT_TRUE(model().snapshot->displays[1].pinned);
    // A floating rule without a window to move.
    model().setFloating("com.example.notes", "Notes", true);
    runtime.drain();
    ASSERT_EQ(controller->publishedState().floatingApps().size(), 1u);
    EXPECT_EQ(model().snapshot->floatingApps.at(0).name, "Notes");

    // The shortcut tap follows the trust at the next snapshot.
    if (HotkeyManager* hotkeys = controller->hotkeys()) {
        // Taking a snapshot has an effect here: it compares the tap with the current trust and
        // stops or starts it. Nothing is drained in between, so the change happens inside the
        // call.
        desktop.setTrusted(false);
        snapshot = controller->settings().settingsSnapshot();
        EXPECT_FALSE(snapshot.accessibility);
        EXPECT_FALSE(snapshot.shortcutsReady);
        EXPECT_FALSE(hotkeys->isRunning());
        desktop.setTrusted(true);
        EXPECT_TRUE(controller->settings().settingsSnapshot().shortcutsReady);
    }
}

TEST_F(SettingsWindow, OpeningHidesTheOverviewAndReusesTheModel) {
    start();
    // A plain flag takes the place of the overview, wired to the two services the controller asks
    // before it opens the settings.
    bool overviewShown = true;
    controller->menuServices().overviewIsVisible = [&] { return overviewShown; };
    controller->menuServices().hideOverview = [&] { overviewShown = false; };
    ASSERT_TRUE(controller->menuServices().showSettings);
    // The menu passes the section as its raw name, which has to be turned into a section on the
    // way.
    controller->menuServices().showSettings(std::string("assistants"));
    EXPECT_FALSE(overviewShown);
    SettingsModel* first = &model();
    EXPECT_EQ(first->selection.get(), SettingsSection::assistants);
    controller->menuServices().showSettings(std::nullopt);
    // The same address shows that the second opening kept the model, and with it the section
    // chosen by the first.
    EXPECT_EQ(&model(), first);
    EXPECT_EQ(first->selection.get(), SettingsSection::assistants);
}

TEST_F(SettingsWindow, TheDebugNoteOpensItsSectionOnlyWhileTracingInput) {
    start();
    desktop.postDistributed("com.kelvora.orvane.debug.settings-section", "gestures");
    runtime.drain();
    // Whether input is traced is a setting of the whole process that this test does not change, so
    // both outcomes are accepted and checked separately.
    if (!InputTrace::shared().isOn()) {
        // Prepared off screen after the start-up, but not shown.
        SettingsPanel* prepared = controller->settings().panel();
        // Either no panel exists yet or the prepared one is still hidden; the note must not have
        // brought it up.
        EXPECT_TRUE(!prepared || !prepared->model().isOnScreen.get());
        EXPECT_TRUE(!prepared || !window().isVisible());
        return;
    }
    ASSERT_NE(controller->settings().panel(), nullptr);
    EXPECT_EQ(model().selection.get(), SettingsSection::gestures);
    // An unknown name opens the window where it was.
    desktop.postDistributed("com.kelvora.orvane.debug.settings-section", "Gestures");
    runtime.drain();
    // Section names are matched with their case: "Gestures" is not "gestures", so it counts as
    // unknown and leaves the selection alone.
    EXPECT_EQ(model().selection.get(), SettingsSection::gestures);
}

}  // namespace
}  // namespace orvane::testing
