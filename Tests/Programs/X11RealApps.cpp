/*
 * Runs real applications on a test's own X server beside the daemon, and reads back from that
 * server what became of their windows, so a test can compare the daemon's model with the screen.
 * SetUp brings up the server, then the optional window manager, then the inspecting connection.
 * After that startApp launches programs and waits for their windows, startDaemon waits for the
 * model to hold them, and socket requests read or change the model. The inspector finds windows by
 * process id and climbs from a client window to the root's child where frame, stacking or focus is
 * meant. Windows and model change asynchronously, so the helpers poll a condition until a
 * deadline.
 */
#include "X11RealApps.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "Geometry/PaneLayoutEngine.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/SocketRequests.h"

// POSIX leaves it to the program to declare this variable; start() reads it to build the child's
// environment.
extern char** environ;

namespace orvane::test {

namespace {

// Owns one XCB reply, which the library allocates with malloc and leaves to the caller to free. A
// null reply means the request failed, so test the object before using the arrow. Do not copy one:
// both copies would free the same pointer.
template <typename T>
struct Freed {
    T* reply;
    ~Freed() { std::free(reply); }
    T* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// The condition is tested before the clock, so it runs at least once even with a limit of zero. It
// is called again about every 20 ms and must therefore bear repetition. The limit is checked only
// between calls, so a slow condition can overrun it.
bool waitLoop(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

/// The package of each test application, for the failure that names what to install.
std::string packageOf(const std::string& program) {
    if (program == "xterm" || program == "mousepad" || program == "galculator" ||
        program == "featherpad")
        return program;
    // This goes into the apt-get hint of the error message, so a program outside the list yields a
    // description there instead of a package name.
    return "the package of " + program;
}

}  // namespace

bool RealApplication::installed(const std::string& program) {
    // The argument after the script becomes $0, so the shell receives the name as a value and
    // never parses it as script text; spaces or quotes in it do no harm.
    return runProgram({"sh", "-c", "command -v \"$0\" >/dev/null", program}) == 0;
}

// Prepares folders, environment, output and process group, then spawns. Folders and log are named
// after the program, so two instances started with one folder share a home and append to one log.
std::unique_ptr<RealApplication> RealApplication::start(const std::vector<std::string>& argvIn,
                                                        const std::string& display,
                                                        const std::string& folder,
                                                        std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<RealApplication> {
        if (error) *error = why;
        return nullptr;
    };
    // Must come before front(), which is undefined on an empty vector.
    if (argvIn.empty()) return fail("no program");
    const std::string& program = argvIn.front();
    if (!installed(program))
        return fail(program + " is not installed (./dev installs it: apt-get install " +
                    packageOf(program) + ")");
    // Each application has folders of its own, so neither the user's settings nor another
    // test's reach it; with no session bus the toolkits run as single processes.
    const std::string home = folder + "/" + program + "-home";
    std::error_code ignored;
    // The empty entry stands for the home folder itself. With folder /tmp/t and program xterm the
    // second entry gives /tmp/t/xterm-home/config.
    for (const char* sub : {"", "/config", "/data", "/cache", "/runtime"})
        std::filesystem::create_directories(home + sub, ignored);
    ::chmod((home + "/runtime").c_str(), 0700);
    std::vector<std::string> env;
    // The inherited display, home, XDG and bus entries are left out before the new values are
    // appended. With two entries of one name a lookup normally finds the first, so the inherited
    // value would win. WAYLAND_DISPLAY gets no replacement, which keeps toolkits from finding a
    // Wayland session.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // For an entry without an equals sign find gives npos, and substr then takes the whole
        // entry as the name.
        const auto name = entry.substr(0, entry.find('='));
        if (name == "DISPLAY" || name == "HOME" || name.rfind("XDG_", 0) == 0 ||
            name == "DBUS_SESSION_BUS_ADDRESS" || name == "WAYLAND_DISPLAY")
            continue;
        env.push_back(entry);
    }
    for (const std::string& extra :
         {"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
          "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
          "XDG_RUNTIME_DIR=" + home + "/runtime", std::string("DBUS_SESSION_BUS_ADDRESS=disabled:"),
          std::string("NO_AT_BRIDGE=1"), std::string("GSETTINGS_BACKEND=memory"),
          std::string("GDK_BACKEND=x11"), std::string("QT_QPA_PLATFORM=xcb")})
        env.push_back(extra);
    std::vector<std::string> args = argvIn;
    // These arrays point into the strings of args and env. Both vectors must be complete before
    // the pointers are taken and stay untouched until the spawn, since a reallocation would leave
    // the pointers dangling.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string log = folder + "/" + program + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The child carries out the actions in the order they were added, so standard error can be
    // made a copy of standard output only after that has been opened on the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: the application's helpers go with it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Zero makes the child the leader of a new group whose id is its own pid. The destructor
    // relies on this when it signals the negative pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself, so the text is made from that value and not
    // from errno.
    if (spawned != 0) return fail("cannot run " + program + ": " + std::strerror(spawned));
    // The constructor is private, which rules out make_unique here.
    std::unique_ptr<RealApplication> app(new RealApplication());
    app->pid_ = pid;
    app->program_ = program;
    return app;
}

// Asking also reaps: once waitpid has collected the exit, the kernel may give the number to
// another process. pid_ therefore becomes -1, later calls answer false at once, and the destructor
// sends no signal.
bool RealApplication::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Asks the whole group to end, gives the leader five seconds, then kills the group and waits
// without a limit. Only the leader is reaped here, because only it is our child.
RealApplication::~RealApplication() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // Zero means the child still runs. Its pid ends the loop because it was reaped, and -1 ends it
    // because there is nothing left to wait for.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string describe(const XBox& box) {
    std::ostringstream out;
    out << "(" << box.x << ", " << box.y << ", " << box.width << " x " << box.height << ")";
    return out.str();
}

X11Inspector::X11Inspector(const std::string& display) {
    // xcb_connect returns an object even on failure, with the error held inside it. The setup data
    // may be read only after the error check; otherwise root_ stays XCB_NONE and connected()
    // answers false.
    x_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(x_) == 0)
        root_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
}

