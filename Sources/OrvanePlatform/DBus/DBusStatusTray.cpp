/*
 * Publishes a status item and its menu on the session bus through sd-bus, and announces the item
 * to the status-notifier watcher. One thread runs the connection, while menus are read and changed
 * on the main queue. A host's question about the menu is parked by `defer`, worked out on the main
 * queue from the current layout, and answered by a job posted back to the bus thread with copied
 * data. Changes flow the same way: the main thread lays the menu out again, raises the revision
 * and posts the signals. `start` must finish its set-up before the thread runs, and `stop` joins
 * that thread, which closes the connection itself.
 */
#include "DBus/DBusStatusTray.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "DBus/DBusMenuLayout.h"

namespace orvane::platform {

namespace {

constexpr const char* itemObject = "/StatusNotifierItem";
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
constexpr const char* menuObject = "/MenuBar";
constexpr const char* menuInterface = "com.canonical.dbusmenu";
// Serves both as the watcher's bus name and as the interface its method is called on.
constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* watcherPath = "/StatusNotifierWatcher";

/// What the bus thread writes of a layout: numbers, properties and children only, so no
/// item (nor the actions it holds) ever leaves the main thread.
struct WireNode {
    std::int32_t id;
    DBusMenuLayout::Properties properties;
    std::vector<std::int32_t> children;
};
using Wire = std::vector<WireNode>;

// Keeps the layout's order, so a node's index in the result is still its number; `appendNode`
// relies on that.
Wire wire(const DBusMenuLayout& layout) {
    Wire nodes;
    nodes.reserve(layout.nodes().size());
    for (const auto& node : layout.nodes())
        nodes.push_back({node.id, node.properties, node.children});
    return nodes;
}

// An empty list asks for every property.
bool wanted(const std::vector<std::string>& names, const std::string& name) {
    if (names.empty()) return true;
    for (const auto& n : names)
        if (n == name) return true;
    return false;
}

// Writes the value as a variant whose signature follows the alternative it holds. The shortcut
// Control+Q becomes an "aas" with the single chord ["Control", name of the key]. After a failure
// the containers stay open, so a negative result means the whole message has to be dropped, as
// `defer` does.
int appendValue(sd_bus_message* m, const DBusMenuLayout::Value& value) {
    if (auto s = std::get_if<std::string>(&value))
        return sd_bus_message_append(m, "v", "s", s->c_str());
    if (auto b = std::get_if<bool>(&value)) return sd_bus_message_append(m, "v", "b", *b ? 1 : 0);
    if (auto i = std::get_if<std::int32_t>(&value)) return sd_bus_message_append(m, "v", "i", *i);
    const auto& chords = std::get<std::vector<std::vector<std::string>>>(value);
    int r = sd_bus_message_open_container(m, 'v', "aas");
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "as");
    for (const auto& chord : chords) {
        if (r < 0) break;
        std::vector<char*> strv;
        // sd-bus wants an array of plain `char*` ended by null; it copies the strings into the
        // message and does not change them.
        for (const auto& key : chord) strv.push_back(const_cast<char*>(key.c_str()));
        strv.push_back(nullptr);
        r = sd_bus_message_append_strv(m, strv.data());
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

// Writes the "a{sv}" array of the properties `names` asks for. The array is opened and closed even
// when none match, because the signature needs it.
int appendProperties(sd_bus_message* m, const DBusMenuLayout::Properties& properties,
                     const std::vector<std::string>& names) {
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    for (const auto& [name, value] : properties) {
        if (r < 0) return r;
        if (!wanted(names, name)) continue;
        r = sd_bus_message_open_container(m, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(m, "s", name.c_str());
        if (r >= 0) r = appendValue(m, value);
        if (r >= 0) r = sd_bus_message_close_container(m);
    }
    return r < 0 ? r : sd_bus_message_close_container(m);
}

/// One node as "(ia{sv}av)", its children as variants down to `depth` levels (-1: all).
int appendNode(sd_bus_message* m, const Wire& nodes, std::int32_t id, int depth,
               const std::vector<std::string>& names) {
    // Indexes without a check: `getLayout` refuses an unknown parent first, and the children come
    // from the same layout.
    const WireNode& node = nodes[static_cast<std::size_t>(id)];
    int r = sd_bus_message_open_container(m, 'r', "ia{sv}av");
    if (r >= 0) r = sd_bus_message_append(m, "i", node.id);
    if (r >= 0) r = appendProperties(m, node.properties, names);
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "v");
    if (depth != 0)
        for (std::int32_t child : node.children) {
            if (r < 0) break;
            r = sd_bus_message_open_container(m, 'v', "(ia{sv}av)");
            // A depth of 1 writes the children with depth 0, so their own child arrays are present
            // but empty. A negative depth is passed on as -1 and never runs out.
            if (r >= 0) r = appendNode(m, nodes, child, depth < 0 ? -1 : depth - 1, names);
            if (r >= 0) r = sd_bus_message_close_container(m);
        }
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

// sd-bus hands over both the array and each string in it, so both are freed here. A failed read
// gives an empty list, which `wanted` takes as a request for all names.
std::vector<std::string> readStrings(sd_bus_message* m) {
    std::vector<std::string> strings;
    char** strv = nullptr;
    if (sd_bus_message_read_strv(m, &strv) < 0 || !strv) return strings;
    for (char** s = strv; *s; ++s) {
        strings.emplace_back(*s);
        std::free(*s);
    }
    std::free(strv);
    return strings;
}

// `data` points into the message and is good only while that lives, hence the copy. `size` counts
// bytes: 12 of them make three numbers. A failed read gives an empty list.
std::vector<std::int32_t> readInts(sd_bus_message* m) {
    std::vector<std::int32_t> ints;
    const void* data = nullptr;
    std::size_t size = 0;
    if (sd_bus_message_read_array(m, 'i', &data, &size) < 0) return ints;
    ints.resize(size / sizeof(std::int32_t));
    if (size) std::memcpy(ints.data(), data, ints.size() * sizeof(std::int32_t));
    return ints;
}

int appendInts(sd_bus_message* m, const std::vector<std::int32_t>& ints) {
    return sd_bus_message_append_array(m, 'i', ints.data(), ints.size() * sizeof(std::int32_t));
}

}  // namespace

/// The connection and everything the bus thread serves from it. The bus thread alone
/// touches `bus_` and the calls waiting for an answer; the main thread alone touches the
/// menu and its layout; the texts and the job list are shared behind the mutex.
class DBusStatusTray::Bus : public std::enable_shared_from_this<Bus> {
  public:
    /// Writes the answer to a waiting call into its reply, or sets the error it answers
    /// instead; runs on the bus thread.
    using Answer = std::function<int(sd_bus_message* reply, sd_bus_error* error)>;

    Bus(Runtime& runtime, sd_bus* bus, std::string service, int wake)
        : runtime_(runtime), bus_(bus), service_(std::move(service)), wake_(wake) {}
    // Closes only the wake-up descriptor. The connection is closed by `loop` as it ends, or by
    // `open` when the start failed.
    ~Bus() {
        if (wake_ >= 0) ::close(wake_);
    }

    bool start(std::string* error);
    void stop();

    /// Runs `job` on the bus thread.
    void post(std::function<void()> job) {
        {
            // The flag is tested under the lock that `stop` sets it under, so no job can slip in
            // after `stop` has cleared the list.
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            jobs_.push_back(std::move(job));
        }
        // Written after the job is in the list, so the loop finds it once its poll returns.
        // Several posts may add up in the eventfd's counter; one wake-up is enough for them, as
        // the loop takes the whole list at once.
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
    }

    /// Keeps the call for an answer made on the main thread by `work`.
    int defer(sd_bus_message* call, std::function<Answer(Bus&)> work);

    // Closures on the main queue hold the object and can run after `stop`, so they ask this before
    // they touch anything.
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }
    void show(StatusItem item);
    void setTitle(std::string title);

    Runtime& runtime_;
    // Set to null once the connection is closed, by `loop` or by a failed `open`.
    sd_bus* bus_;
    const std::string service_;
    // Atomic because the bus thread writes it while `isRegistered` reads it from outside.
    std::atomic<bool> registered_{false};

    // Shared behind the mutex.
    std::mutex mutex_;
    std::string title_;
    std::string toolTip_;
    // False until the first `show`; `registerItem` sends nothing before that.
    bool shown_ = false;

    // Main thread.
    std::shared_ptr<Menu> menu_;
    // Starts as a lone root, so number 0 can be looked up before any item is shown.
    DBusMenuLayout layout_ = DBusMenuLayout::build(nullptr);
    // Sent with each layout so that a host can tell an older one from a newer one. It is read and
    // raised on the main thread; jobs take a copy.
    std::uint32_t revision_ = 1;
    // Whether the root menu now shown has had its `update` run. `show` clears it for each new
    // item.
    bool filled_ = false;
    /// Lays the menu out afresh; each submenu tells when it changes after an opening.
    void relayout();
    /// A shown menu changed: a new revision, and hosts told to read the layout again.
    void changed(const Menu* menu);
    /// Runs the `needsUpdate` of the menu entry `id` opens (the root for 0).
    bool aboutToShow(std::int32_t id);

    /// Told of every answer to a registration, and of the watcher going (main thread).
    std::function<void(bool)> onRegistration_;

    // Bus thread.
    void registerItem();
    // Hops to the main queue, where `onRegistration_` may be read. The shared pointer keeps the
    // object alive until the closure has run.
    void tellRegistration(bool accepted) {
        runtime_.mainQueue().async([self = shared_from_this(), accepted] {
            if (!self->stopped() && self->onRegistration_) self->onRegistration_(accepted);
        });
    }

  private:
    void loop();

    int wake_;
    std::thread thread_;
    // `jobs_` and `stopping_` are guarded by `mutex_`. The call counter and the waiting calls need
    // no lock, being used on the bus thread alone.
    std::vector<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::uint64_t nextCall_ = 0;
    // Holds one reference to each unanswered call, taken in `defer` and dropped by the answering
    // job or at the end of `loop`.
    std::map<std::uint64_t, sd_bus_message*> waiting_;
};

namespace {

// sd-bus passes back the pointer `start` registered. The table entries have offset 0, so it
// arrives unchanged.
DBusStatusTray::Bus& busOf(void* userdata) {
    return *static_cast<DBusStatusTray::Bus*>(userdata);
}

int emptyReply(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "");
}

// The item's properties.

int getString(sd_bus_message* reply, const std::string& value) {
    return sd_bus_message_append(reply, "s", value.c_str());
}

// Serves all the item's properties. The fixed ones are answered without the mutex; the lock
// further down covers the texts the main thread may be replacing. Appending copies them into the
// reply, so the lock can go on return.
int getItemProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                    void* userdata, sd_bus_error*) {
    auto& bus = busOf(userdata);
    const std::string name = property;
    if (name == "Id") return getString(reply, "orvane");
    if (name == "Category") return getString(reply, "ApplicationStatus");
    if (name == "Status") return getString(reply, "Active");
    if (name == "IconName") return getString(reply, "preferences-system-windows");
    if (name == "ItemIsMenu") return sd_bus_message_append(reply, "b", 1);
    if (name == "Menu") return sd_bus_message_append(reply, "o", menuObject);
    if (name == "WindowId") return sd_bus_message_append(reply, "i", 0);
    // The 0 is the number of elements: an empty array, with nothing to follow.
    if (name == "IconPixmap") return sd_bus_message_append(reply, "a(iiay)", 0);
    std::lock_guard lock(bus.mutex_);
    if (name == "Title" || name == "XAyatanaLabel") return getString(reply, bus.title_);
    if (name == "XAyatanaLabelGuide") return getString(reply, "");
    if (name == "ToolTip")
        return sd_bus_message_append(reply, "(sa(iiay)ss)", "", 0, bus.toolTip_.c_str(), "");
    // Writes a string, so a property of another type added to the table needs its own branch
    // above.
    return getString(reply, "");
}

// sd-bus keeps a pointer to the table, which therefore has to live as long as the connection.
// Properties marked constant may be cached by clients; for the title and tool tip the NewTitle and
// NewToolTip signals tell hosts to read again. Each signature must match what its handler writes.
const sd_bus_vtable itemTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Id", "s", getItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Category", "s", getItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", getItemProperty, 0, 0),
    SD_BUS_PROPERTY("Title", "s", getItemProperty, 0, 0),
    SD_BUS_PROPERTY("XAyatanaLabel", "s", getItemProperty, 0, 0),
    SD_BUS_PROPERTY("XAyatanaLabelGuide", "s", getItemProperty, 0, 0),
    SD_BUS_PROPERTY("IconName", "s", getItemProperty, 0, 0),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", getItemProperty, 0, 0),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", getItemProperty, 0, 0),
    SD_BUS_PROPERTY("ItemIsMenu", "b", getItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", getItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("WindowId", "i", getItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    // With the item a menu, a click on it opens the menu: the activations do nothing.
    SD_BUS_METHOD("ContextMenu", "ii", "", emptyReply, 0),
    SD_BUS_METHOD("Activate", "ii", "", emptyReply, 0),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", emptyReply, 0),
    SD_BUS_METHOD("Scroll", "is", "", emptyReply, 0), SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0), SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0), SD_BUS_SIGNAL("XAyatanaNewLabel", "ss", 0),
    SD_BUS_VTABLE_END};

