// orvane-testclient: an X client that opens windows as a test or a demo asks, scripted
// over standard input one command a line, answering each with one line once the server
// has handled it:
//
//   window NAME [x= y= w= h=] [class=C] [instance=I] [pid=N] [min=WxH] [max=WxH] [inc=WxH]
//               [base=WxH] [transient=OWNER] [delete=0|1] [type=normal|dialog|utility|dock|desktop]
//               [modal=1] [strut=LEFT,RIGHT,TOP,BOTTOM] [unmapped=1] [override=1] [color=RRGGBB]
//               [title=REST OF THE LINE]
//                                      -> "window NAME XID"
//   move NAME X Y | resize NAME W H | map NAME | unmap NAME | iconify NAME | raise NAME
//   title NAME TEXT | destroy NAME | color NAME RRGGBB (repaints the window)
//   strut NAME LEFT,RIGHT,TOP,BOTTOM (plain _NET_WM_STRUT)
//   wmstate NAME STATE (WM_STATE's first word, as a window manager sets it)
//                                      -> "ok"
//   geometry NAME                      -> "geometry NAME X Y W H" (root coordinates)
//   exit [STATUS]
//
// A window manager's (or anyone's) WM_DELETE_WINDOW message closes the window and prints
// "deleted NAME". Failures answer "error TEXT". Standard input's end ends the program.
//
// `--run "COMMAND"` (repeatable) runs commands at start, as a desktop entry's Exec line
// gives them; standard input is then not read, and the program runs until it is killed or
// its display goes.

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These three are shared by the helpers below without a lock, since everything runs on main's
// thread. main sets the connection and the screen before the first command runs.
xcb_connection_t* connection = nullptr;
xcb_screen_t* screen = nullptr;
// Script names to open windows. openWindow adds an entry after the server has handled the
// creation; the destroy command and a delete message take it out, after which the name can be used
// again.
std::map<std::string, xcb_window_t> windows;

// Each call is a blocking round trip, with nothing cached. The 0 lets the server create an atom it
// does not have yet, so XCB_NONE comes back only when the reply itself fails.
xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// Flushed line by line, because stdout into a pipe is block-buffered and whoever drives the
// program would wait for an answer still sitting in the buffer.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// A barrier: the server handles one connection's requests in order, so once this reply is in, all
// requests sent earlier have been handled. The reply's content is of no interest; a failed one is
// null, which free accepts.
void sync() {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// "640x480" gives 640 and 480; "640" alone is refused. In openWindow a refused pair falls through
// the chain of options and is reported as a bad option.
bool parsePair(const std::string& text, std::int32_t& a, std::int32_t& b) {
    return std::sscanf(text.c_str(), "%dx%d", &a, &b) == 2;
}

// Writes the same bytes twice: as the UTF-8 name newer window managers read and as the older
// WM_NAME. Lengths are in bytes, since the format is 8 bits.
void setText(xcb_window_t w, const std::string& title) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"),
                        atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(title.size()),
                        title.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
}

std::optional<xcb_window_t> named(const std::string& name) {
    auto it = windows.find(name);
    if (it == windows.end()) return std::nullopt;
    return it->second;
}