X11Inspector::~X11Inspector() {
    if (x_) xcb_disconnect(x_);
}

bool X11Inspector::connected() const {
    return x_ && xcb_connection_has_error(x_) == 0;
}

// Each name costs one round trip, after which the cache answers; this matters because the polling
// waits ask for the same names repeatedly. A failed lookup is cached too, as XCB_NONE. The zero
// passed to the request makes the server create an atom it does not know yet.
xcb_atom_t X11Inspector::atom(const std::string& name) {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        x_, xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr)};
    const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    atoms_[name] = a;
    return a;
}

std::string X11Inspector::atomName(xcb_atom_t a) {
    Freed<xcb_get_atom_name_reply_t> reply{
        xcb_get_atom_name_reply(x_, xcb_get_atom_name(x_, a), nullptr)};
    if (!reply) return {};
    // The name in the reply has no terminating zero, so the string must be built with the length.
    return std::string(xcb_get_atom_name_name(reply.reply),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.reply)));
}

namespace {

// Reads a property made of 32-bit items, asking for at most `length` of them. The result is empty
// when the window is gone, the property is absent (the server then reports format 0) or its items
// have another size, so callers must check before indexing.
std::vector<std::uint32_t> words(xcb_connection_t* x, xcb_window_t w, xcb_atom_t property,
                                 std::uint32_t length, xcb_atom_t* type = nullptr) {
    Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        x, xcb_get_property(x, 0, w, property, XCB_ATOM_ANY, 0, length), nullptr)};
    if (!reply || reply->format != 32) return {};
    if (type) *type = reply->type;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply));
    // The value length is in bytes: a property of two words reports 8, and 8 / 4 gives back 2.
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.reply) / 4);
}