// The menu.

int getMenuProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                    void*, sd_bus_error*) {
    const std::string name = property;
    if (name == "Version") return sd_bus_message_append(reply, "u", 3u);
    if (name == "TextDirection") return getString(reply, "ltr");
    if (name == "Status") return getString(reply, "normal");
    // What remains is IconThemePath, an empty list of strings.
    return sd_bus_message_append(reply, "as", 0);
}

// Reads the arguments on the bus thread and leaves the rest to the main thread. The layout made
// here is also the one that later clicks are looked up in, so the numbers the host receives and
// those in `layout_` agree.
int getLayout(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::int32_t parent = 0, depth = -1;
    int r = sd_bus_message_read(m, "ii", &parent, &depth);
    if (r < 0) return r;
    std::vector<std::string> names = readStrings(m);
    return busOf(userdata).defer(m, [parent, depth, names](DBusStatusTray::Bus& bus) {
        // A host that asks for the layout before any opening still gets the filled menu.
        if (!bus.filled_ && bus.menu_) {
            bus.filled_ = true;
            bus.menu_->update();
        }
        bus.relayout();
        // Read after the update, since a change the menu reports during it raises the revision
        // through `changed`.
        const std::uint32_t revision = bus.revision_;
        const bool known = bus.layout_.node(parent) != nullptr;
        // Takes copies of everything it writes, so the bus thread never looks at `layout_`, which
        // the main thread may have replaced by then.
        return DBusStatusTray::Bus::Answer(
            [revision, known, parent, depth, names, nodes = wire(bus.layout_)](
                sd_bus_message* reply, sd_bus_error* error) {
                // Setting the error makes `defer` send it in place of the half-made reply.
                if (!known)
                    return sd_bus_error_setf(error, "com.canonical.dbusmenu.Error", "no item %d",
                                             parent);
                int r = sd_bus_message_append(reply, "u", revision);
                if (r >= 0) r = appendNode(reply, nodes, parent, depth, names);
                return r;
            });
    });
}