// Reads the options left in `in`, then creates the window and its properties. Every error return
// comes before the first request that creates anything, so a refused line leaves no window and no
// entry behind. When an option is repeated, the last one holds.
std::string openWindow(const std::string& name, std::istringstream& in) {
    if (name.empty()) return "error window needs a name";
    if (windows.count(name)) return "error window " + name + " exists";
    std::int32_t x = 100, y = 100, w = 400, h = 300;
    std::string cls = "OrvaneTest", instance = "orvane-testclient", title, type = "normal";
    std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    std::optional<std::pair<std::int32_t, std::int32_t>> minSize, maxSize, inc, base;
    std::optional<xcb_window_t> transient;
    bool deletable = true, modal = false, unmapped = false, overrideRedirect = false, keys = false;
    std::uint32_t color = 0x000000;
    std::optional<std::vector<std::uint32_t>> strut;
    std::string word;
    while (in >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) return "error bad option " + word;
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        std::int32_t a = 0, b = 0;
        // The title takes the rest of the line, so it has to be the last option. For "title=My
        // Window" the word read is "title=My" and getline returns " Window" with its blank, which
        // joins to "My Window". Other values cannot contain blanks.
        if (key == "title") {
            std::string rest;
            std::getline(in, rest);
            title = value + rest;
            break;
        }
        // atoi gives 0 for text that is no number: for x and y that is a valid position, while for
        // w and h the size check after the loop refuses it.
        if (key == "x")
            x = std::atoi(value.c_str());
        else if (key == "y")
            y = std::atoi(value.c_str());
        else if (key == "w")
            w = std::atoi(value.c_str());
        else if (key == "h")
            h = std::atoi(value.c_str());
        else if (key == "class")
            cls = value;
        else if (key == "instance")
            instance = value;
        else if (key == "pid")
            pid = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "min" && parsePair(value, a, b))
            minSize = {a, b};
        else if (key == "max" && parsePair(value, a, b))
            maxSize = {a, b};
        else if (key == "inc" && parsePair(value, a, b))
            inc = {a, b};
        else if (key == "base" && parsePair(value, a, b))
            base = {a, b};
        else if (key == "transient") {
            // The owner must be open already, because the property stores its window id and not
            // its name.
            transient = named(value);
            if (!transient) return "error no window " + value;
        } else if (key == "delete")
            deletable = value != "0";
        else if (key == "type")
            type = value;
        else if (key == "modal")
            modal = value != "0";
        else if (key == "unmapped")
            unmapped = value != "0";
        else if (key == "keys")
            keys = value != "0";
        else if (key == "override")
            overrideRedirect = value != "0";
        else if (key == "color")
            color = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
        else if (key == "strut") {
            std::uint32_t l, r, t, bo;
            if (std::sscanf(value.c_str(), "%u,%u,%u,%u", &l, &r, &t, &bo) != 4)
                return "error bad strut " + value;
            strut = std::vector<std::uint32_t>{l, r, t, bo};
        } else
            return "error bad option " + word;
    }
    // Checked before any request, as X refuses windows without width or height.
    if (w < 1 || h < 1) return "error bad size";

    const xcb_window_t window = xcb_generate_id(connection);
    // A 24-bit TrueColor screen (Xvfb's) takes the colour as the pixel value.
    const std::uint32_t values[3] = {color, overrideRedirect ? 1u : 0u,
                                     XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                         XCB_EVENT_MASK_PROPERTY_CHANGE |
                                         (keys ? std::uint32_t{XCB_EVENT_MASK_KEY_PRESS} : 0u)};
    // The values must stand in the order of their mask bits, lowest first: background pixel,
    // override-redirect, event mask. Adding an attribute means putting its value at the matching
    // place in the array.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // This and the other properties are set before the window is mapped, so a window manager finds
    // them complete when it handles the map request.
    setText(window, title);
    // WM_CLASS is two strings, instance first, each ended by a null byte. Appending the nulls as
    // characters keeps them in the string and in its size: instance "a" and class "B" make 4
    // bytes.
    std::string classBytes = instance + '\0' + cls + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(classBytes.size()),
                        classBytes.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);

    // WM_NORMAL_HINTS: flags, 4 obsolete words, min, max, increments, aspects, base, gravity.
    std::uint32_t hints[18] = {0};
    hints[0] = 1 | 4;  // USPosition, PPosition: placed where asked
    // Each given size sets its flag and fills its two words; the commas make all three assignments
    // one statement under the if. With min=200x100 the flags become 1 | 4 | 16 = 21 and words 5
    // and 6 hold 200 and 100. Words without their flag are ignored by readers.
    if (minSize)
        hints[0] |= 16, hints[5] = static_cast<std::uint32_t>(minSize->first),
                        hints[6] = static_cast<std::uint32_t>(minSize->second);
    if (maxSize)
        hints[0] |= 32, hints[7] = static_cast<std::uint32_t>(maxSize->first),
                        hints[8] = static_cast<std::uint32_t>(maxSize->second);
    if (inc)
        hints[0] |= 64, hints[9] = static_cast<std::uint32_t>(inc->first),
                        hints[10] = static_cast<std::uint32_t>(inc->second);
    if (base)
        hints[0] |= 256, hints[15] = static_cast<std::uint32_t>(base->first),
                         hints[16] = static_cast<std::uint32_t>(base->second);
    // The old position and size words are filled too, for readers that still look at them.
    hints[1] = static_cast<std::uint32_t>(x), hints[2] = static_cast<std::uint32_t>(y);
    hints[3] = static_cast<std::uint32_t>(w), hints[4] = static_cast<std::uint32_t>(h);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    if (transient)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &*transient);
    // Announcing WM_DELETE_WINDOW makes a window manager send a message, which handle() answers.
    // With delete=0 the property is missing, and a manager that wants the window closed has to
    // kill the client's connection.
    if (deletable) {
        const xcb_atom_t protocol = atom("WM_DELETE_WINDOW");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("WM_PROTOCOLS"),
                            XCB_ATOM_ATOM, 32, 1, &protocol);
    }
    // type=dialog becomes _NET_WM_WINDOW_TYPE_DIALOG. The word is not checked against the known
    // types. The cast to unsigned char is needed because toupper is undefined for negative values.
    const std::string typeName = "_NET_WM_WINDOW_TYPE_" + [&] {
        std::string upper;
        for (char ch : type)
            upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
        return upper;
    }();
    const xcb_atom_t typeAtom = atom(typeName.c_str());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &typeAtom);
    // Writing the state property directly works only before mapping; once a window is managed,
    // state changes are asked for by a message to the root.
    if (modal) {
        const xcb_atom_t state = atom("_NET_WM_STATE_MODAL");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"),
                            XCB_ATOM_ATOM, 32, 1, &state);
    }
    if (strut) {
        std::uint32_t partial[12] = {(*strut)[0], (*strut)[1], (*strut)[2], (*strut)[3], 0, 0,
                                     0,           0,           0,           0,           0, 0};
        const std::uint32_t rootW = screen->width_in_pixels - 1,
                            rootH = screen->height_in_pixels - 1;
        // After the four widths come start and end pairs for left, right, top and bottom. The
        // starts stay 0 and the ends are the last pixel of the edge: on a 1920 × 1080 root, 1079
        // for left and right and 1919 for top and bottom.
        partial[5] = rootH, partial[7] = rootH, partial[9] = rootW, partial[11] = rootW;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                            atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, partial);
    }
    if (!unmapped) xcb_map_window(connection, window);
    // Waits for the server before the name is recorded and answered, so a test that reads the
    // answer can find the window from another connection at once.
    sync();
    windows[name] = window;
    return "window " + name + " " + std::to_string(window);
}