// The server lists children from bottom to top, and stack() depends on that order.
std::vector<xcb_window_t> children(xcb_connection_t* x, xcb_window_t w) {
    Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(x, xcb_query_tree(x, w), nullptr)};
    if (!tree) return {};
    const xcb_window_t* list = xcb_query_tree_children(tree.reply);
    return std::vector<xcb_window_t>(list, list + xcb_query_tree_children_length(tree.reply));
}

}  // namespace

std::vector<xcb_window_t> X11Inspector::windowsOf(pid_t pid) {
    std::vector<xcb_window_t> found;
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    // Clients are the root's children or, under a reparenting manager, inside its frames.
    auto consider = [&](xcb_window_t w) {
        Freed<xcb_get_window_attributes_reply_t> a{
            xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, w), nullptr)};
        if (!a || a->override_redirect || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT ||
            a->map_state == XCB_MAP_STATE_UNMAPPED)
            return false;
        const auto p = words(x_, w, pidAtom, 1);
        if (p.empty()) return false;
        if (static_cast<pid_t>(p[0]) == pid) found.push_back(w);
        return true;
    };
    for (xcb_window_t top : children(x_, root_)) {
        // Without a reparenting manager the client is met here. A frame without a process id falls
        // through to its children and then to their children, which is as deep as the search goes.
        if (consider(top)) continue;
        for (xcb_window_t inner : children(x_, top))
            if (!consider(inner))
                for (xcb_window_t deeper : children(x_, inner)) consider(deeper);
    }
    // XCB and Xlib hand out ids upwards within a connection, so sorting by id puts the windows of
    // one connection in the order they were created. The tree order would change with each raise.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<xcb_window_t> X11Inspector::waitForWindows(pid_t pid, std::size_t count,
                                                       std::chrono::milliseconds limit) {
    std::vector<xcb_window_t> found;
    // The outcome of the wait is dropped on purpose: after a timeout the last list found is
    // returned, so the caller compares its size with what it needs. windowsOf accepts windows that
    // are mapped inside an unmapped parent, hence the extra test for viewable.
    waitLoop(
        [&] {
            found = windowsOf(pid);
            return found.size() >= count &&
                   std::all_of(found.begin(), found.end(),
                               [&](xcb_window_t w) { return viewable(w); });
        },
        limit);
    return found;
}

XBox X11Inspector::geometry(xcb_window_t window) {
    Freed<xcb_get_geometry_reply_t> g{
        xcb_get_geometry_reply(x_, xcb_get_geometry(x_, window), nullptr)};
    // A window's own x and y are relative to its parent, which may be a frame, so its origin is
    // translated to the root instead. A client at (1, 20) in a borderless frame at (100, 50) gives
    // (101, 70).
    Freed<xcb_translate_coordinates_reply_t> at{xcb_translate_coordinates_reply(
        x_, xcb_translate_coordinates(x_, window, root_, 0, 0), nullptr)};
    // A window that has gone gives a box of zeros, not an error.
    if (!g || !at) return {};
    return {at->dst_x, at->dst_y, g->width, g->height};
}

