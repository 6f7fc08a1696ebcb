// The window server's change notifications: folding a turn's notifications into one
// call, dropping them while nobody listens, asking for a watched list only when it
// changed, and the inert object without the framework.

#include "Windows/WindowServerEvents.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "SimWindowSystem.h"

namespace orvane {
namespace {

using namespace platform;

/// A framework whose notifications the test sends itself, recording the watch requests.
struct ScriptedSkyLight {
    // Keyed by type, with a list per type: each object made from the same script adds its own
    // proc, and a send reaches them in the order they registered.
    std::map<std::uint32_t, std::vector<SkyLight::NotifyProc>> procs;
    // A type without an entry registers with 0, which counts as success. For another value the
    // proc is not kept, so later sends of that type reach nobody.
    std::map<std::uint32_t, std::int32_t> registrationResults;
    /// "none" for a null list, else the numbers joined by commas.
    std::vector<std::string> requests;

    // The entries capture `this`, so the script has to stay at its address for as long as a table
    // made here is in use. Assigning a new script over it is fine: the same object is then seen
    // empty.
    SkyLight framework() {
        SkyLight sky;
        sky.mainConnectionID = [] { return ConnectionID{77}; };
        sky.registerConnectionNotifyProc = [this](ConnectionID, SkyLight::NotifyProc proc,
                                                  std::uint32_t type) {
            const auto result = registrationResults.count(type) ? registrationResults[type] : 0;
            if (result == 0) procs[type].push_back(std::move(proc));
            return result;
        };
        sky.requestNotificationsForWindows =
            [this](ConnectionID connection, const WindowNumber* windows, std::int32_t count) {
                // The connection handed out by mainConnectionID above has to come back unchanged
                // with the watch request.
                EXPECT_EQ(connection, 77);
                std::string text;
                // A null pointer is the form an empty list has to take, and its count must then be
                // 0. A non-null list with count 0 would be recorded as an empty string, so the two
                // stay distinguishable.
                if (!windows) {
                    EXPECT_EQ(count, 0);
                    text = "none";
                }
                for (std::int32_t i = 0; windows && i < count; ++i)
                    text += (i ? "," : "") + std::to_string(windows[i]);
                requests.push_back(text);
                return std::int32_t{0};
            };
        return sky;
    }
    // Calls the procs synchronously, as the framework would; what reaches `changes` still waits
    // for the runtime to drain. A type nobody registered finds an empty list and does nothing.
    void send(std::uint32_t type) {
        for (auto& proc : procs[type]) proc(type);
    }
};

struct ServerEvents : ::testing::Test {
    ManualRuntime runtime;
    ScriptedSkyLight sky;
    // One element per delivered call, so its size counts deliveries and its values are the flags
    // they carried.
    std::vector<bool> changes;
    WindowServerEvents make() { return WindowServerEvents(sky.framework(), runtime.mainQueue()); }
    void listen(WindowServerEvents& events) {
        events.setOnChange([this](bool cameOrWent) { changes.push_back(cameOrWent); });
    }
};

// The flag of a folded call is true as soon as one notification in the turn was a 1325 or 1326;
// the three 808 before the 1326 in the first case don't add calls or turn it false.
TEST_F(ServerEvents, OneTurnOfNotificationsGivesOneCall) {
    auto events = make();
    EXPECT_TRUE(events.isAvailable());
    EXPECT_EQ(events.connection(), 77);
    listen(events);
    struct Case {
        const char* name;
        std::vector<std::uint32_t> types;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"three changes and a window gone", {808, 808, 808, 1326}, {true}},
        {"changes only", {808, 815, 815}, {false}},
        {"a window came", {1325}, {true}},
        {"an unregistered type", {900}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto type : c.types) sky.send(type);
        runtime.drain();
        // The exchange empties the record for the next case, which would otherwise see the calls
        // of the earlier ones too.
        EXPECT_EQ(std::exchange(changes, {}), c.expected);
    }
}

TEST_F(ServerEvents, NotificationBeforeThePostedDeliveryRunsIsFoldedIntoIt) {
    auto events = make();
    listen(events);
    sky.send(808);                                         // posts the delivery
    sky.send(1325);                                        // before it runs: folded into it
    // The main queue runs in order, so this block comes after the delivery posted by the first
    // send. Its own send must post again, which gives the second element, false; had the delivery
    // not been marked as done, this one would be lost.
    runtime.mainQueue().async([this] { sky.send(808); });  // after it ran: a delivery of its own
    runtime.drain();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ServerEvents, NotificationWhileNobodyListensIsLost) {
    auto events = make();
    // A 1326 would make the flag true. The single false after listening shows that it was neither
    // delivered late nor folded into the next call.
    sky.send(1326);
    runtime.drain();
    listen(events);
    sky.send(808);
    runtime.drain();
    EXPECT_EQ(changes, std::vector<bool>{false});

    // Cleared before a posted delivery runs: that delivery calls nobody.
    sky.send(808);
    events.setOnChange(nullptr);
    runtime.drain();
    EXPECT_EQ(changes, std::vector<bool>{false});
}

TEST_F(ServerEvents, WatchAsksOnlyForAChangedList) {
    auto events = make();
    events.watch({3, 1, 2});
    events.watch({3, 1, 2});
    events.watch({1, 2, 3});  // another order is another list
    events.watch({});
    events.watch({});
    events.watch({5});
    // Six calls give four requests: the repeated {3,1,2} and the second empty list are dropped,
    // while the first empty list after {1,2,3} has to be sent to end that watch.
    EXPECT_EQ(sky.requests, (std::vector<std::string>{"3,1,2", "1,2,3", "none", "5"}));
    // A first empty list is the one the server already has.
    sky.requests.clear();
    auto fresh = make();
    fresh.watch({});
    EXPECT_TRUE(sky.requests.empty());
}

TEST_F(ServerEvents, WithoutTheFrameworkOrAnEntryItIsInert) {
    const char* entries[] = {"none", "mainConnectionID", "registerConnectionNotifyProc",
                             "requestNotificationsForWindows"};
    // The first pass hands over no framework at all; the other three hand over a complete one with
    // a single entry taken out.
    for (std::string missing : entries) {
        SCOPED_TRACE(missing);
        std::optional<SkyLight> framework;
        if (missing != "none") {
            framework = sky.framework();
            if (missing == "mainConnectionID") framework->mainConnectionID = nullptr;
            if (missing == "registerConnectionNotifyProc")
                framework->registerConnectionNotifyProc = nullptr;
            if (missing == "requestNotificationsForWindows")
                framework->requestNotificationsForWindows = nullptr;
        }
        // Clears what the previous pass left, in place, so the lambdas already stored in
        // `framework` still point at this object and now record into an empty script.
        sky = ScriptedSkyLight{};
        WindowServerEvents events(framework, runtime.mainQueue());
        listen(events);
        EXPECT_FALSE(events.isAvailable());
        EXPECT_EQ(events.connection(), 0);
        events.watch({1});
        // With mainConnectionID or the watch entry missing, registration itself could still work,
        // so this checks that such an object delivers nothing either.
        sky.send(1325);
        runtime.drain();
        EXPECT_TRUE(sky.requests.empty());
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(ServerEvents, AFailedRegistrationMakesItUnavailableButTheOthersDeliver) {
    // Has to be set before make(), since the object is already unavailable when make() returns.
    sky.registrationResults[815] = 1001;
    auto events = make();
    EXPECT_FALSE(events.isAvailable());
    listen(events);
    sky.send(815);
    runtime.drain();
    EXPECT_TRUE(changes.empty());
    sky.send(1326);
    runtime.drain();
    EXPECT_EQ(changes, std::vector<bool>{true});
    // Unavailable is not the same as inert: with all entries present but one registration refused,
    // the watch request still goes out.
    events.watch({4});
    EXPECT_EQ(sky.requests, std::vector<std::string>{"4"});
}

TEST_F(ServerEvents, TheSimReportsWatchedWindowsAndWindowsComingAndGoing) {
    SimDesktop desktop{runtime};
    desktop.addDisplay(SimDisplaySpec{});
    WindowServerEvents events(desktop.loadSkyLight(), runtime.mainQueue());
    ASSERT_TRUE(events.isAvailable());
    listen(events);
    SimWindowSpec spec;
    spec.pid = desktop.launchApp(SimAppSpec{});
    const auto watched = desktop.openWindow(spec);
    const auto other = desktop.openWindow(spec);
    runtime.drain();
    // Two windows opened in the same turn fold into one call.
    EXPECT_EQ(std::exchange(changes, {}), std::vector<bool>{true});
    events.watch({watched});
    EXPECT_EQ(desktop.watchedWindows(), std::vector<WindowNumber>{watched});

    // A move is reported for watched windows only, so moving the other one leaves the record
    // empty.
    desktop.moveWindow(other, Rect{0, 0, 200, 200});
    runtime.drain();
    EXPECT_TRUE(changes.empty());
    desktop.moveWindow(watched, Rect{0, 0, 200, 200});
    runtime.drain();
    EXPECT_EQ(std::exchange(changes, {}), std::vector<bool>{false});
    // This window was never watched, yet its closing is reported: coming and going does not depend
    // on the watch list.
    desktop.closeWindow(other);
    runtime.drain();
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(ServerEvents, NotificationsAfterTheObjectIsGoneDoNothing) {
    {
        auto events = make();
        listen(events);
        sky.send(808);  // its delivery is posted, then the object goes
    }
    // The script still holds the procs after the object is destroyed, so this calls one whose
    // owner is gone. Neither it nor the delivery posted inside the scope may reach the destroyed
    // object or its listener.
    sky.send(1325);
    runtime.drain();
    EXPECT_TRUE(changes.empty());
}

TEST(AppServicesServerEvents, OneIsMadeOnFirstUseAndKept) {
    SimWindowSystem sim;
    SimWindowSpec spec;
    spec.pid = sim.launch("com.example.app");
    sim.desktop.openWindow(spec);
    sim.runtime.drain();
    EXPECT_EQ(sim.runtime.pendingCount(), 0u);  // nothing registered before the first use
    auto& events = sim.services.windowServerEvents();
    // The same address on the second call shows that the listener set below sits on the object
    // that other callers get.
    EXPECT_EQ(&events, &sim.services.windowServerEvents());
    EXPECT_TRUE(events.isAvailable());
    int changes = 0;
    events.setOnChange([&](bool) { ++changes; });
    sim.desktop.openWindow(spec);
    sim.runtime.drain();
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace orvane
