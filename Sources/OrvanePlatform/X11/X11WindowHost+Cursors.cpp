/*
 * Turns cursor names into X cursors and shows the top of a stack of names on the host's windows. A
 * name is looked up in a table of candidates, the first one that loads is cached under that name,
 * and each change of the stack's top is applied to every entry of windows_ and then flushed. The
 * top is read without a check, so cursorStack_ has to hold at least one name before any of this
 * runs.
 */
#include <xcb/xcb_cursor.h>
#include <xcb/xfixes.h>

#include "X11/X11WindowHost.h"

namespace orvane::platform {

std::vector<std::string> X11WindowHost::cursorNames(const std::string& name) {
    // Freedesktop theme names first, then the classic cursor-font name that any server
    // has, so that a missing theme still gives a fitting shape.
    static const std::map<std::string, std::vector<std::string>> names = {
        {"arrow", {"default", "left_ptr"}},
        {"IBeam", {"text", "xterm"}},
        {"crosshair", {"crosshair", "cross"}},
        {"pointingHand", {"pointer", "hand2"}},
        {"openHand", {"grab", "openhand", "hand1"}},
        {"closedHand", {"grabbing", "closedhand", "fleur"}},
        {"operationNotAllowed", {"not-allowed", "crossed_circle", "X_cursor"}},
        {"dragCopy", {"copy", "dnd-copy", "plus"}},
        {"resizeLeftRight", {"ew-resize", "col-resize", "sb_h_double_arrow"}},
        {"resizeLeft", {"w-resize", "left_side"}},
        {"resizeRight", {"e-resize", "right_side"}},
        {"resizeUpDown", {"ns-resize", "row-resize", "sb_v_double_arrow"}},
        {"resizeUp", {"n-resize", "top_side"}},
        {"resizeDown", {"s-resize", "bottom_side"}},
        {"frameResize:left", {"ew-resize", "left_side"}},
        {"frameResize:right", {"ew-resize", "right_side"}},
        {"frameResize:top", {"ns-resize", "top_side"}},
        {"frameResize:bottom", {"ns-resize", "bottom_side"}},
        {"frameResize:topLeft", {"nwse-resize", "top_left_corner"}},
        {"frameResize:bottomRight", {"nwse-resize", "bottom_right_corner"}},
        {"frameResize:topRight", {"nesw-resize", "top_right_corner"}},
        {"frameResize:bottomLeft", {"nesw-resize", "bottom_left_corner"}},
    };
    // An unknown name gets the arrow's candidates. The "arrow" entry must stay in the table, since
    // at() throws without it.
    auto it = names.find(name);
    return it != names.end() ? it->second : names.at("arrow");
}

xcb_cursor_t X11WindowHost::cursorFor(const std::string& name) {
    if (auto it = cursors_.find(name); it != cursors_.end()) return it->second;
    xcb_cursor_t cursor = XCB_NONE;
    if (cursorContext_)
        for (const auto& candidate : cursorNames(name)) {
            cursor = xcb_cursor_load_cursor(cursorContext_, candidate.c_str());
            if (cursor != XCB_NONE) break;
        }
    // Named after our own name, so that the shape can be told apart on the server.
    if (cursor != XCB_NONE)
        xcb_xfixes_set_cursor_name(x_.raw(), cursor, static_cast<std::uint16_t>(name.size()),
                                   name.data());
    // A failure is cached as well: a name for which nothing loaded keeps XCB_NONE and is not tried
    // again while the entry stands.
    cursors_[name] = cursor;
    return cursor;
}

void X11WindowHost::applyCursor(xcb_window_t window) {
    const xcb_cursor_t cursor = cursorFor(cursorStack_.back());
    // XCB_NONE is a valid value here: the window then shows its parent's cursor.
    xcb_change_window_attributes(x_.raw(), window, XCB_CW_CURSOR, &cursor);
}

void X11WindowHost::set(const std::string& name) {
    // Replaces the top only, so a later pop still returns to the name beneath it.
    cursorStack_.back() = name;
    for (const auto& [id, window] : windows_) applyCursor(id);
    x_.flush();
}

void X11WindowHost::push(const std::string& name) {
    cursorStack_.push_back(name);
    for (const auto& [id, window] : windows_) applyCursor(id);
    x_.flush();
}

void X11WindowHost::pop() {
    // The bottom name is never removed, so a pop without a matching push does nothing and back()
    // stays valid.
    if (cursorStack_.size() <= 1) return;
    cursorStack_.pop_back();
    for (const auto& [id, window] : windows_) applyCursor(id);
    x_.flush();
}

std::string X11WindowHost::current() const {
    return cursorStack_.back();
}

}  // namespace orvane::platform