// Climbs parents until the next one is the root, for at most eight levels. The root itself, or a
// window destroyed meanwhile, gives XCB_NONE, which callers pass on: further requests on it fail
// and give their empty result.
xcb_window_t X11Inspector::topLevel(xcb_window_t window) {
    for (int depth = 0; depth < 8; ++depth) {
        Freed<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(x_, xcb_query_tree(x_, window), nullptr)};
        if (!tree) return XCB_NONE;
        if (tree->parent == root_) return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

XBox X11Inspector::outerGeometry(xcb_window_t window) {
    const xcb_window_t top = topLevel(window);
    Freed<xcb_get_geometry_reply_t> g{
        xcb_get_geometry_reply(x_, xcb_get_geometry(x_, top), nullptr)};
    if (!g) return {};
    // The parent is the root, so x and y need no translation, and in X they already name the outer
    // corner of the border. The width leaves the border out: 200 with a border of 2 gives 204.
    return {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
}

// Viewable is stricter than mapped: the ancestors must be mapped as well. A window that no longer
// exists reads as false.
bool X11Inspector::viewable(xcb_window_t window) {
    Freed<xcb_get_window_attributes_reply_t> a{
        xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr)};
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11Inspector::overrideRedirect(xcb_window_t window) {
    Freed<xcb_get_window_attributes_reply_t> a{
        xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr)};
    return a && a->override_redirect;
}

// Prefers the _NET_WM_NAME property and falls back to WM_NAME when that is missing or empty. The
// request length counts 32-bit units, so 1024 reads up to 4096 bytes and a longer title is cut.
std::string X11Inspector::title(xcb_window_t window) {
    for (xcb_atom_t property : {atom("_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
        Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            x_, xcb_get_property(x_, 0, window, property, XCB_ATOM_ANY, 0, 1024), nullptr)};
        if (reply && reply->format == 8 && xcb_get_property_value_length(reply.reply) > 0)
            return std::string(
                static_cast<const char*>(xcb_get_property_value(reply.reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply.reply)));
    }
    return {};
}

std::optional<XSizeHints> X11Inspector::normalHints(xcb_window_t window) {
    const auto v = words(x_, window, XCB_ATOM_WM_NORMAL_HINTS, 18);
    if (v.empty()) return std::nullopt;
    XSizeHints hints;
    // Word 0 holds the flags; a pair is taken only when its flag is set and both its words
    // arrived. With flag 256 and only 15 words, 15 > 16 is false and the base size stays unset
    // instead of being read past the end.
    auto pair = [&](std::uint32_t flag, std::size_t at, std::optional<int>& a,
                    std::optional<int>& b) {
        if ((v[0] & flag) && v.size() > at + 1)
            a = static_cast<int>(v[at]), b = static_cast<int>(v[at + 1]);
    };
    pair(16, 5, hints.minWidth, hints.minHeight);
    pair(32, 7, hints.maxWidth, hints.maxHeight);
    pair(64, 9, hints.widthInc, hints.heightInc);
    pair(256, 15, hints.baseWidth, hints.baseHeight);
    return hints;
}

std::vector<std::string> X11Inspector::netStates(xcb_window_t window) {
    std::vector<std::string> names;
    for (std::uint32_t a : words(x_, window, atom("_NET_WM_STATE"), 32))
        names.push_back(atomName(a));
    return names;
}

bool X11Inspector::hasNetState(xcb_window_t window, const std::string& name) {
    const auto states = netStates(window);
    return std::find(states.begin(), states.end(), name) != states.end();
}

std::optional<std::uint32_t> X11Inspector::wmState(xcb_window_t window) {
    const auto v = words(x_, window, atom("WM_STATE"), 2);
    if (v.empty()) return std::nullopt;
    return v[0];
}

std::vector<xcb_window_t> X11Inspector::stack() {
    std::vector<xcb_window_t> shown;
    for (xcb_window_t w : children(x_, root_))
        if (viewable(w)) shown.push_back(w);
    return shown;
}

int X11Inspector::stackPlace(xcb_window_t window) {
    const auto shown = stack();
    // A window without a top-level gives XCB_NONE, which is never among the root's children, so it
    // ends as -1 like a hidden one. A larger place means nearer the top.
    const auto it = std::find(shown.begin(), shown.end(), topLevel(window));
    return it == shown.end() ? -1 : static_cast<int>(it - shown.begin());
}

xcb_window_t X11Inspector::focusedTopLevel() {
    Freed<xcb_get_input_focus_reply_t> focus{
        xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr)};
    // None and PointerRoot are special values, not windows, so they must be sorted out before the
    // climb. The focus often sits on a child inside the client, which is why topLevel is applied
    // to the rest.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == root_)
        return XCB_NONE;
    return topLevel(focus->focus);
}

