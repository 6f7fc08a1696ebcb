// The status item on a private session bus, with the test as the status-notifier watcher
// and the host that shows the item and its menu.

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DBus/DBusStatusTray.h"
#include "Posix/PosixRuntime.h"
#include "TestSupport/DBus/StatusNotifierHost.h"

namespace orvane::platform {
namespace {

using test::HostNode;
using test::PrivateBus;
using Host = test::StatusNotifierHost;

// Gives each test a bus, a runtime and a tray of its own. The test body runs on the main thread,
// which has to keep its queue running while a host thread waits for the tray's answers. `asHost`
// and `drain` do that, so calls that wait for the tray belong inside `asHost`.
class DBusStatusTrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a daemon the address is empty and the test is skipped, not failed; its body does
        // not run, so `tray_` may stay null.
        if (bus_.address().empty()) GTEST_SKIP() << "no dbus-daemon";
        std::string error;
        tray_ = DBusStatusTray::open(runtime_, bus_.address(), &error);
        ASSERT_TRUE(tray_) << error;
    }

    /// Runs `steps` as the host on a thread of its own while this thread runs the main queue.
    void asHost(const std::function<void()>& steps) {
        // Written by the host thread and read by the loop on this one, hence atomic.
        std::atomic<bool> done{false};
        // `done` is set before the empty task is posted: the task wakes the loop, which must then
        // find its condition true. In the other order the loop could look too early and go back to
        // waiting.
        std::thread host([&] {
            steps();
            done = true;
            runtime_.mainQueue().async([] {});
        });
        runtime_.runNestedLoop([&] { return done.load(); });
        // Joining here keeps `steps` and the locals it refers to alive for the whole run, and
        // makes what the host thread wrote visible to the code after the call.
        host.join();
    }
    /// Lets the tasks the host's calls posted run.
    void drain() {
        // A plain bool is enough, as the task and the loop's condition both run on this thread.
        bool ran = false;
        runtime_.mainQueue().async([&] { ran = true; });
        runtime_.runNestedLoop([&] { return ran; });
    }

    // The order matters: members are destroyed in reverse, so the tray goes before the runtime and
    // the bus it was opened with.
    PrivateBus bus_;
    PosixRuntime runtime_;
    std::unique_ptr<DBusStatusTray> tray_;
};

// The default menu is made anew at each call, so two items do not share one by accident.
StatusItem itemTitled(std::string title, std::shared_ptr<Menu> menu = std::make_shared<Menu>()) {
    StatusItem item;
    item.title = std::move(title);
    item.toolTip = "Tindra";
    item.menu = std::move(menu);
    return item;
}

TEST_F(DBusStatusTrayTest, RegistersWithTheWatcherAndShowsTheTitleAsItsLabel) {
    Host host(bus_.address());
    // The watcher is in place before the item is shown; the next test takes the opposite order.
    host.becomeWatcher();
    tray_->showStatusItem(itemTitled("1 · Main"));
    asHost([&] { host.waitForRegistration(); });
    ASSERT_EQ(host.registered(), std::vector<std::string>{tray_->serviceName()});
    const std::string service = tray_->serviceName();
    asHost([&] {
        EXPECT_EQ(host.itemProperty(service, "Id"), "orvane");
        EXPECT_EQ(host.itemProperty(service, "Category"), "ApplicationStatus");
        EXPECT_EQ(host.itemProperty(service, "Status"), "Active");
        EXPECT_EQ(host.itemProperty(service, "Title"), "1 · Main");
        EXPECT_EQ(host.itemProperty(service, "XAyatanaLabel"), "1 · Main");
    });
    // Both properties must follow this one call, since the title doubles as the label.
    tray_->setStatusTitle("2 · Dev");
    asHost([&] {
        EXPECT_EQ(host.itemProperty(service, "Title"), "2 · Dev");
        EXPECT_EQ(host.itemProperty(service, "XAyatanaLabel"), "2 · Dev");
        // sd-bus stores a boolean through an int, not a bool. Starting at 0 makes a failed read
        // fail the check below.
        int isMenu = 0;
        sd_bus_get_property_trivial(host.bus(), service.c_str(), "/StatusNotifierItem",
                                    "org.kde.StatusNotifierItem", "ItemIsMenu", nullptr, 'b',
                                    &isMenu);
        EXPECT_TRUE(isMenu);
    });
    // The registration's outcome may still wait in the main queue, so the queue runs before
    // `isRegistered` is asked.
    drain();
    EXPECT_TRUE(tray_->isRegistered());
}

