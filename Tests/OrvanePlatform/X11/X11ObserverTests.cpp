/*
 * Checks which window and application events the X11 desktop reports, by driving real client
 * processes on a private server. A helper registers an observer for a set of window notifications
 * on one application and collects what it is told, while application launches, activations and
 * exits come through the desktop's own subscriptions. The tests send the clients text commands,
 * drain the main queue until enough has been heard, then compare the complete list, so a surplus
 * event already delivered fails too. Records are declared before the observers and subscriptions
 * that write to them by reference, and so outlive them.
 */
#include "OrvanePlatform/X11/X11TestFixture.h"
#include "TestSupport/BuiltPath.h"

namespace orvane::platform {
namespace {

using X11ObserverTest = X11Test;

constexpr const char* windowNotifications[] = {
    "AXFocusedWindowChanged", "AXMainWindowChanged", "AXWindowCreated", "AXWindowMiniaturized",
    "AXWindowDeminiaturized", "AXWindowMoved",       "AXWindowResized", "AXUIElementDestroyed"};

// Each call appends to both lists, so equal indexes belong together until a test clears `names`
// alone. Elements therefore have to be read before the first clear.
struct Heard {
    std::vector<std::string> names;
    std::vector<AXElement> elements;
};

// The callback keeps a reference to `heard`, which must outlive the returned observer. The
// observer comes back already scheduled.
std::shared_ptr<AXObserver> observe(X11Desktop& desktop, Pid pid, Heard& heard) {
    // Starts as a failure, so the success expected below has to have been written by the call.
    AXError error = AXError::failure;
    auto observer = desktop.createObserver(
        pid,
        [&heard](const AXElement& element, std::string_view name) {
            heard.names.emplace_back(name);
            heard.elements.push_back(element);
        },
        error);
    EXPECT_EQ(error, AXError::success);
    // Registered on the application's element rather than a window's, since no window need exist
    // yet: windows opened later are heard through it.
    for (const char* name : windowNotifications)
        EXPECT_EQ(observer->addNotification(desktop.application(pid), name), AXError::success);
    // A second registration of a name is refused and leaves the first in force; the exact lists
    // compared later would show a move told twice.
    EXPECT_EQ(observer->addNotification(desktop.application(pid), "AXWindowMoved"),
              AXError::notificationAlreadyRegistered);
    observer->setScheduled(true);
    return observer;
}

TEST_F(X11ObserverTest, WindowLifeReachesTheObserverOfItsApplicationOnly) {
    auto& client = startClient();
    auto& other = startClient();
    Heard heard, otherHeard;
    auto observer = observe(*desktop, client.pid(), heard);
    auto otherObserver = observe(*desktop, other.pid(), otherHeard);

    const auto xid = client.openWindow("A x=10 y=10 w=300 h=200");
    ASSERT_TRUE(waitUntil([&] { return !heard.names.empty(); }));
    EXPECT_EQ(heard.names, (std::vector<std::string>{"AXWindowCreated"}));
    WindowNumber number = 0;
    // A window's number is its X id, which the client returned when it opened the window.
    ASSERT_EQ(desktop->windowNumber(heard.elements.front(), number), AXError::success);
    EXPECT_EQ(number, xid);

    struct Step {
        const char* command;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        {"move A 50 60", {"AXWindowMoved"}},     {"resize A 500 400", {"AXWindowResized"}},
        {"iconify A", {"AXWindowMiniaturized"}}, {"map A", {"AXWindowDeminiaturized"}},
        {"destroy A", {"AXUIElementDestroyed"}},
    };
    // The order matters: `map A` undoes the iconify before it, and the destroy has to come last.
    // The wait ends on the number of names, not on their values, so a wrong name is printed by the
    // comparison instead of running into the time limit.
    for (const auto& step : steps) {
        heard.names.clear();
        client.command(step.command);
        EXPECT_TRUE(waitUntil([&] { return heard.names.size() >= step.heard.size(); }))
            << step.command;
        EXPECT_EQ(heard.names, step.heard) << step.command;
    }
    // This observer is registered for the same names, so its silence through all the steps shows
    // that events are sorted by process.
    EXPECT_TRUE(otherHeard.names.empty());
}

TEST_F(X11ObserverTest, AnUnscheduledOrReleasedObserverHearsNothing) {
    auto& client = startClient();
    Heard heard;
    auto observer = observe(*desktop, client.pid(), heard);
    // `observe` had scheduled it, so this switches off a working observer before the window's
    // creation and first move.
    observer->setScheduled(false);
    client.openWindow("A w=100 h=100");
    client.command("move A 5 5");
    // A second, scheduled observer shows the notifications have been delivered.
    Heard witness;
    auto second = observe(*desktop, client.pid(), witness);
    client.command("move A 6 6");
    ASSERT_TRUE(waitUntil([&] { return !witness.names.empty(); }));
    EXPECT_TRUE(heard.names.empty());
    observer.reset();
    client.command("move A 7 7");
    ASSERT_TRUE(waitUntil([&] { return witness.names.size() >= 2; }));

    // Starts as success this time, so the refusal has to be written as well as the null returned.
    AXError error = AXError::success;
    EXPECT_EQ(desktop->createObserver(
                  999999, [](const AXElement&, std::string_view) {}, error),
              nullptr);
    EXPECT_EQ(error, AXError::invalidUIElement);
}

TEST_F(X11ObserverTest, FocusChangesAndApplicationsComingAndGoing) {
    std::vector<std::pair<SystemEvent, Pid>> notes;
    std::vector<Subscription> subscriptions;
    // Subscribed before the client starts, so its launch cannot be missed.
    for (auto event : {SystemEvent::didLaunchApplication, SystemEvent::didActivateApplication,
                       SystemEvent::didTerminateApplication})
        subscriptions.push_back(desktop->observe(event, [&notes](const WorkspaceNote& note) {
            // A note without an application is recorded as pid 0, which then fails the comparison
            // with the client's pid.
            notes.emplace_back(*note.event, note.application ? note.application->pid : 0);
        }));

    auto& client = startClient();
    const Pid pid = client.pid();
    Heard heard;
    auto observer = observe(*desktop, pid, heard);
    const auto a = client.openWindow("A w=200 h=200 class=Editor");
    client.openWindow("B w=200 h=200 class=Editor");
    // One launch for the process's first window, none for its second.
    ASSERT_TRUE(waitUntil([&] { return !notes.empty() && heard.names.size() >= 2; }));
    // Both windows have been announced by now, so a second launch would be listed. Activation is
    // observed too: opening windows alone does not activate the application.
    EXPECT_EQ(notes,
              (std::vector<std::pair<SystemEvent, Pid>>{{SystemEvent::didLaunchApplication, pid}}));
    auto launched = desktop->runningApplication(pid);
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->bundleIdentifier, "Editor");
    EXPECT_EQ(launched->activationPolicy, ActivationPolicy::regular);

