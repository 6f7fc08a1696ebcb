/*
 * Checks the simulated desktop that stands in for windows, applications, displays, spaces and
 * preferences, by driving it through its calls and comparing the answers. A shared scene supplies
 * one display and one application on a manually driven runtime, so time moves and queued work runs
 * just when a test asks for it. Tests typically change the simulation, then read the result back
 * through a different route, such as the window list, the accessibility attributes or the recorded
 * notices. Notices are queued, which is why a test that expects some must drain the runtime first.
 * Later tests inject failures and latency, and check what the simulation recorded about the calls
 * made to it.
 */
#include "Sim/SimDesktop.h"

#include <gtest/gtest.h>

#include "Sim/ManualRuntime.h"
#include "WindowList.h"

namespace orvane::platform {
namespace {

/// A desktop with one 1440 x 900 display and one regular application.
struct Scene {
    // The display is added before the application is launched, and the drain then runs whatever
    // these two calls queued, so a test that counts notices starts from an empty queue.
    Scene() {
        display = sim.addDisplay({});
        app = sim.launchApp({.bundleID = "com.example.editor",
                             .name = "Editor",
                             .bundlePath = "/Applications/Editor.app"});
        runtime.drain();
    }

    // A pid of 0 counts as "not given" and is replaced by the scene's application. To open a
    // window of another application, set the pid in the spec or call the simulation directly.
    WindowNumber open(SimWindowSpec spec = {}) {
        if (spec.pid == 0) spec.pid = app;
        return sim.openWindow(spec);
    }

    // Window numbers in the order the list returns them, which the tests compare as front to back.
    // The result is dereferenced unchecked, so the window list must be available; with it switched
    // off the call answers nullopt.
    std::vector<WindowNumber> listed(std::uint32_t options, WindowNumber relativeTo = 0) {
        std::vector<WindowNumber> numbers;
        const auto rows = sim.copyWindowInfo(options, relativeTo);
        for (const auto& row : *rows)
            numbers.push_back(static_cast<WindowNumber>(*row.find(WindowList::number)->integer()));
        return numbers;
    }

    // Reads the application's window list through accessibility and turns the elements back into
    // window numbers. The expectations do not stop the helper: if an element gives no number, its
    // 0 stays in the result and shows up in the caller's comparison.
    std::vector<WindowNumber> axWindows(Pid pid) {
        AXValue value;
        EXPECT_EQ(sim.copyAttribute(sim.application(pid), "AXWindows", value), AXError::success);
        std::vector<WindowNumber> numbers;
        for (const auto& e : *axElements(value)) {
            WindowNumber n = 0;
            EXPECT_EQ(sim.windowNumber(e, n), AXError::success);
            numbers.push_back(n);
        }
        return numbers;
    }