// The property names a client window, while focusedTopLevel gives the frame around it. Under a
// reparenting manager, pass this value through topLevel before comparing the two.
xcb_window_t X11Inspector::activeWindow() {
    const auto v = words(x_, root_, atom("_NET_ACTIVE_WINDOW"), 1);
    return v.empty() ? XCB_NONE : v[0];
}

bool X11Inspector::hasWindowManager() {
    Freed<xcb_get_selection_owner_reply_t> owner{
        xcb_get_selection_owner_reply(x_, xcb_get_selection_owner(x_, atom("WM_S0")), nullptr)};
    return owner && owner->owner != XCB_NONE;
}

void X11Inspector::requestNetState(xcb_window_t window, std::uint32_t action,
                                   const std::string& first, const std::string& second) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_WM_STATE");
    event.data.data32[0] = action;
    event.data.data32[1] = atom(first);
    event.data.data32[2] = second.empty() ? XCB_NONE : atom(second);
    event.data.data32[3] = 1;  // an application's request
    // Sent to the root with the substructure masks, the message reaches the client that manages
    // the root's children; the window field tells it which one is meant. Leaving `second` empty
    // sends XCB_NONE, so only one state changes.
    xcb_send_event(x_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x_);
}

// Returns before the size has changed. Under a manager the request is redirected to it, and it may
// choose another size, so wait on geometry() for the result.
void X11Inspector::requestSize(xcb_window_t window, int width, int height) {
    const std::uint32_t values[2] = {static_cast<std::uint32_t>(width),
                                     static_cast<std::uint32_t>(height)};
    xcb_configure_window(x_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(x_);
}

// Success means xdotool did its part, not that the application acted on the key; pressUntil checks
// the effect for that reason.
bool X11Inspector::key(const std::string& display, const std::string& keys) {
    // Through env, so that the display is this one even where the caller has DISPLAY set.
    return runProgram({"env", "DISPLAY=" + display, "xdotool", "key", "--clearmodifiers", keys}) ==
           0;
}

// The pointer is moved first because the press and release carry no position and act wherever it
// stands. It stays at that point afterwards.
void X11Inspector::click(int px, int py) {
    xcb_test_fake_input(x_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0);
    xcb_test_fake_input(x_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x_);
}

std::vector<std::uint32_t> X11Inspector::pixels(const XBox& box) {
    std::vector<std::uint32_t> out;
    if (box.width <= 0 || box.height <= 0) return out;
    auto* image = xcb_get_image_reply(
        x_,
        xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(box.x),
                      static_cast<std::int16_t>(box.y), static_cast<std::uint16_t>(box.width),
                      static_cast<std::uint16_t>(box.height), ~0u),
        nullptr);
    const int count = box.width * box.height;
    // Guards the loop against a failed request and against a screen whose pixels take fewer than
    // four bytes; both give an empty result.
    if (image && xcb_get_image_data_length(image) >= count * 4) {
        const auto* d = xcb_get_image_data(image);
        out.reserve(static_cast<std::size_t>(count));
        // The bytes of a pixel are read as blue, green, red and one unused: 33 22 11 00 in
        // hexadecimal becomes 0x112233.
        for (int i = 0; i < count; ++i)
            out.push_back(std::uint32_t{d[i * 4 + 2]} << 16 | std::uint32_t{d[i * 4 + 1]} << 8 |
                          d[i * 4]);
    }
    std::free(image);
    return out;
}

