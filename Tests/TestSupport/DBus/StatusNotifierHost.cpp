/*
 * Plays the desktop's side of a tray item and its menu over D-Bus, on a bus daemon started for the
 * test. Menu replies are decoded recursively into plain nodes whose values are text, so tests can
 * compare strings. Registrations and layout signals are only recorded while a wait method
 * processes the connection. The watcher's name must therefore be taken before waiting for a
 * registration, and the signal match added before the change that should raise a signal.
 */
#include "TestSupport/DBus/StatusNotifierHost.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace orvane::test {

// The daemon prints its address as one line on the pipe. If the fork or the exec fails, the pipe
// reaches end of file without any text and the address stays empty.
PrivateBus::PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        // Its complaints about the process's limits are no part of any test.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // Reading stops at the newline because the daemon keeps its end open, so waiting for end of
    // file would block.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
}

PrivateBus::~PrivateBus() {
    // After a failed start the id is -1, and kill with -1 would signal every process it may reach.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Looks at direct children only and returns the first match. The pointer goes into `children`, so
// it lasts only while this node and that vector stay unchanged.
const HostNode* HostNode::child(const std::string& label) const {
    for (const auto& c : children) {
        auto found = c.properties.find("label");
        if (found != c.properties.end() && found->second == label) return &c;
    }
    return nullptr;
}

namespace {

// Reads one variant and leaves the cursor just behind it, whatever its type, so the caller can go
// on with the next entry.
std::string readValue(sd_bus_message* m) {
    char type;
    const char* contents = nullptr;
    EXPECT_GE(sd_bus_message_peek_type(m, &type, &contents), 0);
    const std::string signature = contents ? contents : "";
    EXPECT_GE(sd_bus_message_enter_container(m, 'v', contents), 0);
    std::string text;
    if (signature == "s") {
        const char* s = "";
        sd_bus_message_read(m, "s", &s);
        text = s;
    } else if (signature == "b") {
        // sd-bus writes a D-Bus boolean as an int, so a C++ bool would be too small here.
        int b = 0;
        sd_bus_message_read(m, "b", &b);
        text = b ? "true" : "false";
    } else if (signature == "i") {
        std::int32_t i = 0;
        sd_bus_message_read(m, "i", &i);
        text = std::to_string(i);
    } else if (signature == "aas") {
        sd_bus_message_enter_container(m, 'a', "as");
        char** chord = nullptr;
        // Each inner list is one chord: {"Super", "n"} becomes "Super+n;". The test for ';' keeps
        // a plus from the start of a second chord, so {"Control", "a"}, {"b"} becomes
        // "Control+a;b;".
        while (sd_bus_message_read_strv(m, &chord) > 0 && chord) {
            for (char** key = chord; *key; ++key) {
                if (!text.empty() && text.back() != ';') text += "+";
                text += *key;
                // The strings and the array are allocated for the caller, so both are freed.
                std::free(*key);
            }
            std::free(chord);
            text += ";";
        }
        sd_bus_message_exit_container(m);
    } else {
        ADD_FAILURE() << "unexpected property type " << signature;
        // The value must be passed over, since a container with unread contents cannot be exited.
        sd_bus_message_skip(m, contents);
    }
    sd_bus_message_exit_container(m);
    return text;
}

// The reads follow the order of the signature: id, properties, then children. Each child is a
// variant holding the same structure, which is why the method calls itself between entering and
// leaving that variant.
HostNode readNode(sd_bus_message* m) {
    HostNode node;
    EXPECT_GE(sd_bus_message_enter_container(m, 'r', "ia{sv}av"), 0);
    sd_bus_message_read(m, "i", &node.id);
    node.properties = readMenuProperties(m);
    EXPECT_GE(sd_bus_message_enter_container(m, 'a', "v"), 0);
    // Entering returns 0 at the end of the array, which ends the loop.
    while (sd_bus_message_enter_container(m, 'v', "(ia{sv}av)") > 0) {
        node.children.push_back(readNode(m));
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    sd_bus_message_exit_container(m);
    return node;
}

}  // namespace

std::map<std::string, std::string> readMenuProperties(sd_bus_message* m) {
    std::map<std::string, std::string> properties;
    EXPECT_GE(sd_bus_message_enter_container(m, 'a', "{sv}"), 0);
    // Each dictionary entry must be exited before the next can be entered. A name that comes twice
    // keeps its last value.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* name = "";
        sd_bus_message_read(m, "s", &name);
        std::string key = name;
        properties[key] = readValue(m);
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    return properties;
}

StatusNotifierHost::StatusNotifierHost(const std::string& address) {
    sd_bus_new(&bus_);
    sd_bus_set_address(bus_, address.c_str());
    // As a bus client the connection says Hello to the daemon and gets a unique name, without
    // which it could not own names or be answered.
    sd_bus_set_bus_client(bus_, 1);
    EXPECT_GE(sd_bus_start(bus_), 0) << address;
}

StatusNotifierHost::~StatusNotifierHost() {
    // The slot is null if no signals were watched, which the unref accepts.
    sd_bus_slot_unref(layoutUpdates_);
    sd_bus_flush_close_unref(bus_);
}

/// The watcher's methods.
struct WatcherCalls {
    static int registerItem(sd_bus_message* m, void* userdata, sd_bus_error*) {
        const char* service = "";
        sd_bus_message_read(m, "s", &service);
        static_cast<StatusNotifierHost*>(userdata)->registered_.emplace_back(service);
        return sd_bus_reply_method_return(m, "");
    }
};

// The object is added before the name is requested, so whoever sees the name appear finds the
// method there. The table is static because sd-bus keeps using it after this call, and `this` is
// handed to the callbacks.
void StatusNotifierHost::becomeWatcher() {
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", WatcherCalls::registerItem, 0),
        SD_BUS_VTABLE_END};
    EXPECT_GE(sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher",
                                       "org.kde.StatusNotifierWatcher", table, this),
              0);
    EXPECT_GE(sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0), 0);
}