    // Must stay declared above the simulation, which is constructed with a reference to it.
    // Members are built in this order and destroyed in reverse, so the runtime outlives its user.
    ManualRuntime runtime;
    SimDesktop sim{runtime};
    DisplayID display = 0;
    Pid app = 0;
};

// Inheriting the scene lets test bodies use its members and helpers directly. Googletest builds a
// new fixture for each test, so no desktop state passes from one to the next.
class SimDesktopTest : public ::testing::Test, public Scene {};

// Judges visibility by two routes that must agree: the direct query and the on-screen window list.
// This is a plain test rather than a fixture test because it builds a scene per case.
TEST(SimDesktop, OnScreenRules) {
    struct Case {
        const char* what;
        // Returns the window to be judged, which need not be the last one opened: the background
        // tab case returns the first of two.
        std::function<WindowNumber(Scene&)> make;
        bool onScreen;
    };
    const std::vector<Case> cases{
        {"plain", [](Scene& t) { return t.open(); }, true},
        {"minimised", [](Scene& t) { return t.open({.minimized = true}); }, false},
        {"parked in a corner",
         [](Scene& t) {
             // The display covers x from 0 to 1440 and y from 0 to 900, so a window starting at
             // (1439, 899) overlaps it by a single point each way. That is still enough to count
             // as on screen.
             return t.open({.frame = {1439, 899, 800, 600}});
         },
         true},
        {"other space", [](Scene& t) { return t.open({.space = t.sim.addSpace(t.display)}); },
         false},
        {"all spaces while another is shown",
         [](Scene& t) {
             // The window is opened before the second space exists, so it has to show on spaces
             // added later too.
             auto w = t.open({.allSpaces = true});
             t.sim.switchSpace(t.display, t.sim.addSpace(t.display));
             return w;
         },
         true},
        {"background tab",
         [](Scene& t) {
             // Opening a window as a tab of another selects the new one, which puts the first in
             // the background without any further call.
             auto first = t.open({.title = "one"});
             t.open({.title = "two", .tabOf = first});
             return first;
         },
         false},
        {"selected tab",
         [](Scene& t) { return t.open({.title = "two", .tabOf = t.open({.title = "one"})}); },
         true},
        {"hidden application",
         [](Scene& t) {
             auto w = t.open();
             t.sim.hideApp(t.app);
             return w;
         },
         false},
    };
    for (const auto& c : cases) {
        // A scene shared between cases would carry over hidden applications, switched spaces and
        // extra windows, and the later answers would depend on the order of the table.
        Scene scene;
        const auto window = c.make(scene);
        const auto onScreenList = scene.listed(WindowList::optionOnScreenOnly);
        EXPECT_EQ(scene.sim.isOnScreen(window), c.onScreen) << c.what;
        // Counting, rather than searching, also catches a window that is listed twice.
        EXPECT_EQ(std::count(onScreenList.begin(), onScreenList.end(), window), c.onScreen ? 1 : 0)
            << c.what;
        // The full list keeps windows that are off screen, so its length must match the stacking
        // order even in the cases where the window is hidden, minimised or on another space.
        EXPECT_EQ(scene.listed(WindowList::optionAll).size(), scene.sim.zOrder().size()) << c.what;
    }
}

TEST_F(SimDesktopTest, WindowListRowsAndOptionBits) {
    // Opened first, so its expected place at the back fits both the opening order and its very low
    // layer.
    auto desktop = open({.frame = {0, 0, 1440, 900}, .layer = -2147483623, .desktopElement = true});
    auto back = open({.title = "Back"});
    auto front = open({.frame = {10, 20, 300, 400}, .title = "Front"});
    // Minimising takes the window out of the on-screen lists below but leaves it in the full one,
    // at its old place in the order.
    sim.setMinimized(back, true);

    EXPECT_EQ(listed(WindowList::optionAll), (std::vector<WindowNumber>{front, back, desktop}));
    EXPECT_EQ(listed(WindowList::optionExcludeDesktopElements),
              (std::vector<WindowNumber>{front, back}));
    // The option bits combine: the minimised window falls to the first bit and the desktop element
    // to the second.
    EXPECT_EQ(listed(WindowList::optionOnScreenOnly | WindowList::optionExcludeDesktopElements),
              (std::vector<WindowNumber>{front}));
    // The named window is returned although it is minimised, because the on-screen bit is not set
    // here.
    EXPECT_EQ(listed(WindowList::optionIncludingWindow, back), (std::vector<WindowNumber>{back}));
    // The reference window itself is not part of the answer. Of the two windows behind it, the
    // minimised one is dropped by the on-screen bit.
    EXPECT_EQ(listed(WindowList::optionOnScreenOnly | WindowList::optionOnScreenBelowWindow, front),
              (std::vector<WindowNumber>{desktop}));

    // The row is copied out of the temporary list, so the pointers that find returns below stay
    // valid for the rest of the test.
    const auto row = sim.copyWindowInfo(WindowList::optionIncludingWindow, front)->front();
    EXPECT_EQ(*row.find(WindowList::layer)->integer(), 0);
    EXPECT_EQ(*row.find(WindowList::ownerPID)->integer(), app);
    EXPECT_EQ(*row.find(WindowList::ownerName)->string(), "Editor");
    EXPECT_EQ(*row.find(WindowList::name)->string(), "Front");
    EXPECT_EQ(*row.find(WindowList::isOnscreen)->boolean(), true);
    const auto* bounds = row.find(WindowList::bounds);
    EXPECT_EQ(bounds->find("X")->number(), 10.0);
    EXPECT_EQ(bounds->find("Y")->number(), 20.0);
    EXPECT_EQ(bounds->find("Width")->number(), 300.0);
    EXPECT_EQ(bounds->find("Height")->number(), 400.0);
    // An untitled window's row has no name.
    EXPECT_EQ(sim.copyWindowInfo(WindowList::optionIncludingWindow, desktop)
                  ->front()
                  .find(WindowList::name),
              nullptr);
}

// Writes a size and then a position to one window per case, and checks the outcome through the
// frame, the attribute read back and the settable query.
TEST_F(SimDesktopTest, SizeWritesAreSteppedAndClampedPositionWritesExact) {
    struct Case {
        const char* what;
        SimWindowSpec spec;
        Size asked;
        Size expected;
        AXError result;
    };
    // The terminal case shows the rounding. Steps count from the minimum size: (640 - 100) / 7 is
    // about 77.1, giving 77 steps and a width of 100 + 77 * 7 = 639. For the height, (480 - 50) /
    // 16 is about 26.9, giving 27 steps and 50 + 27 * 16 = 482. The result goes to the nearest
    // step, so it can end up larger than what was asked for.
    const std::vector<Case> cases{
        {"free", {}, {640.4, 480.6}, {640.4, 480.6}, AXError::success},
        {"below minimum", {.minSize = Size{500, 400}}, {300, 300}, {500, 400}, AXError::success},
        {"above maximum", {.maxSize = Size{1000, 700}}, {1200, 800}, {1000, 700}, AXError::success},
        {"terminal steps",
         {.minSize = Size{100, 50}, .sizeStep = Size{7, 16}},
         {640, 480},
         {639, 482},
         AXError::success},
        {"not settable",
         {.sizeSettable = false},
         {300, 300},
         {800, 600},
         AXError::attributeUnsupported},
    };
    for (const auto& c : cases) {
        auto w = open(c.spec);
        const auto element = sim.windowElement(w);
        EXPECT_EQ(sim.setAttribute(element, "AXSize", c.asked), c.result) << c.what;
        // Fractions and negative coordinates must survive unchanged. The write also has to succeed
        // on the window that refuses sizes, since the two attributes are independent.
        EXPECT_EQ(sim.setAttribute(element, "AXPosition", Point{12.25, -7.5}), AXError::success)
            << c.what;
        // Read after both writes, so it also proves that moving a window leaves its size alone.
        // The refused resize keeps the default 800 by 600.
        EXPECT_EQ(*sim.frame(w), (Rect{12.25, -7.5, c.expected.width, c.expected.height}))
            << c.what;
        AXValue size;
        ASSERT_EQ(sim.copyAttribute(element, "AXSize", size), AXError::success);
        EXPECT_EQ(axSize(size), c.expected) << c.what;
        // Starts as true so that the case with a fixed size passes just when the call really
        // writes false.
        bool settable = true;
        EXPECT_EQ(sim.isAttributeSettable(element, "AXSize", settable), AXError::success);
        EXPECT_EQ(settable, c.spec.sizeSettable) << c.what;
    }
    // A value of the wrong type is told apart from an attribute that cannot be set: this window
    // accepts sizes, but not a string.
    EXPECT_EQ(sim.setAttribute(sim.windowElement(open()), "AXSize", std::string("wide")),
              AXError::illegalArgument);
}

TEST_F(SimDesktopTest, AXWindowsTabsChildrenAndTabGroups) {
    auto first = open({.title = "one"});
    // Both later windows name the first as their tab partner, so all three form one group. The
    // last one opened ends up selected.
    auto second = open({.title = "two", .tabOf = first});
    auto third = open({.title = "three", .tabOf = first});
    // A child window has a window number of its own, yet it is reached through its parent's
    // children while the parent exists.
    auto sheet = open({.frame = {200, 200, 300, 200}, .subrole = "AXDialog", .parent = third});
    auto other = open({.title = "other"});

    // Background tabs and child windows are not listed; the rest front to back.
    EXPECT_EQ(axWindows(app), (std::vector<WindowNumber>{other, third}));

    AXValue children;
    ASSERT_EQ(sim.copyAttribute(sim.windowElement(third), "AXChildren", children),
              AXError::success);
    // Roles are collected in the order the children arrive, because the comparison below fixes
    // that order as well as the contents.
    std::vector<std::string> roles;
    std::optional<AXElement> group;
    bool sheetListed = false;
    for (const auto& child : *axElements(children)) {
        AXValue role;
        ASSERT_EQ(sim.copyAttribute(child, "AXRole", role), AXError::success);
        roles.push_back(*axString(role));
        if (*axString(role) == "AXTabGroup") group = child;
        // Declared inside the loop so that a child without a window number cannot be matched using
        // the number of the child before it.
        WindowNumber n = 0;
        if (sim.windowNumber(child, n) == AXError::success && n == sheet) sheetListed = true;
    }
    // One button, then the tab group, then the child window. Code that picks children by position
    // depends on this order.
    EXPECT_EQ(roles, (std::vector<std::string>{"AXButton", "AXTabGroup", "AXWindow"}));
    EXPECT_TRUE(sheetListed);
    ASSERT_TRUE(group);
    AXValue tabs;
    ASSERT_EQ(sim.copyAttribute(*group, "AXChildren", tabs), AXError::success);
    std::vector<std::string> titles;
    for (const auto& tab : *axElements(tabs)) {
        AXValue title;
        ASSERT_EQ(sim.copyAttribute(tab, "AXTitle", title), AXError::success);
        titles.push_back(*axString(title));
    }
    // Tabs keep the order in which they were opened; the selected one is not moved to the front.
    EXPECT_EQ(titles, (std::vector<std::string>{"one", "two", "three"}));

    // Closing the selected tab selects a neighbour, which becomes listed.
    sim.closeWindow(third);
    // The sheet was left out earlier as a child of the third window. With that parent closed it is
    // listed in its own right, ahead of the newly selected tab.
    EXPECT_EQ(axWindows(app), (std::vector<WindowNumber>{other, sheet, second}));
    // A lone window has no tab group among its children.
    ASSERT_EQ(sim.copyAttribute(sim.windowElement(other), "AXChildren", children),
              AXError::success);
    EXPECT_EQ(axElements(children)->size(), 1u);
}

// Walks one window through its life using a single element: raised, made main, minimised, made
// full screen and finally closed. The steps build on each other, so their order matters.
TEST_F(SimDesktopTest, WindowAttributesAndActions) {
    auto back = open({.title = "Back"});
    auto foreign = sim.openWindow({.pid = sim.launchApp({.name = "Other"})});
    auto front = open({.title = "Front", .subrole = "", .closeButton = false});
    // Puts the other application's window on top. The order is now foreign, front, back, which
    // gives the raise below something it must not overtake.
    sim.bringToFront(foreign);
    const auto element = sim.windowElement(back);

    AXValue value;
    EXPECT_EQ(sim.copyAttribute(sim.windowElement(front), "AXSubrole", value), AXError::noValue);
    EXPECT_EQ(sim.copyAttribute(sim.windowElement(front), "AXCloseButton", value),
              AXError::noValue);
    // Two kinds of absence are kept apart: noValue for a known attribute that this window lacks,
    // attributeUnsupported for a name the simulation does not know.
    EXPECT_EQ(sim.copyAttribute(element, "AXNoSuchThing", value), AXError::attributeUnsupported);
    EXPECT_EQ(sim.performAction(element, "AXZoom"), AXError::actionUnsupported);

    // "AXRaise" fronts the window among its application's windows only.
    EXPECT_EQ(sim.performAction(element, "AXRaise"), AXError::success);
    // Before the raise the order was foreign, front, back. The raised window passes its sibling
    // but stays behind the foreign window.
    EXPECT_EQ(sim.zOrder(), (std::vector<WindowNumber>{foreign, back, front}));

    EXPECT_EQ(sim.setAttribute(element, "AXMain", true), AXError::success);
    EXPECT_EQ(sim.mainWindow(app), back);
    ASSERT_EQ(sim.copyAttribute(sim.application(app), "AXFocusedWindow", value), AXError::success);
    // The element read from the application must compare equal to the one obtained earlier from
    // the window number, so equality goes by what an element refers to.
    EXPECT_EQ(axElement(value), element);

    EXPECT_EQ(sim.setAttribute(element, "AXMinimized", true), AXError::success);
    EXPECT_FALSE(sim.isOnScreen(back));
    EXPECT_EQ(sim.setAttribute(element, "AXMinimized", false), AXError::success);
    EXPECT_TRUE(sim.isOnScreen(back));

    // Full screen moves the window to a space of its own; leaving it comes back.
    const auto homeSpace = sim.currentSpace(display);
    EXPECT_EQ(sim.setAttribute(element, "AXFullScreen", true), AXError::success);
    EXPECT_NE(sim.currentSpace(display), homeSpace);
    // Full screen covers the whole display, including the strip that the visible frame leaves out.
    EXPECT_EQ(*sim.frame(back), (Rect{0, 0, 1440, 900}));
    // The other window has not changed; it is off screen because its space is no longer the one
    // shown.
    EXPECT_FALSE(sim.isOnScreen(front));
    EXPECT_EQ(sim.setAttribute(element, "AXFullScreen", false), AXError::success);
    EXPECT_EQ(sim.currentSpace(display), homeSpace);
    // The frame from before full screen is restored, here the default one. The next check shows
    // that the temporary space is removed as well, not merely left.
    EXPECT_EQ(*sim.frame(back), (Rect{100, 100, 800, 600}));
    EXPECT_EQ(sim.spaces(display).size(), 1u);

    // Pressing the close button closes; the element is stale afterwards.
    ASSERT_EQ(sim.copyAttribute(element, "AXCloseButton", value), AXError::success);
    // The button is an element of its own, and pressing it acts on the window it was read from.
    EXPECT_EQ(sim.performAction(*axElement(value), "AXPress"), AXError::success);
    EXPECT_FALSE(sim.exists(back));
    EXPECT_EQ(sim.copyAttribute(element, "AXTitle", value), AXError::invalidUIElement);
}

// Walks the menu tree from the application down to the items, then presses an enabled and a
// disabled item.
TEST_F(SimDesktopTest, MenuItemsRunTheirActionsAfterTheirDelay) {
    WindowNumber opened = 0;
    // An item gives its title, whether it is enabled, its action and the delay in seconds before
    // the action runs. The item with no title is there to check that a missing title is reported
    // as such.
    sim.setMenus(app, {{"Apple", {{"About This Mac"}}},
                       {"File",
                        {{"New Window", true, [&] { opened = open({.title = "Untitled"}); }, 0.5},
                         {"Close", false},
                         {std::nullopt}}}});
    AXValue bar, menus, menu, items, title;
    ASSERT_EQ(sim.copyAttribute(sim.application(app), "AXMenuBar", bar), AXError::success);
    ASSERT_EQ(sim.copyAttribute(*axElement(bar), "AXChildren", menus), AXError::success);
    ASSERT_EQ(axElements(menus)->size(), 2u);
    // Index 1 is the File entry of the bar. Its child is the menu, and the items are one level
    // further down, which is why another read is needed to reach them.
    ASSERT_EQ(sim.copyAttribute((*axElements(menus))[1], "AXChildren", menu), AXError::success);
    ASSERT_EQ(sim.copyAttribute(axElements(menu)->front(), "AXChildren", items), AXError::success);
    // Refers into the value read just above, so that value must not be reused for another read
    // while the list is in use. Titles and states go into separate values for this reason.
    const auto& list = *axElements(items);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(sim.copyAttribute(list[2], "AXTitle", title), AXError::noValue);
    AXValue enabled;
    ASSERT_EQ(sim.copyAttribute(list[1], "AXEnabled", enabled), AXError::success);
    EXPECT_EQ(axBool(enabled), false);
    // Pressing a disabled item is answered with an error, and no action runs.
    EXPECT_EQ(sim.performAction(list[1], "AXPress"), AXError::cannotComplete);

    // Success means that the press was accepted. The action itself waits for the clock to reach
    // its delay.
    EXPECT_EQ(sim.performAction(list[0], "AXPress"), AXError::success);
    // The delay is 0.5, so at 0.4 nothing may have happened yet; the further 0.1 completes it.
    runtime.advance(0.4);
    EXPECT_EQ(opened, 0u);
    runtime.advance(0.1);
    EXPECT_NE(opened, 0u);
    EXPECT_TRUE(sim.exists(opened));
}

// Once trust is withdrawn, the accessibility calls must answer with the same error and leave the
// desktop as it was.
TEST_F(SimDesktopTest, UntrustedAnswersApiDisabled) {
    auto w = open();
    sim.setTrusted(false);
    const auto element = sim.windowElement(w);
    AXValue value;
    bool settable = true;
    WindowNumber number = 7;
    // Starts as success so that the check after the failed observer creation proves the error was
    // written.
    AXError error = AXError::success;
    EXPECT_FALSE(sim.isProcessTrusted());
    EXPECT_EQ(sim.copyAttribute(sim.application(app), "AXWindows", value), AXError::apiDisabled);
    EXPECT_EQ(sim.setAttribute(element, "AXPosition", Point{0, 0}), AXError::apiDisabled);
    EXPECT_EQ(sim.isAttributeSettable(element, "AXSize", settable), AXError::apiDisabled);
    EXPECT_EQ(sim.performAction(element, "AXRaise"), AXError::apiDisabled);
    EXPECT_EQ(sim.windowNumber(element, number), AXError::apiDisabled);
    EXPECT_EQ(sim.createObserver(
                  app, [](const AXElement&, std::string_view) {}, error),
              nullptr);
    EXPECT_EQ(error, AXError::apiDisabled);
    // The simulation's own queries still answer without trust, which makes it possible to see that
    // the refused position write moved nothing.
    EXPECT_EQ(*sim.frame(w), (Rect{100, 100, 800, 600}));
}

// Covers the path of a notice: registered on an observer, posted by a change, delivered when the
// main queue runs, and dropped if the observer is unscheduled or gone.
TEST_F(SimDesktopTest, AccessibilityNotificationsReachScheduledObserversOnTheMainQueue) {
    std::vector<std::string> heard;
    AXError error = AXError::failure;
    auto observer = sim.createObserver(
        app,
        [&](const AXElement& element, std::string_view name) {
            // Resolves the element at delivery time. The result is ignored, so a failure would be
            // recorded as window 0 and show up in the comparison.
            WindowNumber n = 0;
            sim.windowNumber(element, n);
            heard.push_back(std::string(name) + " " + std::to_string(n));
        },
        error);
    ASSERT_EQ(error, AXError::success);
    const auto appElement = sim.application(app);
    for (auto name : {"AXWindowCreated", "AXWindowMoved", "AXWindowResized", "AXWindowMiniaturized",
                      "AXWindowDeminiaturized", "AXMainWindowChanged", "AXFocusedWindowChanged"})
        ASSERT_EQ(observer->addNotification(appElement, name), AXError::success);
    EXPECT_EQ(observer->addNotification(appElement, "AXWindowMoved"),
              AXError::notificationAlreadyRegistered);

    auto w = open();  // before scheduling: not delivered
    // Drained before scheduling, so that nothing queued by the opening is left to arrive once the
    // observer starts listening.
    runtime.drain();
    EXPECT_TRUE(heard.empty());
    observer->setScheduled(true);

    const auto element = sim.windowElement(w);
    // The window opens at (100, 100) with a size of 800 by 600, so this write and the next are
    // real changes and post a notice apiece.
    sim.setAttribute(element, "AXPosition", Point{0, 0});
    sim.setAttribute(element, "AXSize", Size{500, 500});
    sim.setAttribute(element, "AXPosition", Point{0, 0});  // no change, no notice
    sim.setAttribute(element, "AXMinimized", true);
    sim.setAttribute(element, "AXMinimized", false);
    sim.setAttribute(element, "AXMain", true);
    EXPECT_TRUE(heard.empty());  // nothing before the main queue runs
    runtime.drain();
    const auto n = std::to_string(w);
    // Six writes give six notices, but not one for one: the repeated position gives none, while
    // making the window main gives two, for the main and the focused window. The order is the
    // order of the changes.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "AXWindowMoved " + n, "AXWindowResized " + n, "AXWindowMiniaturized " + n,
                         "AXWindowDeminiaturized " + n, "AXMainWindowChanged " + n,
                         "AXFocusedWindowChanged " + n}));

    // A posted notice is dropped when the observer goes before it is delivered.
    heard.clear();
    // A real move of 5 points each way, so a notice is due; the next line removes its receiver
    // before the queue runs.
    sim.moveWindow(w, {5, 5, 500, 500});
    observer.reset();
    runtime.drain();
    EXPECT_TRUE(heard.empty());
    // Destroying the observer also takes it off the simulation's own count, with no explicit
    // unregistering.
    EXPECT_EQ(sim.observerCount(), 0u);
}