void X11Inspector::watchFrame(xcb_window_t window) {
    const xcb_window_t top = topLevel(window);
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Replaces this connection's own event mask on the window; masks chosen by other clients stay
    // as they are.
    xcb_change_window_attributes(x_, top, XCB_CW_EVENT_MASK, &mask);
    // Sets the mask before anything the caller asks for next; what came before is no
    // evidence.
    Freed<xcb_get_input_focus_reply_t> sync{
        xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr)};
    // Drains the notices that arrived before the round trip ended, so that the clear below
    // discards them. The subscript there also creates the entry, without which readFrameNotices
    // records nothing for this window.
    readFrameNotices();
    frameBoxes_[top].clear();
}

// Does not wait: it judges the notices received up to now, so poll it for a change still to come.
// The top-level is looked up afresh, so a window given a new frame after watchFrame counts as
// unwatched and gives false.
bool X11Inspector::frameWas(xcb_window_t window,
                            const std::function<bool(const XBox&)>& condition) {
    readFrameNotices();
    const auto boxes = frameBoxes_.find(topLevel(window));
    return boxes != frameBoxes_.end() &&
           std::any_of(boxes->second.begin(), boxes->second.end(), condition);
}

void X11Inspector::readFrameNotices() {
    // Empties the connection's whole event queue and frees every event, including kinds it does
    // not record. A test reading events from connection() would miss those taken here.
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_)) {
        // The top bit marks events sent by another client; masking it lets both kinds through.
        if ((event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            auto boxes = frameBoxes_.find(e->window);
            // A window selected for its own changes is reported with both fields equal. The box
            // adds the border as outerGeometry does, so the two can be compared.
            if (boxes != frameBoxes_.end() && e->event == e->window)
                boxes->second.push_back(
                    {e->x, e->y, e->width + 2 * e->border_width, e->height + 2 * e->border_width});
        }
        std::free(event);
    }
}

std::string X11Inspector::describeStack() {
    std::ostringstream out;
    for (xcb_window_t w : stack()) {
        out << std::hex << "0x" << w << std::dec << " " << describe(outerGeometry(w))
            << (overrideRedirect(w) ? " override-redirect" : "") << "\n";
    }
    return out.str();
}

// GTEST_SKIP and the ASSERT macros return from this function, so each step may rely on the ones
// before it. The manager is running before any application starts, so it handles their windows
// from the first map.
void RealAppsTest::SetUp() {
    if (underWindowManager() && !WindowManagerProcess::available())
        GTEST_SKIP() << "openbox is not installed";
    std::string error;
    server = XvfbServer::start(screenWidth, screenHeight, &error);
    ASSERT_TRUE(server) << error;
    if (underWindowManager()) {
        windowManager = WindowManagerProcess::start(server->display());
        ASSERT_TRUE(windowManager) << "openbox did not start on " << server->display();
    }
    inspector = std::make_unique<X11Inspector>(server->display());
    ASSERT_TRUE(inspector->connected());
}

// Clients go before the server they are connected to, and the daemon goes first, so it does not
// see the applications' windows close. This also runs after a failed or skipped SetUp, where
// resetting an empty pointer does nothing.
void RealAppsTest::TearDown() {
    daemon.reset();
    apps.clear();
    windowManager.reset();
    inspector.reset();
    server.reset();
}

// Failures here do not end the test, so the caller must check for null. An application that shows
// too few windows is still owned by the local pointer and is stopped on return.
RealApplication* RealAppsTest::startApp(const std::vector<std::string>& argv, std::size_t windows) {
    std::string error;
    auto app = RealApplication::start(argv, server->display(), folder.path(), &error);
    if (!app) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    const auto found = inspector->waitForWindows(app->pid(), windows);
    if (found.size() < windows) {
        ADD_FAILURE() << argv.front() << " showed " << found.size() << " of " << windows
                      << " windows (its output is in " << folder.path() << "/" << argv.front()
                      << ".log)";
        return nullptr;
    }
    apps.push_back(std::move(app));
    // The application stays at its address when the vector grows, because the vector holds
    // pointers; this one is valid until TearDown clears the list.
    return apps.back().get();
}