// A window manager may put the window inside a frame, and then the plain geometry gives a position
// relative to that frame. The position therefore comes from translating the window's own corner to
// the root, and only the size from the geometry. Either reply may be null, which gives the error
// line.
std::string geometry(const std::string& name, xcb_window_t w) {
    auto* g = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, w), nullptr);
    auto* t = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, w, screen->root, 0, 0), nullptr);
    std::string line = "error no geometry";
    if (g && t)
        line = "geometry " + name + " " + std::to_string(t->dst_x) + " " +
               std::to_string(t->dst_y) + " " + std::to_string(g->width) + " " +
               std::to_string(g->height);
    std::free(g);
    std::free(t);
    return line;
}

// Sends a request to the window manager: the event goes to the root with the two substructure
// masks, which is where a manager listens. The event is zeroed first, so the data words not set
// here go out as 0.
void sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t first) {
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    ev.data.data32[0] = first;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
}

/// Runs one command line; false to exit (with `status`).
bool run(const std::string& line, int& status) {
    std::istringstream in(line);
    std::string command, name;
    in >> command >> name;
    // A blank line is skipped without an answer.
    if (command.empty()) return true;
    // Exit prints nothing. A missing status, or one that is no number, gives 0.
    if (command == "exit") {
        status = name.empty() ? 0 : std::atoi(name.c_str());
        return false;
    }
    // Handled before the lookup below, since here the name must not exist yet. The stream already
    // stands behind the name, so openWindow reads the options from there.
    if (command == "window") {
        say(openWindow(name, in));
        return true;
    }
    // All commands from here on act on an open window, so an unknown name is reported before an
    // unknown command.
    auto w = named(name);
    if (!w) {
        say("error no window " + name);
        return true;
    }
    std::int32_t a = 0, b = 0;
    // The arguments are read as part of the condition, so "move a 10" without a Y matches no
    // branch and is answered "error bad command move".
    if (command == "move" && (in >> a >> b)) {
        // The value list holds 32-bit words. A negative position wraps, and the server reads the
        // low 16 bits as signed, so -10 arrives as -10.
        const std::uint32_t v[2] = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
        xcb_configure_window(connection, *w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, v);
    } else if (command == "resize" && (in >> a >> b) && a > 0 && b > 0) {
        const std::uint32_t v[2] = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
        xcb_configure_window(connection, *w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, v);
    } else if (command == "map") {
        xcb_map_window(connection, *w);
    } else if (command == "unmap") {
        // Withdrawing, as ICCCM asks: the unmap, and a synthetic notice to the root.
        xcb_unmap_window(connection, *w);
        // The real unmap tells a window manager nothing when the window was already unmapped, as
        // an iconified one is; this sent event tells it in both cases.
        xcb_unmap_notify_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_UNMAP_NOTIFY;
        ev.event = screen->root;
        ev.window = *w;
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ev));
    } else if (command == "iconify") {
        // 3 is ICCCM's IconicState.
        sendToRoot(*w, atom("WM_CHANGE_STATE"), 3);
    } else if (command == "raise") {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection, *w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    } else if (command == "title") {
        // getline keeps the blank after the name. Just that one is removed, so further leading
        // blanks belong to the title.
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        setText(*w, rest);
    } else if (std::string hex; command == "color" && (in >> hex)) {
        const auto pixel = static_cast<std::uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
        xcb_change_window_attributes(connection, *w, XCB_CW_BACK_PIXEL, &pixel);
        // A new background pixel does not repaint what is already shown. Clearing does, and a
        // width and height of 0 reach to the window's far edges.
        xcb_clear_area(connection, 0, *w, 0, 0, 0, 0);
    } else if (command == "destroy") {
        xcb_destroy_window(connection, *w);
        windows.erase(name);
    } else if (std::string value; command == "strut" && (in >> value)) {
        std::uint32_t v[4];
        if (std::sscanf(value.c_str(), "%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3]) != 4) {
            say("error bad strut " + value);
            return true;
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, *w, atom("_NET_WM_STRUT"),
                            XCB_ATOM_CARDINAL, 32, 4, v);
    } else if (command == "wmstate" && (in >> a)) {
        // WM_STATE holds two words, the state and an icon window (none here), and uses its own
        // atom as the property's type.
        const std::uint32_t state[2] = {static_cast<std::uint32_t>(a), XCB_NONE};
        const xcb_atom_t wmState = atom("WM_STATE");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, *w, wmState, wmState, 32, 2, state);
    } else if (command == "geometry") {
        // Answers with its own line, so it returns before the common "ok".
        sync();
        say(geometry(name, *w));
        return true;
    } else {
        say("error bad command " + command);
        return true;
    }
    // Reached by the commands that changed something: "ok" is printed only after the server has
    // handled the change.
    sync();
    say("ok");
    return true;
}