// Answers from the present layout without laying out again, so the numbers keep their meaning. No
// ids means all nodes. The result follows the layout's order and leaves unknown ids out: with five
// nodes, asking for 3, 9 and 1 gives 1 and then 3.
int getGroupProperties(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::vector<std::int32_t> ids = readInts(m);
    std::vector<std::string> names = readStrings(m);
    return busOf(userdata).defer(m, [ids, names](DBusStatusTray::Bus& bus) {
        Wire nodes;
        for (const auto& node : bus.layout_.nodes())
            if (ids.empty() || std::find(ids.begin(), ids.end(), node.id) != ids.end())
                nodes.push_back({node.id, node.properties, {}});
        return DBusStatusTray::Bus::Answer(
            [names, nodes = std::move(nodes)](sd_bus_message* reply, sd_bus_error*) {
                int r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
                for (const auto& node : nodes) {
                    if (r < 0) return r;
                    r = sd_bus_message_open_container(reply, 'r', "ia{sv}");
                    if (r >= 0) r = sd_bus_message_append(reply, "i", node.id);
                    if (r >= 0) r = appendProperties(reply, node.properties, names);
                    if (r >= 0) r = sd_bus_message_close_container(reply);
                }
                return r < 0 ? r : sd_bus_message_close_container(reply);
            });
    });
}