TEST_F(SimDesktopTest, WorkspaceNotesAndSkyLightChanges) {
    std::vector<std::string> notes;
    // Subscriptions last as long as these objects, so they are kept here until the test clears
    // them on purpose.
    std::vector<Subscription> subscriptions;
    auto watch = [&](SystemEvent event, std::string name) {
        // The name is copied into the callback because the parameter is gone by the time a note is
        // delivered.
        subscriptions.push_back(sim.observe(event, [&notes, name](const WorkspaceNote& note) {
            // Space and screen notes carry no application, so they are recorded under their bare
            // name.
            notes.push_back(name + (note.application
                                        ? " " + note.application->localizedName.value_or("?")
                                        : ""));
        }));
    };
    watch(SystemEvent::didLaunchApplication, "launch");
    watch(SystemEvent::didActivateApplication, "activate");
    watch(SystemEvent::didHideApplication, "hide");
    watch(SystemEvent::didUnhideApplication, "unhide");
    watch(SystemEvent::didTerminateApplication, "terminate");
    watch(SystemEvent::activeSpaceDidChange, "space");
    watch(SystemEvent::screenParametersDidChange, "screens");

    auto sky = sim.loadSkyLight();
    ASSERT_TRUE(sky);
    std::vector<std::uint32_t> types;
    // The codes are registered with one callback, so the recorded list shows their order across
    // types. A return value of 0 means the registration was accepted.
    for (std::uint32_t type : {808u, 815u, 1325u, 1326u})
        ASSERT_EQ(sky->registerConnectionNotifyProc(
                      sky->mainConnectionID(), [&](std::uint32_t t) { types.push_back(t); }, type),
                  0);

    auto watched = open();
    auto unwatched = open();
    // Asks for per-window changes of one window only. The second stays unrequested as a control.
    sky->requestNotificationsForWindows(sky->mainConnectionID(), &watched, 1);
    EXPECT_EQ(sim.watchedWindows(), (std::vector<WindowNumber>{watched}));
    runtime.drain();
    // Both opened windows are reported, although just one of them is watched.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{1325, 1325}));
    types.clear();

    sim.moveWindow(unwatched, {0, 0, 10, 10});
    sim.moveWindow(watched, {0, 0, 10, 10});
    sim.bringToFront(watched);
    sim.closeWindow(unwatched);
    const Pid other = sim.launchApp({.name = "Other"});
    // The other application becomes active before the editor is hidden, and the expected notes
    // contain this one activation and no further one.
    sim.activate(other);
    sim.hideApp(app);
    sim.unhide(app);
    sim.switchSpace(display, sim.addSpace(display));
    sim.addDisplay({.bounds = {1440, 0, 1920, 1080}});
    // The notes are delivered by the drain below, when this application has already ended. A note
    // must therefore carry the application's details itself for the name to be readable.
    sim.terminateApp(other);
    runtime.drain();
    // Two windows were moved, yet no code is repeated: the move of the unrequested window adds no
    // entry of its own.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{808, 815, 1326}));
    EXPECT_EQ(notes,
              (std::vector<std::string>{"launch Other", "activate Other", "hide Editor",
                                        "unhide Editor", "space", "screens", "terminate Other"}));

    // Ended subscriptions hear nothing more, also of notes already posted.
    notes.clear();
    // Posts a note while the subscriptions still exist. They end before the drain, so this checks
    // delivery and not posting.
    sim.hideApp(app);
    subscriptions.clear();
    runtime.drain();
    EXPECT_TRUE(notes.empty());
}