std::vector<xcb_window_t> RealAppsTest::windowsOf(const RealApplication& app) {
    return inspector->windowsOf(app.pid());
}

// A failed ASSERT returns from this function only, so the test body goes on unless it checks for a
// fatal failure. The daemon must print a line before the first request is sent.
void RealAppsTest::startDaemon(std::size_t windows) {
    daemon = std::make_unique<DaemonProcess>(
        test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
        std::vector<std::string>{"--backend", "x11", "--socket", socketPath(), "--data-dir",
                                 folder.path() + "/data"},
        server->display());
    ASSERT_TRUE(daemon->waitForOutput("\n")) << daemon->errors();
    // Polls state(), so each round brings a live sync and can pick up windows that have just
    // appeared.
    ASSERT_TRUE(waitFor([&] { return state().windows.size() >= windows; }))
        << "the model holds " << peek().windows.size() << " of " << windows << " windows";
}

IPCResponse RealAppsTest::request(OrvaneCommand command) {
    return orvane::testing::requestOrFail(std::move(command), socketPath());
}

// Only the state that comes with the answer matters; the id in the command belongs to none of the
// test applications. An answer without a state gives an empty model, which looks the same as one
// holding no windows.
OrvaneState RealAppsTest::peek() {
    return request(commands::CancelExpectedTab{"org.example.nothing"})
        .state.value_or(OrvaneState{});
}

OrvaneState RealAppsTest::state() {
    return request(commands::GetState{}).state.value_or(OrvaneState{});
}

void RealAppsTest::tile() {
    // Naming the member directly keeps the temporary returned by peek() alive for the whole loop.
    // Calling a function on that result here would not, before C++23.
    for (const auto& display : peek().displays) {
        auto answer = request(commands::SetDisplayMode{display.uuid, DisplayMode::tiled});
        ASSERT_TRUE(answer.ok) << answer.error.value_or("");
    }
}

// Computes the expected places from the model with the layout engine and asks the X server
// nothing. Displays and layouts come from one snapshot so that they agree; a display without a
// layout, or whose layout gives no result, adds no windows.
std::map<std::uint32_t, Rect> RealAppsTest::laidOutFrames() {
    std::map<std::uint32_t, Rect> frames;
    const OrvaneState now = peek();
    const DisplayLayouts layouts = now.activeLayouts();
    for (const auto& display : now.displays) {
        auto layout = layouts.find(display.uuid);
        if (layout == layouts.end()) continue;
        auto resolved = PaneLayoutEngine::computeLayout(layout->second, display.visibleFrame);
        if (!resolved) continue;
        frames.insert(resolved->visibleWindowFrames.begin(), resolved->visibleWindowFrames.end());
    }
    return frames;
}

bool RealAppsTest::tracked(xcb_window_t window, std::chrono::milliseconds limit) {
    // Uses peek() so that the polling does not itself cause the sync that would make the window
    // known.
    return waitFor([&] { return peek().windows.contains(window); }, limit);
}

bool RealAppsTest::waitFor(const std::function<bool()>& condition,
                           std::chrono::milliseconds limit) {
    return waitLoop(condition, limit);
}

// Each press gets four seconds to take effect, so the default of four presses can last about 16
// seconds. A key that cannot be sent ends the attempt at once, and zero presses only test the
// condition.
bool RealAppsTest::pressUntil(const std::string& keys, const std::function<bool()>& condition,
                              int presses) {
    for (int i = 0; i < presses; ++i) {
        if (condition()) return true;
        if (!inspector->key(server->display(), keys)) return false;
        if (waitFor(condition, std::chrono::seconds(4))) return true;
    }
    return condition();
}

// GoogleTest appends this to the test's name and accepts only letters, digits and underscores,
// with a different name for each parameter.
std::string managerName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "UnderOpenbox" : "WithoutWindowManager";
}

}  // namespace orvane::test