void StatusNotifierHost::waitForRegistration() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (registered_.empty() && std::chrono::steady_clock::now() < end) {
        // A positive result means something was handled and more may be queued, so waiting comes
        // only once the queue is empty. The wait is at most 100 ms, so the deadline is checked
        // regularly.
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 100000);
    }
}

// The callback runs only when the connection is processed, so a signal that arrives during a
// blocking call stays queued until a later wait. The slot kept in `layoutUpdates_` holds the match
// for the life of the host.
void StatusNotifierHost::watchLayoutUpdates(const std::string& service) {
    sd_bus_match_signal(
        bus_, &layoutUpdates_, service.c_str(), "/MenuBar", "com.canonical.dbusmenu",
        "LayoutUpdated",
        [](sd_bus_message* m, void* userdata, sd_bus_error*) {
            std::uint32_t revision = 0;
            std::int32_t parent = 0;
            if (sd_bus_message_read(m, "ui", &revision, &parent) >= 0)
                static_cast<StatusNotifierHost*>(userdata)->heardUpdates_.emplace_back(revision,
                                                                                       parent);
            return 0;
        },
        this);
}

// Signals recorded or queued before this call count too. With (5, 0), (6, 2) and (7, 0) recorded,
// waiting for entry 0 returns 5 and drops all three, so revision 7 is not seen by the next wait.
std::optional<std::uint32_t> StatusNotifierHost::waitForLayoutUpdate(std::int32_t parent) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        for (const auto& [revision, entry] : heardUpdates_)
            if (entry == parent) {
                heardUpdates_.clear();
                return revision;
            }
        heardUpdates_.clear();
        // The deadline is checked after the recorded signals, so one that came with the last round
        // is still found.
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 100000);
    }
}

std::string StatusNotifierHost::itemProperty(const std::string& service, const char* name) {
    char* value = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_get_property_string(bus_, service.c_str(), "/StatusNotifierItem",
                                             "org.kde.StatusNotifierItem", name, &error, &value);
    std::string text =
        r >= 0 && value ? value : "<error " + std::string(error.message ? error.message : "") + ">";
    std::free(value);
    sd_bus_error_free(&error);
    return text;
}

// Blocks for up to 10 s (the timeout is in microseconds). The call message is released here, while
// a reply that is not null belongs to the caller.
sd_bus_message* StatusNotifierHost::callMenu(const std::string& service, const char* method,
                                             const std::function<void(sd_bus_message*)>& arguments,
                                             std::string* failure) {
    sd_bus_message* call = nullptr;
    sd_bus_message_new_method_call(bus_, &call, service.c_str(), "/MenuBar",
                                   "com.canonical.dbusmenu", method);
    arguments(call);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call(bus_, call, 10'000'000, &error, &reply) < 0) {
        if (failure) *failure = error.name ? error.name : "?";
        reply = nullptr;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(call);
    return reply;
}

HostNode StatusNotifierHost::layout(const std::string& service, std::uint32_t* revision) {
    sd_bus_message* reply = callMenu(service, "GetLayout", [](sd_bus_message* m) {
        // Parent 0 is the root, depth -1 asks for all levels, and the empty name list asks for all
        // properties.
        sd_bus_message_append(m, "ii", 0, -1);
        sd_bus_message_append_strv(m, nullptr);
    });
    HostNode root;
    if (!reply) {
        ADD_FAILURE() << "GetLayout failed";
        return root;
    }
    std::uint32_t r = 0;
    // The revision comes before the tree in the reply, so it must be read even if nobody wants it.
    sd_bus_message_read(reply, "u", &r);
    if (revision) *revision = r;
    root = readNode(reply);
    sd_bus_message_unref(reply);
    return root;
}

// A failed call gives false, just like a menu that reports no update.
bool StatusNotifierHost::aboutToShow(const std::string& service, std::int32_t id) {
    sd_bus_message* reply = callMenu(
        service, "AboutToShow", [id](sd_bus_message* m) { sd_bus_message_append(m, "i", id); });
    int updated = 0;
    if (reply) sd_bus_message_read(reply, "b", &updated);
    sd_bus_message_unref(reply);
    return updated != 0;
}

void StatusNotifierHost::click(const std::string& service, std::int32_t id) {
    sd_bus_message_unref(callMenu(service, "Event", [id](sd_bus_message* m) {
        // The variant takes two arguments, its type "i" and the value 0; the last 0u is the
        // timestamp.
        sd_bus_message_append(m, "isvu", id, "clicked", "i", 0, 0u);
    }));
}

}  // namespace orvane::test