// Compares the two views of the displays, with y growing downwards for bounds and upwards for
// screens, then follows two changes through the reconfiguration callback.
TEST_F(SimDesktopTest, DisplaysScreensAndReconfiguration) {
    auto second = sim.addDisplay({.bounds = {1440, -180, 1920, 1080},
                                  .name = "Studio",
                                  .uuid = "AB-CD",
                                  .menuBar = 24,
                                  .dockRight = 64,
                                  .inScreenList = true});
    // Online but left out of the screen list, and without a readable identifier. It shows that the
    // number of displays and the number of screens may differ.
    auto hidden = sim.addDisplay(
        {.bounds = {-800, 0, 800, 600}, .uuidReadable = false, .inScreenList = false});
    EXPECT_EQ(sim.onlineDisplays(), (std::vector<DisplayID>{display, second, hidden}));
    EXPECT_EQ(sim.mainDisplay(), display);
    EXPECT_EQ(sim.uuidString(second), "AB-CD");
    EXPECT_EQ(sim.uuidString(hidden), std::nullopt);
    EXPECT_EQ(sim.bounds(second), (Rect{1440, -180, 1920, 1080}));
    // An unknown display gives an empty rectangle rather than an error.
    EXPECT_EQ(sim.bounds(999), Rect{});

    const auto screens = sim.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].screenNumber, display);
    EXPECT_EQ(screens[0].frame, (ScreenRect{0, 0, 1440, 900}));
    // The visible frame is 25 points shorter than the display. They come off the top, and with y
    // pointing up that lowers the height while the origin stays at 0.
    EXPECT_EQ(screens[0].visibleFrame, (ScreenRect{0, 0, 1440, 875}));
    // y up from the main display's bottom: 900 - (-180 + 1080) = 0
    EXPECT_EQ(screens[1].localizedName, "Studio");
    EXPECT_EQ(screens[1].frame, (ScreenRect{1440, 0, 1920, 1080}));
    // The dock on the right takes 1920 - 64 = 1856 in width, and the menu bar takes 1080 - 24 =
    // 1056 in height. Neither is on the left or at the bottom, so the origin does not move.
    EXPECT_EQ(screens[1].visibleFrame, (ScreenRect{1440, 0, 1856, 1056}));

    std::vector<std::pair<DisplayID, std::uint32_t>> calls;
    // The returned subscription has to be kept until the drain, since ending it would stop the
    // callbacks.
    auto subscription = sim.onReconfiguration(
        [&](DisplayID d, std::uint32_t flags) { calls.emplace_back(d, flags); });
    // Changes the origin from y -180 to 0 and the size from 1920 by 1080 to 2560 by 1440, so both
    // the moved and the mode flag are expected.
    sim.reconfigureDisplay(second, {1440, 0, 2560, 1440});
    sim.removeDisplay(hidden);
    runtime.drain();
    using P = std::pair<DisplayID, std::uint32_t>;
    // A change calls back twice, first to announce it and then with flags that tell what happened.
    // The two changes do not interleave.
    EXPECT_EQ(calls, (std::vector<P>{{second, DisplayChange::beginConfiguration},
                                     {second, DisplayChange::moved | DisplayChange::setMode},
                                     {hidden, DisplayChange::beginConfiguration},
                                     {hidden, DisplayChange::removed}}));
}