    notes.clear();
    heard.names.clear();
    // A is the older window, so this is a real change of main window. It gives focus first, then
    // main, and one activation of the application.
    ASSERT_EQ(desktop->setAttribute(windowElement(pid, a), "AXMain", true), AXError::success);
    ASSERT_TRUE(waitUntil([&] { return heard.names.size() >= 2 && !notes.empty(); }));
    EXPECT_EQ(heard.names,
              (std::vector<std::string>{"AXFocusedWindowChanged", "AXMainWindowChanged"}));
    EXPECT_EQ(
        notes,
        (std::vector<std::pair<SystemEvent, Pid>>{{SystemEvent::didActivateApplication, pid}}));

    notes.clear();
    // The client leaves with both windows still open. That makes one termination, not one for each
    // window, and the note still carries the pid of the process that ended.
    EXPECT_EQ(client.exit(0), 0);
    ASSERT_TRUE(waitUntil([&] { return !notes.empty(); }));
    EXPECT_EQ(
        notes,
        (std::vector<std::pair<SystemEvent, Pid>>{{SystemEvent::didTerminateApplication, pid}}));
    EXPECT_FALSE(desktop->runningApplication(pid));
}

TEST_F(X11ObserverTest, ApplicationsAreTheOwnersOfClientWindows) {
    auto& editor = startClient();
    auto& panel = startClient();
    editor.openWindow("A w=200 h=200 class=Editor");
    panel.openWindow("P w=200 h=30 class=Panel type=dock");
    // The windows were opened by other processes, so the desktop has to catch up before its list
    // is read.
    desktop->settle();
    auto apps = desktop->runningApplications();
    ASSERT_EQ(apps.size(), 2u);
    // Front to back: the panel's window is the newest.
    EXPECT_EQ(apps[0].pid, panel.pid());
    // The dock window type makes its owner an accessory; the editor's plain window makes a regular
    // application.
    EXPECT_EQ(apps[0].activationPolicy, ActivationPolicy::accessory);
    EXPECT_EQ(apps[1].pid, editor.pid());
    EXPECT_EQ(apps[1].activationPolicy, ActivationPolicy::regular);
    EXPECT_EQ(apps[1].localizedName, "Editor");
    EXPECT_EQ(apps[1].executablePath, test::builtPath(ORVANE_TESTCLIENT));
    EXPECT_EQ(desktop->runningApplications("Panel").size(), 1u);
    std::string opened;
    // Only an error's text can end the wait below: success would leave `opened` empty until the
    // time limit.
    desktop->openApplication("/usr/bin/true", {}, [&](std::optional<std::string> error) {
        opened = error.value_or("");
    });
    EXPECT_TRUE(waitUntil([&] { return !opened.empty(); }));  // no desktop entry: refused
}

}  // namespace
}  // namespace orvane::platform