void handle(xcb_generic_event_t* event) {
    // The top bit of the type marks events sent by another client. It is masked off, as delete
    // messages come that way: 161 & 0x7F is 33, a client message.
    if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
        // Windows opened with keys=1 tell each key press: "key <name> <keycode> <state>".
        const auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
        for (const auto& [name, window] : windows)
            if (window == e->event)
                say("key " + name + " " + std::to_string(e->detail) + " " +
                    std::to_string(e->state));
        return;
    }
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return;
    const auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
    // Interned once, at the first client message, so later ones cost no round trip.
    static const xcb_atom_t protocols = atom("WM_PROTOCOLS"), del = atom("WM_DELETE_WINDOW");
    if (e->type != protocols || e->data.data32[0] != del) return;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (it->second != e->window) continue;
        // Copied before the erase, which frees the entry that owns the name. The erase also ends
        // the iterator's validity, so the function returns without going on with the loop.
        const std::string name = it->first;
        xcb_destroy_window(connection, e->window);
        windows.erase(it);
        sync();
        say("deleted " + name);
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = nullptr;
    std::vector<std::string> script;
    // Stops one before the end, so an option in last place without a value is passed over; unknown
    // arguments are skipped too. A null display makes xcb use the DISPLAY variable.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--display") == 0)
            display = argv[++i];
        else if (std::strcmp(argv[i], "--run") == 0)
            script.emplace_back(argv[++i]);
    }
    int screenNumber = 0;
    connection = xcb_connect(display, &screenNumber);
    // xcb_connect returns an object even on failure, so the error has to be asked for.
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "orvane-testclient: cannot connect to the X display\n");
        return 1;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to the screen the display name chose: for ":0.1" one step from the first.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    screen = it.data;
    // Tells the driver that the connection stands, before any command is answered.
    say("ready " + std::to_string(::getpid()));

    std::string pending;
    int status = 0;
    for (const auto& line : script)
        if (!run(line, status)) {
            xcb_disconnect(connection);
            return status;
        }
    for (;;) {
        // The queue is emptied before poll, because waiting for a reply can already have read
        // events from the socket. The descriptor would then stay quiet with events still waiting
        // inside xcb.
        while (auto* event = xcb_poll_for_event(connection)) {
            handle(event);
            std::free(event);
        }
        if (xcb_connection_has_error(connection)) return 1;
        pollfd fds[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(connection), POLLIN, 0}};
        if (!script.empty()) fds[0].fd = -1;  // poll passes over a negative descriptor
        // The 200 ms limit makes the loop look at the queue and the connection again even when
        // neither descriptor stirs. A poll broken off by a signal simply starts another round.
        if (::poll(fds, 2, 200) < 0) continue;
        // A closed pipe may report only the hang-up. It is read as well, and the read of 0 bytes
        // then ends the loop.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const auto n = ::read(0, buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            // One read may bring several lines or part of one. After "map a\nunm" the first line
            // runs and "unm" stays in `pending` until its end arrives.
            while ((end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!run(line, status)) {
                    xcb_disconnect(connection);
                    return status;
                }
            }
        }
    }
    xcb_disconnect(connection);
    return status;
}