TEST_F(SimDesktopTest, SpacesThroughSkyLight) {
    // Dereferenced without a check, which relies on SkyLight being available unless a test turns
    // it off.
    auto sky = *sim.loadSkyLight();
    const auto cid = sky.mainConnectionID();
    auto w = open();
    auto everywhere = open({.allSpaces = true});
    const auto home = sim.currentSpace(display);
    const auto other = sim.addSpace(display);
    EXPECT_EQ(sky.copySpacesForWindows(cid, 7, {w}), (std::vector<SpaceID>{home}));
    // The second space was added after this window was opened and is still reported for it.
    EXPECT_EQ(sky.copySpacesForWindows(cid, 7, {everywhere}), (std::vector<SpaceID>{home, other}));
    EXPECT_EQ(sky.managedDisplayGetCurrentSpace(cid, *sim.uuidString(display)), home);
    // An unknown display identifier gives space 0, which callers can treat as "none".
    EXPECT_EQ(sky.managedDisplayGetCurrentSpace(cid, "nope"), 0u);
    sim.setAttribute(sim.windowElement(w), "AXFullScreen", true);
    const auto full = sim.currentSpace(display);
    EXPECT_EQ(sky.spaceGetType(cid, full), 4);
    EXPECT_EQ(sky.spaceGetType(cid, home), 0);
    // Going full screen moves the window: its former space is no longer reported for it.
    EXPECT_EQ(sky.copySpacesForWindows(cid, 7, {w}), (std::vector<SpaceID>{full}));
}

