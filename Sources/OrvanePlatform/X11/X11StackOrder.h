#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvane::platform {

/// Windows bottom to top, with each one's place known without a walk: the reads that sort a
/// few windows by their stacking ask it once per window, and a restack that leaves a window
/// where it was changes nothing.
class X11StackOrder {
  public:
    X11StackOrder() = default;
    explicit X11StackOrder(std::vector<xcb_window_t> windows) { assign(std::move(windows)); }

    const std::vector<xcb_window_t>& list() const { return list_; }
    bool empty() const { return list_.empty(); }
    bool contains(xcb_window_t window) const { return at_.count(window) != 0; }
    /// Where `window` stands from the bottom (its first place, should a list name it twice).
    std::optional<std::size_t> position(xcb_window_t window) const;
    /// The window just below `window` (XCB_NONE at the bottom); none when it is not listed.
    std::optional<xcb_window_t> below(xcb_window_t window) const;

    void assign(std::vector<xcb_window_t> windows);
    void remove(xcb_window_t window);
    void putOnTop(xcb_window_t window);
    void putAtBottom(xcb_window_t window);
    /// Just above `sibling`: at the bottom for XCB_NONE, on top for a sibling not listed.
    void putAbove(xcb_window_t window, xcb_window_t sibling);

  private:
    void insertAt(std::size_t index, xcb_window_t window);
    /// Counts the places from `from` up again.
    void renumberFrom(std::size_t from);

    std::vector<xcb_window_t> list_;
    std::unordered_map<xcb_window_t, std::size_t> at_;
};

}  // namespace orvane::platform