TEST_F(DBusStatusTrayTest, AWatcherThatStartsLaterGetsTheItem) {
    tray_->showStatusItem(itemTitled("1 · Main"));
    drain();
    // Gives a late answer time to arrive, so that the check does not pass merely by coming early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(tray_->isRegistered());
    Host host(bus_.address());
    host.becomeWatcher();
    // The item is not shown a second time, so the tray has to notice the new watcher by itself.
    asHost([&] { host.waitForRegistration(); });
    EXPECT_EQ(host.registered(), std::vector<std::string>{tray_->serviceName()});
}

TEST_F(DBusStatusTrayTest, TheMenuIsFilledAtEachOpeningAndAClickChoosesItsItem) {
    auto menu = std::make_shared<Menu>();
    int openings = 0;
    std::string chosen;
    // Runs at each fill, so it empties the menu first; otherwise a second fill would double the
    // entries.
    menu->needsUpdate = [&](Menu& m) {
        ++openings;
        m.removeAllItems();
        auto choose = [&](const MenuItem& item) { chosen = item.title; };
        MenuItem main;
        main.title = "1 · Main";
        main.state = MenuItem::State::on;
        main.keyEquivalent = "1";
        main.keyEquivalentModifierMask = ModifierFlag::option;
        main.action = choose;
        m.add(main);
        MenuItem dev;
        dev.title = "2 · Dev";
        dev.action = choose;
        m.add(dev);
        MenuItem work;
        work.title = "my_work";
        work.action = choose;
        m.add(work);
        m.add(MenuItem::separator());
        auto sub = std::make_shared<Menu>();
        MenuItem fresh;
        fresh.title = "New Workspace";
        fresh.action = choose;
        sub->add(fresh);
        // This item gets no action, which is what makes the exported entry disabled.
        MenuItem remove;
        remove.title = "Delete Current Workspace";
        sub->add(remove);
        MenuItem workspaces;
        workspaces.title = "Workspaces";
        workspaces.submenu = sub;
        m.add(workspaces);
        MenuItem quit;
        quit.title = "Quit Tindra";
        // No modifier mask is set, so the default one applies; it comes out as Super in the
        // shortcut below.
        quit.keyEquivalent = "q";
        quit.action = choose;
        m.add(quit);
    };
    tray_->showStatusItem(itemTitled("1 · Main", menu));
    Host host(bus_.address());
    const std::string service = tray_->serviceName();
    HostNode root;
    std::uint32_t before = 0, after = 0;
    // The first layout fills a menu that was never filled. `aboutToShow` on id 0, the root, fills
    // it again and raises the revision. The second layout reads that result without another fill,
    // which makes two openings in all.
    asHost([&] {
        host.layout(service, &before);
        EXPECT_TRUE(host.aboutToShow(service, 0));
        root = host.layout(service, &after);
    });
    EXPECT_EQ(openings, 2) << "the first layout and the opening each fill the menu";
    EXPECT_GT(after, before);
    EXPECT_EQ(root.properties["children-display"], "submenu");
    // Three workspaces, the separator, the submenu and Quit, which puts the separator at index 3.
    ASSERT_EQ(root.children.size(), 6u);
    const HostNode* main = root.child("1 · Main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->properties.at("toggle-type"), "checkmark");
    EXPECT_EQ(main->properties.at("toggle-state"), "1");
    EXPECT_EQ(main->properties.at("shortcut"), "Alt+1;");
    EXPECT_EQ(root.child("Quit Tindra")->properties.at("shortcut"), "Super+q;");
    // Defaults are left out of the properties: an unchecked item has no `toggle-type`, as an
    // enabled one below has no `enabled`.
    EXPECT_FALSE(root.child("2 · Dev")->properties.count("toggle-type"));
    // A single underscore in a dbusmenu label marks the access key, so one that should be seen is
    // sent as two.
    EXPECT_TRUE(root.child("my__work")) << "the label doubles the underscore";
    EXPECT_EQ(root.children[3].properties.at("type"), "separator");
    const HostNode* workspaces = root.child("Workspaces");
    ASSERT_TRUE(workspaces);
    EXPECT_EQ(workspaces->properties.at("children-display"), "submenu");
    ASSERT_EQ(workspaces->children.size(), 2u);
    EXPECT_FALSE(workspaces->children[0].properties.count("enabled"));
    EXPECT_EQ(workspaces->children[1].properties.at("enabled"), "false");

    // Ids are taken from the newest layout, because the fill before it replaced the items.
    const std::int32_t dev = root.child("2 · Dev")->id;
    const std::int32_t remove = workspaces->children[1].id;
    asHost([&] {
        host.click(service, remove);
        host.click(service, dev);
    });
    // A click reaches its action through the main queue, so `chosen` is settled only after this.
    drain();
    EXPECT_EQ(chosen, "2 · Dev") << "a disabled item is never chosen";

    // The group properties give the names asked for; an unknown item is an error.
    std::string failure;
    asHost([&] {
        sd_bus_message* reply =
            host.callMenu(service, "GetGroupProperties", [dev](sd_bus_message* m) {
                // An array argument is its length followed by its elements, here one id.
                sd_bus_message_append(m, "ai", 1, dev);
                const char* names[] = {"label", nullptr};
                sd_bus_message_append_strv(m, const_cast<char**>(names));
            });
        ASSERT_TRUE(reply);
        ASSERT_GE(sd_bus_message_enter_container(reply, 'a', "(ia{sv})"), 0);
        // Entering a container returns 0 at the end of an array, so a result above 0 proves that
        // there is an entry.
        ASSERT_GT(sd_bus_message_enter_container(reply, 'r', "ia{sv}"), 0);
        std::int32_t id = -1;
        sd_bus_message_read(reply, "i", &id);
        EXPECT_EQ(id, dev);
        EXPECT_EQ(test::readMenuProperties(reply),
                  (std::map<std::string, std::string>{{"label", "2 · Dev"}}));
        sd_bus_message_unref(reply);
        EXPECT_FALSE(host.callMenu(
            service, "GetLayout",
            [](sd_bus_message* m) {
                // The id is the only thing wrong here: -1 asks for all levels, and the null list
                // is sent as an empty one.
                sd_bus_message_append(m, "ii", 999, -1);
                sd_bus_message_append_strv(m, nullptr);
            },
            &failure));
    });
    EXPECT_EQ(failure, "com.canonical.dbusmenu.Error");
}

TEST_F(DBusStatusTrayTest, ASubmenuFilledAfterTheOpeningIsAnnouncedWithItsNewEntries) {
    auto later = std::make_shared<Menu>();
    auto menu = std::make_shared<Menu>();
    // A fill clears both menus. One that ran after `Coding` is added would wipe it, so the last
    // checks also show that the later layout did not cause a fill.
    menu->needsUpdate = [later](Menu& m) {
        m.removeAllItems();
        later->removeAllItems();
        MenuItem layouts;
        layouts.title = "Layouts";
        layouts.submenu = later;
        m.add(layouts);
    };
    tray_->showStatusItem(itemTitled("1 · Main", menu));
    Host host(bus_.address());
    const std::string service = tray_->serviceName();
    std::int32_t layoutsID = -1;
    asHost([&] {
        // Starts before the opening, so that no update signal is missed.
        host.watchLayoutUpdates(service);
        EXPECT_TRUE(host.aboutToShow(service, 0));
        const HostNode root = host.layout(service);
        // A failed ASSERT leaves only the lambda; `layoutsID` would then keep its -1.
        ASSERT_TRUE(root.child("Layouts"));
        layoutsID = root.child("Layouts")->id;
        EXPECT_TRUE(root.child("Layouts")->children.empty());
    });
    MenuItem saved;
    saved.title = "Coding";
    saved.action = [](const MenuItem&) {};
    later->add(saved);
    // Called after the add and with no new opening by the host: the signal alone has to tell it
    // that this submenu changed.
    later->changed();
    std::optional<std::uint32_t> announced;
    HostNode root;
    std::uint32_t revision = 0;
    asHost([&] {
        announced = host.waitForLayoutUpdate(layoutsID);
        root = host.layout(service, &revision);
    });
    ASSERT_TRUE(announced) << "no LayoutUpdated for the submenu";
    // The signal must carry the revision that the layout then reports, so that a host can tell it
    // has fetched the announced state.
    EXPECT_EQ(*announced, revision);
    ASSERT_TRUE(root.child("Layouts"));
    ASSERT_EQ(root.child("Layouts")->children.size(), 1u);
    EXPECT_EQ(root.child("Layouts")->children[0].properties.at("label"), "Coding");
}

}  // namespace
}  // namespace orvane::platform
