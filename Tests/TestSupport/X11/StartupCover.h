#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace orvane::test {

/// Whether a screen-sized override-redirect window is mapped on `root`: the cover the daemon
/// shows while it lays out the desktop at start-up (it takes every press), or one of our
/// full-screen panels.
inline bool screenCovered(xcb_connection_t* x, xcb_window_t root, int width, int height) {
    bool found = false;
    auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        auto* a =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr);
        auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
        found = a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && a->override_redirect &&
                g->width == width && g->height == height;
        std::free(a);
        std::free(g);
    }
    std::free(tree);
    return found;
}

/// The start-up cover may come a while after the daemon answers, and stays up for its least
/// time: true once no screen-sized panel has been mapped for a second, false after 10 s.
inline bool waitUntilUncovered(xcb_connection_t* x, xcb_window_t root, int width, int height) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(10);
    auto clearSince = clock::now();
    while (clock::now() < deadline) {
        if (screenCovered(x, root, width, height))
            clearSince = clock::now();
        else if (clock::now() - clearSince >= std::chrono::seconds(1))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace orvane::test