// The name is copied into a string because the one read belongs to the message. An unknown id, or
// a property the node does not carry, leaves `value` empty and is answered with an error.
int getProperty(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::int32_t id = 0;
    const char* name = nullptr;
    int r = sd_bus_message_read(m, "is", &id, &name);
    if (r < 0) return r;
    return busOf(userdata).defer(m, [id, name = std::string(name)](DBusStatusTray::Bus& bus) {
        std::optional<DBusMenuLayout::Value> value;
        if (const auto* node = bus.layout_.node(id))
            for (const auto& [key, v] : node->properties)
                if (key == name) value = v;
        return DBusStatusTray::Bus::Answer(
            [value, name](sd_bus_message* reply, sd_bus_error* error) {
                if (!value)
                    return sd_bus_error_setf(error, "com.canonical.dbusmenu.Error",
                                             "no property %s", name.c_str());
                return appendValue(reply, *value);
            });
    });
}

/// A click chooses the entry of the layout last given, if its menu enables it.
void clicked(DBusStatusTray::Bus& bus, std::int32_t id) {
    const auto* node = bus.layout_.node(id);
    if (!node || !node->item || !node->enabled || !node->item->action) return;
    // Copied because the action may change the menu, which replaces `layout_` and would destroy
    // the item while its action runs.
    MenuItem item = *node->item;
    item.action(item);
}

