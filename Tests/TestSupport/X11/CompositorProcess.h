#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "TestSupport/X11/SelectionOwnerProcess.h"

namespace orvane::test {

/// `xcompmgr` on a test's X server, stopped when the object goes.
class CompositorProcess final : public SelectionOwnerProcess {
  public:
    /// Started and compositing (it owns the screen's _NET_WM_CM_S0 selection) within 10 s;
    /// none otherwise. Its complaints about windows that went away go to /dev/null.
    static std::unique_ptr<CompositorProcess> start(const std::string& display) {
        std::unique_ptr<CompositorProcess> process(new CompositorProcess);
        if (!process->SelectionOwnerProcess::start(display, {"xcompmgr"}, "_NET_WM_CM_S0"))
            return nullptr;
        return process;
    }

  private:
    CompositorProcess() = default;
};

/// `openbox`, a reparenting window manager, on a test's X server, stopped when the object
/// goes.
class WindowManagerProcess final : public SelectionOwnerProcess {
  public:
    /// Whether the window manager is installed here.
    static bool available() { return std::system("command -v openbox >/dev/null 2>&1") == 0; }
    /// Started and managing the screen (it owns the WM_S0 selection) within 10 s; none
    /// otherwise.
    static std::unique_ptr<WindowManagerProcess> start(const std::string& display) {
        std::unique_ptr<WindowManagerProcess> process(new WindowManagerProcess);
        if (!process->SelectionOwnerProcess::start(display, {"openbox", "--sm-disable"}, "WM_S0"))
            return nullptr;
        return process;
    }

  private:
    WindowManagerProcess() = default;
};

/// `trayer`, a system tray, along the top edge of a test's X server (its right end), 24
/// pixels high, stopped when the object goes.
class SystemTrayProcess final : public SelectionOwnerProcess {
  public:
    /// Started and owning the screen's _NET_SYSTEM_TRAY_S0 selection within 10 s; none
    /// otherwise.
    static std::unique_ptr<SystemTrayProcess> start(const std::string& display) {
        std::unique_ptr<SystemTrayProcess> process(new SystemTrayProcess);
        if (!process->SelectionOwnerProcess::start(display,
                                                   {"trayer", "--edge", "top", "--align", "right",
                                                    "--widthtype", "request", "--height", "24"},
                                                   "_NET_SYSTEM_TRAY_S0"))
            return nullptr;
        return process;
    }

    /// Where a window the tray embeds sits on the screen (root coordinates).
    struct Icon {
        int x = 0, y = 0, width = 0, height = 0;
    };
    /// The icon named `name` (WM_NAME) that a window other than the root holds, if any.
    static std::optional<Icon> dockedIcon(xcb_connection_t* x, const std::string& name) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        return find(x, root, root, name, false);
    }

    /// The icon once the tray has stopped laying it out (the same place for 300 ms: the
    /// tray moves its icons while it grows to fit the first), waiting at most 10 s.
    static std::optional<Icon> settledIcon(xcb_connection_t* x, const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::optional<Icon> last;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto now = dockedIcon(x, name);
            if (now && last && now->x == last->x && now->y == last->y &&
                now->width == last->width && now->height == last->height)
                return now;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return std::nullopt;
    }

  private:
    SystemTrayProcess() = default;

    static std::optional<Icon> find(xcb_connection_t* x, xcb_window_t root, xcb_window_t under,
                                    const std::string& name, bool inTray) {
        auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, under), nullptr);
        if (!tree) return std::nullopt;
        std::optional<Icon> found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const xcb_window_t w = children[i];
            auto* title = xcb_get_property_reply(
                x, xcb_get_property(x, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
            const bool named =
                title &&
                std::string(static_cast<const char*>(xcb_get_property_value(title)),
                            static_cast<std::size_t>(xcb_get_property_value_length(title))) == name;
            std::free(title);
            if (inTray && named) {
                auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr);
                auto* at = xcb_translate_coordinates_reply(
                    x, xcb_translate_coordinates(x, w, root, 0, 0), nullptr);
                if (g && at) found = Icon{at->dst_x, at->dst_y, g->width, g->height};
                std::free(g);
                std::free(at);
            } else {
                found = find(x, root, w, name, inTray || under != root);
            }
        }
        std::free(tree);
        return found;
    }
};

}  // namespace orvane::test