// Exercises the switches that make calls fail, slow down or go missing. They share one scene, so a
// switch that would disturb a later step is reset before going on.
TEST_F(SimDesktopTest, Faults) {
    auto w = open();
    const auto element = sim.windowElement(w);
    AXValue value;

    // A failure injected n times, then the call answers again.
    sim.failCalls("AXPosition", AXError::cannotComplete, 2, app);
    EXPECT_EQ(sim.setAttribute(element, "AXPosition", Point{1, 1}), AXError::cannotComplete);
    EXPECT_EQ(sim.copyAttribute(element, "AXPosition", value), AXError::cannotComplete);
    EXPECT_EQ(sim.setAttribute(element, "AXPosition", Point{1, 1}), AXError::success);
    sim.failCalls("AXRaise", AXError::failure, 1);
    EXPECT_EQ(sim.performAction(element, "AXRaise"), AXError::failure);
    EXPECT_EQ(sim.performAction(element, "AXRaise"), AXError::success);

    // Latency and an application that stops answering move the clock.
    sim.setLatency(app, 0.002);
    const auto before = runtime.clock().uptimeSeconds();
    EXPECT_EQ(sim.copyAttribute(element, "AXTitle", value), AXError::success);
    sim.setUnresponsive(app, true);
    // Set on the application's element, yet it also governs calls to its windows, as the title
    // read below shows.
    sim.setMessagingTimeout(sim.application(app), 0.25);
    EXPECT_EQ(sim.copyAttribute(sim.application(app), "AXWindows", value), AXError::cannotComplete);
    EXPECT_EQ(sim.copyAttribute(element, "AXTitle", value), AXError::cannotComplete);
    // The first read costs the latency of 0.002. The two calls to the silent application cost the
    // latency and then the full timeout of 0.25 each, so the total is 3 * 0.002 + 2 * 0.25 =
    // 0.506.
    EXPECT_EQ(runtime.sleeps(), (std::vector<double>{0.002, 0.002, 0.25, 0.002, 0.25}));
    EXPECT_NEAR(runtime.clock().uptimeSeconds() - before, 0.506, 1e-9);
    sim.setUnresponsive(app, false);
    sim.setLatency(app, 0);

    // Observers refused or registrations answered with a code.
    AXError error = AXError::success;
    sim.setObserverCreationError(app, AXError::cannotComplete);
    EXPECT_EQ(sim.createObserver(
                  app, [](const AXElement&, std::string_view) {}, error),
              nullptr);
    EXPECT_EQ(error, AXError::cannotComplete);
    // Setting the result back to success lifts the refusal, so the next observer can be created.
    sim.setObserverCreationError(app, AXError::success);
    sim.setRegistrationResult(app, "AXWindowMoved", AXError::cannotComplete);
    auto observer = sim.createObserver(
        app, [](const AXElement&, std::string_view) {}, error);
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer->addNotification(sim.application(app), "AXWindowMoved"),
              AXError::cannotComplete);
    // The refused registration is tied to one notification name; others on the same observer still
    // work.
    EXPECT_EQ(observer->addNotification(sim.application(app), "AXWindowResized"), AXError::success);

    // An element that reports another window number.
    WindowNumber number = 0;
    // Changes what the element reports, not the window itself, so callers can be tested against a
    // number that does not match.
    sim.setReportedWindowNumber(w, 4242);
    EXPECT_EQ(sim.windowNumber(element, number), AXError::success);
    EXPECT_EQ(number, 4242u);

    // No window list; SkyLight missing or partly missing; a refused registration.
    sim.setWindowListAvailable(false);
    // An unavailable list is nullopt, which differs from an available list with no rows.
    EXPECT_EQ(sim.copyWindowInfo(WindowList::optionAll, 0), std::nullopt);
    // Removal and the refusal are set up before the library is loaded, so the table handed out
    // below already reflects both.
    sim.removeSkyLightEntry("SLSCopySpacesForWindows");
    sim.setSkyLightRegistrationResult(815, 1000);
    auto sky = sim.loadSkyLight();
    ASSERT_TRUE(sky);
    // A missing entry is an empty function, while the rest of the table stays usable. Callers have
    // to test an entry before calling it.
    EXPECT_FALSE(sky->copySpacesForWindows);
    EXPECT_TRUE(sky->spaceGetType);
    EXPECT_EQ(sky->registerConnectionNotifyProc(
                  1, [](std::uint32_t) {}, 815),
              1000);
    sim.setSkyLightAvailable(false);
    EXPECT_EQ(sim.loadSkyLight(), std::nullopt);
}