// The clicks of one message run in a single main-queue closure, in the order they came.
void postEvents(DBusStatusTray::Bus& bus, std::vector<std::int32_t> clicks) {
    if (clicks.empty()) return;
    bus.runtime_.mainQueue().async([self = bus.shared_from_this(), clicks] {
        for (std::int32_t id : clicks) clicked(*self, id);
    });
}

int event(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::int32_t id = 0;
    const char* kind = nullptr;
    int r = sd_bus_message_read(m, "is", &id, &kind);
    if (r < 0) return r;
    // Other kinds of event are acknowledged and ignored. The reply goes out at once and does not
    // wait for the action, so a slow action cannot hold up the host.
    if (std::strcmp(kind, "clicked") == 0) postEvents(busOf(userdata), {id});
    return sd_bus_reply_method_return(m, "");
}

// Collects the clicks first and posts them only when the whole array was readable, so a malformed
// message triggers none of them.
int eventGroup(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::vector<std::int32_t> clicks;
    int r = sd_bus_message_enter_container(m, 'a', "(isvu)");
    // Entering gives 1 for another element, 0 at the end of the array and a negative number on
    // failure; the last two end the loop, and only the failure is returned below.
    while (r >= 0 && (r = sd_bus_message_enter_container(m, 'r', "isvu")) > 0) {
        std::int32_t id = 0;
        const char* kind = nullptr;
        r = sd_bus_message_read(m, "is", &id, &kind);
        if (r >= 0 && std::strcmp(kind, "clicked") == 0) clicks.push_back(id);
        // The event's data and time are not used, but sd-bus does not leave a structure that still
        // has unread fields.
        if (r >= 0) r = sd_bus_message_skip(m, "vu");
        if (r >= 0) r = sd_bus_message_exit_container(m);
    }
    if (r < 0) return r;
    postEvents(busOf(userdata), std::move(clicks));
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_append(reply, "ai", 0);
    // With no connection given, sd-bus uses the one the message belongs to.
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int aboutToShow(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::int32_t id = 0;
    int r = sd_bus_message_read(m, "i", &id);
    if (r < 0) return r;
    return busOf(userdata).defer(m, [id](DBusStatusTray::Bus& bus) {
        const bool updated = bus.aboutToShow(id);
        return DBusStatusTray::Bus::Answer([updated](sd_bus_message* reply, sd_bus_error*) {
            return sd_bus_message_append(reply, "b", updated ? 1 : 0);
        });
    });
}

// Sorts the ids into two lists: those whose menu was updated and those the layout does not know.
// An entry that opens no menu is in neither. With 2 a plain entry, asking for 0, 2 and 99 answers
// [0] and [99].
int aboutToShowGroup(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::vector<std::int32_t> ids = readInts(m);
    return busOf(userdata).defer(m, [ids](DBusStatusTray::Bus& bus) {
        std::vector<std::int32_t> updated, unknown;
        for (std::int32_t id : ids) {
            if (!bus.layout_.node(id))
                unknown.push_back(id);
            else if (bus.aboutToShow(id))
                updated.push_back(id);
        }
        return DBusStatusTray::Bus::Answer(
            [updated, unknown](sd_bus_message* reply, sd_bus_error*) {
                int r = appendInts(reply, updated);
                return r < 0 ? r : appendInts(reply, unknown);
            });
    });
}

// sd-bus checks a call against the input signature before it runs the handler, so the signatures
// here and the reads in the handlers have to change together.
const sd_bus_vtable menuTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", getMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", getMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", getMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", getMenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", getLayout, 0),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", getGroupProperties, 0),
    SD_BUS_METHOD("GetProperty", "is", "v", getProperty, 0),
    SD_BUS_METHOD("Event", "isvu", "", event, 0),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", eventGroup, 0),
    SD_BUS_METHOD("AboutToShow", "i", "b", aboutToShow, 0),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", aboutToShowGroup, 0),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END};

// Runs on the bus thread when the registration is answered. An error reply, such as the one for an
// absent watcher, counts as not registered; the main thread is told either way.
int registered(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto& bus = busOf(userdata);
    bus.registered_ = !sd_bus_message_is_method_error(m, nullptr);
    bus.tellRegistration(bus.registered_);
    return 0;
}

/// A watcher that starts (or is replaced) after us is told about the item again.
int watcherChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0) return 0;
    // The match brings the owner changes of all names on the bus, so the others are dropped here.
    if (std::strcmp(name, watcherName) != 0) return 0;
    auto& bus = busOf(userdata);
    // Cleared even when a new owner is there, since that one has not accepted the item yet. An
    // empty new owner means the watcher has gone.
    bus.registered_ = false;
    if (after && *after)
        bus.registerItem();
    else
        bus.tellRegistration(false);
    return 0;
}

}  // namespace

// Replaces the layout and hooks every menu in it again, as a rebuilt menu may contain submenus not
// seen before. The hook holds the object weakly, so a menu that outlives the tray does not keep it
// alive. The menu's plain pointer serves only for comparison in `changed`.
void DBusStatusTray::Bus::relayout() {
    layout_ = DBusMenuLayout::build(menu_);
    std::weak_ptr<Bus> weak = weak_from_this();
    for (const auto& node : layout_.nodes())
        if (node.submenu)
            node.submenu->onChange = [weak, menu = node.submenu.get()] {
                if (auto self = weak.lock()) self->changed(menu);
            };
}

void DBusStatusTray::Bus::changed(const Menu* menu) {
    if (stopped()) return;
    ++revision_;
    relayout();
    // Stays 0 when the changed menu is not in the new layout, which tells hosts to read everything
    // again. When the menu belongs to entry 4, the signal names 4 and hosts can read just that
    // part.
    std::int32_t parent = 0;
    for (const auto& node : layout_.nodes())
        if (node.submenu.get() == menu) parent = node.id;
    // `this` can be captured plainly in jobs: they run only inside `loop`, and `stop` joins its
    // thread before the object goes. The revision is copied because it belongs to the main thread.
    post([this, revision = revision_, parent] {
        sd_bus_emit_signal(bus_, menuObject, menuInterface, "LayoutUpdated", "ui", revision,
                           parent);
    });
}

// Returns true whenever the entry opens a menu, whether or not its update changed anything, so the
// host reads the layout again. An unknown id or a plain entry gives false and changes nothing.
bool DBusStatusTray::Bus::aboutToShow(std::int32_t id) {
    const auto* node = layout_.node(id);
    if (!node || !node->submenu) return false;
    // Held by its own pointer because the update may end in a new layout, after which `node`
    // dangles.
    std::shared_ptr<Menu> menu = node->submenu;
    if (id == 0) filled_ = true;
    menu->update();
    ++revision_;
    relayout();
    return true;
}

// Called for the first `show` and whenever a watcher appears. The check on `shown_` keeps a
// watcher that starts before the first `show` from getting an item with nothing in it.
void DBusStatusTray::Bus::registerItem() {
    {
        std::lock_guard lock(mutex_);
        if (!shown_) return;
    }
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &call, watcherName, watcherPath, watcherName,
                                           "RegisterStatusNotifierItem");
    // No watcher is started for us: without one there is no item until one appears.
    if (r >= 0) r = sd_bus_message_set_auto_start(call, 0);
    if (r >= 0) r = sd_bus_message_append(call, "s", service_.c_str());
    // Sent without waiting, so the bus thread goes on serving calls; `registered` receives the
    // answer or the time-out.
    if (r >= 0) sd_bus_call_async(bus_, nullptr, call, registered, this, 0);
    sd_bus_message_unref(call);
}