TEST_F(SimDesktopTest, LatencyOfLanesOnTheGlobalQueueOverlaps) {
    // Two applications' windows moved in parallel lanes, 2 ms per call: the batch takes
    // one lane's time on the virtual clock, not the sum.
    const Pid other = sim.launchApp({.name = "Other"});
    sim.setLatency(app, 0.002);
    sim.setLatency(other, 0.002);
    // Indexes 0 and 1 belong to the first application, 2 and 3 to the second, so the index lane *
    // 2 + i keeps a lane within one application.
    std::vector<WindowNumber> windows{open(), open(), sim.openWindow({.pid = other}),
                                      sim.openWindow({.pid = other})};
    auto group = runtime.makeGroup();
    const double start = runtime.clock().uptimeSeconds();
    for (std::size_t lane = 0; lane < 2; ++lane) {
        // Entered before the work is queued; otherwise the wait could find the group empty and
        // return at once.
        group->enter();
        // The lane number is copied because the loop variable changes and ends before the work
        // runs. The group is copied so that it stays alive until the lane leaves it.
        runtime.globalQueue(QualityOfService::userInteractive).async([&, lane, group] {
            for (std::size_t i = 0; i < 2; ++i)
                for (int step = 0; step < 5; ++step)
                    sim.setAttribute(sim.windowElement(windows[lane * 2 + i]), "AXPosition",
                                     Point{double(step), 0});
            group->leave();
        });
    }
    // There is no drain or advance before this, so waiting must itself let the queued lanes run.
    // The limit of 1 second is far above the time they need.
    EXPECT_TRUE(group->wait(1));
    // A lane makes 2 * 5 calls of 2 ms, so 0.02 s. Run one after the other, the two lanes would
    // take 0.04 s.
    EXPECT_NEAR(runtime.clock().uptimeSeconds() - start, 0.02, 1e-9);
    // The steps run from 0 to 4, so the last write leaves x at 4.
    for (auto w : windows) EXPECT_EQ(sim.frame(w)->x, 4);
}