// Runs on the bus thread, inside a method handler. `work` then runs on the main queue and may read
// the menu, and the answer it returns runs back on the bus thread. The token stands for the call
// on the way, so the main thread never handles the message itself.
int DBusStatusTray::Bus::defer(sd_bus_message* call, std::function<Answer(Bus&)> work) {
    const std::uint64_t token = ++nextCall_;
    // sd-bus drops its own reference when the handler returns; this one keeps the call for the
    // later reply.
    waiting_[token] = sd_bus_message_ref(call);
    runtime_.mainQueue().async([self = shared_from_this(), token, work = std::move(work)] {
        if (self->stopped()) return;
        Answer answer = work(*self);
        // If `stop` came in between, the post is dropped and the call stays in `waiting_` until
        // `loop` releases it.
        self->post([bus = self.get(), token, answer = std::move(answer)] {
            auto found = bus->waiting_.find(token);
            if (found == bus->waiting_.end()) return;
            sd_bus_message* call = found->second;
            bus->waiting_.erase(found);
            sd_bus_message* reply = nullptr;
            sd_bus_error error = SD_BUS_ERROR_NULL;
            int r = sd_bus_message_new_method_return(call, &reply);
            if (r >= 0) r = answer(reply, &error);
            // Tested before `r`, because setting an error also makes the answer return a negative
            // number, and the named error tells the host more than the bare code.
            if (sd_bus_error_is_set(&error))
                sd_bus_reply_method_error(call, &error);
            else if (r >= 0)
                sd_bus_send(nullptr, reply, nullptr);
            else
                sd_bus_reply_method_errno(call, r, nullptr);
            sd_bus_error_free(&error);
            sd_bus_message_unref(reply);
            sd_bus_message_unref(call);
        });
    });
    // A positive result tells sd-bus the call is taken care of, so it sends no reply of its own.
    return 1;
}

// The layout and the shared texts are replaced before the signals are posted, so a host that reads
// again on hearing them gets the new ones. Only the first item shown registers here; later ones
// just announce what changed.
void DBusStatusTray::Bus::show(StatusItem item) {
    menu_ = item.menu;
    filled_ = false;
    ++revision_;
    relayout();
    bool first;
    {
        std::lock_guard lock(mutex_);
        first = !shown_;
        // Set before the job is posted, as `registerItem` reads it on the bus thread.
        shown_ = true;
        title_ = std::move(item.title);
        toolTip_ = std::move(item.toolTip);
    }
    const std::uint32_t revision = revision_;
    post([this, first, revision] {
        if (first) registerItem();
        sd_bus_emit_signal(bus_, itemObject, itemInterface, "NewTitle", "");
        sd_bus_emit_signal(bus_, itemObject, itemInterface, "NewToolTip", "");
        sd_bus_emit_signal(bus_, menuObject, menuInterface, "LayoutUpdated", "ui", revision, 0);
    });
}

// An unchanged title sends nothing. The label is copied under the lock for the job, because its
// signal carries the text, whereas NewTitle only tells hosts to read the property again.
void DBusStatusTray::Bus::setTitle(std::string title) {
    std::string label;
    {
        std::lock_guard lock(mutex_);
        if (title_ == title) return;
        title_ = std::move(title);
        label = title_;
    }
    post([this, label] {
        sd_bus_emit_signal(bus_, itemObject, itemInterface, "NewTitle", "");
        sd_bus_emit_signal(bus_, itemObject, itemInterface, "XAyatanaNewLabel", "ss", label.c_str(),
                           "");
    });
}

// Sets everything up on the caller's thread. The objects are exported before the name is
// requested, so whoever sees the name finds them there. On failure no thread has started and the
// connection is still the caller's to close.
bool DBusStatusTray::Bus::start(std::string* error) {
    auto fail = [error](const char* what, int r) {
        // sd-bus returns errors as negative errno values.
        if (error) *error = std::string(what) + ": " + std::strerror(-r);
        return false;
    };
    int r = sd_bus_add_object_vtable(bus_, nullptr, itemObject, itemInterface, itemTable, this);
    if (r < 0) return fail("cannot export the status item", r);
    r = sd_bus_add_object_vtable(bus_, nullptr, menuObject, menuInterface, menuTable, this);
    if (r < 0) return fail("cannot export the status menu", r);
    r = sd_bus_match_signal(bus_, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameOwnerChanged", watcherChanged, this);
    if (r < 0) return fail("cannot watch for a status-notifier watcher", r);
    // Without flags, a name that already has an owner makes this fail instead of queueing for it.
    r = sd_bus_request_name(bus_, service_.c_str(), 0);
    if (r < 0) return fail("cannot take the item's bus name", r);
    // Comes last: from here on the connection belongs to the new thread.
    thread_ = std::thread([this] { loop(); });
    return true;
}

// Each round runs the posted jobs, lets sd-bus work until it has nothing left, and then sleeps
// until the bus, its next time-out or the eventfd wakes it. Jobs come first, so the messages they
// queue are seen by sd-bus before the sleep.
void DBusStatusTray::Bus::loop() {
    for (;;) {
        std::vector<std::function<void()>> jobs;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            // Taken out in one go so that the jobs run without the mutex; `registerItem` locks it
            // and would otherwise hang.
            jobs.swap(jobs_);
        }
        for (auto& job : jobs) job();
        int r;
        while ((r = sd_bus_process(bus_, nullptr)) > 0) {
        }
        if (r < 0) {
            // The bus went away: nothing more to serve, but the jobs still come.
            pollfd wake{wake_, POLLIN, 0};
            ::poll(&wake, 1, -1);
        } else {
            // This value means sd-bus has no time-out pending, and the poll then waits without
            // limit.
            std::uint64_t timeout = UINT64_MAX;
            sd_bus_get_timeout(bus_, &timeout);
            int wait = -1;
            if (timeout != UINT64_MAX) {
                // The time-out is on the monotonic clock, in microseconds.
                timespec clock{};
                ::clock_gettime(CLOCK_MONOTONIC, &clock);
                const std::uint64_t now = static_cast<std::uint64_t>(clock.tv_sec) * 1000000u +
                                          static_cast<std::uint64_t>(clock.tv_nsec) / 1000u;
                // Rounded up to whole milliseconds, since rounding down would wake too early and
                // spin. With 1500 microseconds left the wait is (1500 + 999) / 1000 = 2; a time
                // already past gives 0.
                wait = timeout <= now ? 0 : static_cast<int>((timeout - now + 999) / 1000);
            }
            pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                             {wake_, POLLIN, 0}};
            ::poll(fds, 2, wait);
        }
        std::uint64_t count;
        // Reading resets the counter, without which the next poll would return at once. The
        // descriptor does not block, so the second read fails and ends the loop. A post that comes
        // just before this is not lost, because the job list is looked at again afterwards.
        while (::read(wake_, &count, sizeof count) > 0) {
        }
    }
    // Calls still unanswered get no reply; their references are released before the connection is
    // closed.
    for (auto& [token, call] : waiting_) sd_bus_message_unref(call);
    waiting_.clear();
    sd_bus_flush_close_unref(bus_);
    bus_ = nullptr;
}