TEST_F(SimDesktopTest, CallLogTellsWhatWasAskedAndAnswered) {
    auto w = open();
    // Empties the log so that the comparison below depends solely on the calls made from here on.
    sim.clearAXCalls();
    const auto element = sim.windowElement(w);
    sim.setAttribute(element, "AXPosition", Point{10, 20});
    AXValue value;
    sim.copyAttribute(element, "AXSubrole", value);
    sim.performAction(element, "AXRaise");
    WindowNumber n = 0;
    sim.windowNumber(element, n);
    const auto id = std::to_string(w);
    EXPECT_EQ(sim.axLog(),
              (std::vector<std::string>{"set " + id + " AXPosition (10, 20) -> success",
                                        "copy " + id + " AXSubrole \"AXStandardWindow\" -> success",
                                        "perform " + id + " AXRaise -> success"}));
    // The default log leaves out the window number query; passing true includes it, making four
    // entries out of the four calls above.
    EXPECT_EQ(sim.axLog(true).size(), 4u);
}

TEST_F(SimDesktopTest, BundlesOpeningAndPreferences) {
    sim.installBundle("/Applications", "Safari", "com.apple.Safari");
    // A bundle without an identifier is still a bundle on disk, but asking for its identifier
    // gives nullopt.
    sim.installBundle("/System/Applications", "Notes", std::nullopt);
    sim.addFolderEntry("/Applications", "README.txt");
    // Handlers are keyed by the scheme with its colon, and the lookup below finds this one for a
    // complete address.
    sim.setURLHandler("https:", "/Applications/Safari.app");
    EXPECT_EQ(sim.applicationPath("com.apple.Safari"), "/Applications/Safari.app");
    EXPECT_EQ(sim.applicationPath("com.example.editor"),
              "/Applications/Editor.app");  // running, not installed
    EXPECT_EQ(sim.applicationPath("com.nobody"), std::nullopt);
    EXPECT_EQ(sim.bundleIdentifierOfBundle("/Applications/Safari.app"), "com.apple.Safari");
    EXPECT_EQ(sim.bundleIdentifierOfBundle("/System/Applications/Notes.app"), std::nullopt);
    // Lists what was put in the folder, including the plain text file, so callers must filter for
    // applications. The running editor is not listed because it was never installed there.
    EXPECT_EQ(sim.listDirectory("/Applications"),
              (std::vector<std::string>{"/Applications/Safari.app", "/Applications/README.txt"}));
    EXPECT_EQ(sim.listDirectory("/Nowhere"), std::nullopt);
    EXPECT_EQ(sim.applicationFolders().back(), "/Users/tester/Applications");
    EXPECT_EQ(sim.applicationPathToOpen("https://example.com"), "/Applications/Safari.app");

    WindowNumber opened = 0;
    // The hook receives the pid of the opened application, which lets it open a window on that
    // application's behalf.
    sim.onOpen("/Applications/Safari.app", [&](Pid pid) { opened = sim.openWindow({.pid = pid}); });
    std::vector<std::optional<std::string>> completions;
    sim.openApplication("/Applications/Safari.app", {},
                        [&](auto error) { completions.push_back(error); });
    // Nothing is installed at this path, so its completion must receive an error while the first
    // one receives nullopt.
    sim.openApplication("/Applications/Gone.app", {},
                        [&](auto error) { completions.push_back(error); });
    // Asked before the queue is drained: the application already counts as running and frontmost,
    // while the window and the completions are checked after the drain.
    const auto safari = sim.runningApplications("com.apple.Safari");
    ASSERT_EQ(safari.size(), 1u);
    EXPECT_EQ(safari[0].localizedName, "Safari");
    EXPECT_EQ(sim.frontmostApplication()->pid, safari[0].pid);
    runtime.drain();
    EXPECT_NE(opened, 0u);
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_EQ(completions[0], std::nullopt);
    EXPECT_TRUE(completions[1].has_value());
    // Opening a running application again launches nothing new.
    sim.openApplication("/Applications/Safari.app", {}, {});
    EXPECT_EQ(sim.runningApplications("com.apple.Safari").size(), 1u);

    sim.set(Preferences::anyApplication, "NSZoomButtonShowMenu", false);
    // Writing nullopt removes the value, so the later read finds nothing.
    sim.set(Preferences::anyApplication, "NSZoomButtonShowMenu", std::nullopt);
    sim.set("com.apple.dock", "orientation", "left");
    EXPECT_EQ(sim.get(Preferences::anyApplication, "NSZoomButtonShowMenu"), std::nullopt);
    EXPECT_EQ(sim.get("com.apple.dock", "orientation"), PlistValue("left"));
    EXPECT_TRUE(sim.synchronize(Preferences::anyApplication));
    // The removal is recorded as a write of its own, so three writes are counted, and the second
    // entry holds no value.
    EXPECT_EQ(sim.preferenceWrites().size(), 3u);
    EXPECT_EQ(sim.preferenceWrites()[1].value, std::nullopt);
    EXPECT_EQ(sim.synchronizations().at(std::string(Preferences::anyApplication)), 1);
}

}  // namespace
}  // namespace orvane::platform