// Discards the jobs that have not run, wakes the loop and waits for it. Afterwards `bus_` is null
// and no call is waiting. It must not run on the bus thread, which cannot join itself.
void DBusStatusTray::Bus::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
}

std::unique_ptr<DBusStatusTray> DBusStatusTray::open(Runtime& runtime,
                                                     std::optional<std::string> address,
                                                     std::string* error) {
    sd_bus* bus = nullptr;
    int r;
    // A given address needs the handshake of a bus client switched on by hand; without one, sd-bus
    // finds the user's bus and does that itself.
    if (address) {
        r = sd_bus_new(&bus);
        if (r >= 0) r = sd_bus_set_address(bus, address->c_str());
        if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
        if (r >= 0) r = sd_bus_start(bus);
    } else {
        r = sd_bus_open_user(&bus);
    }
    if (r < 0) {
        if (error) *error = std::string("no session bus: ") + std::strerror(-r);
        sd_bus_unref(bus);
        return nullptr;
    }
    // Must not block, as `loop` reads it until it is empty.
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto shared = std::make_shared<Bus>(
        runtime, bus, "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1", wake);
    if (wake < 0 || !shared->start(error)) {
        // The thread never ran, so the connection is closed here, and the pointer is cleared so
        // that it does not dangle.
        sd_bus_flush_close_unref(bus);
        shared->bus_ = nullptr;
        return nullptr;
    }
    return std::unique_ptr<DBusStatusTray>(new DBusStatusTray(std::move(shared)));
}

DBusStatusTray::DBusStatusTray(std::shared_ptr<Bus> bus) : bus_(std::move(bus)) {}

DBusStatusTray::~DBusStatusTray() {
    // Closures still on the main queue may keep the `Bus` alive after this; they find it stopped
    // and do nothing.
    bus_->stop();
}

void DBusStatusTray::showStatusItem(StatusItem item) {
    bus_->show(std::move(item));
}

void DBusStatusTray::setStatusTitle(std::string title) {
    bus_->setTitle(std::move(title));
}

// An answer delivered before the handler is set is not repeated for it; `isRegistered` gives the
// present state.
void DBusStatusTray::onRegistration(std::function<void(bool accepted)> handler) {
    bus_->onRegistration_ = std::move(handler);
}

// Can turn true a little before the handler runs, since the flag is set on the bus thread and the
// handler waits on the main queue.
bool DBusStatusTray::isRegistered() const {
    return bus_->registered_;
}

// Never changes after construction, so it needs no lock; the reference is good while the tray
// lives.
const std::string& DBusStatusTray::serviceName() const {
    return bus_->service_;
}

}  // namespace orvane::platform
