/*
 * Keeps a bottom-to-top window list together with a map from window to index. Each change edits
 * the list and then renumbers from the lowest index touched, so places below it stay valid. The
 * put functions take the window out before inserting it, which keeps it from being listed twice.
 */
#include "X11/X11StackOrder.h"

#include <algorithm>

namespace orvane::platform {

std::optional<std::size_t> X11StackOrder::position(xcb_window_t window) const {
    auto it = at_.find(window);
    if (it == at_.end()) return std::nullopt;
    return it->second;
}

std::optional<xcb_window_t> X11StackOrder::below(xcb_window_t window) const {
    const auto at = position(window);
    if (!at) return std::nullopt;
    // XCB_NONE means listed at the bottom, an empty optional not listed.
    return *at == 0 ? XCB_NONE : list_[*at - 1];
}

void X11StackOrder::assign(std::vector<xcb_window_t> windows) {
    list_ = std::move(windows);
    at_.clear();
    at_.reserve(list_.size());
    // A list that names a window twice (a manager's) keeps its first place; the changes one
    // at a time below come only to lists without repeats.
    for (std::size_t i = 0; i < list_.size(); ++i) at_.emplace(list_[i], i);
}

void X11StackOrder::remove(xcb_window_t window) {
    auto it = at_.find(window);
    if (it == at_.end()) return;
    const std::size_t from = it->second;
    list_.erase(std::remove(list_.begin() + static_cast<std::ptrdiff_t>(from), list_.end(), window),
                list_.end());
    at_.erase(it);
    renumberFrom(from);
}

void X11StackOrder::putOnTop(xcb_window_t window) {
    remove(window);
    insertAt(list_.size(), window);
}

void X11StackOrder::putAtBottom(xcb_window_t window) {
    remove(window);
    insertAt(0, window);
}

void X11StackOrder::putAbove(xcb_window_t window, xcb_window_t sibling) {
    const auto now = position(window);
    if (sibling == XCB_NONE) {
        // An unlisted window has an empty `now`, which also differs from 0, so it is inserted.
        if (now != 0) putAtBottom(window);
        return;
    }
    const auto under = position(sibling);
    if (!under) {
        if (!now || *now + 1 != list_.size()) putOnTop(window);
        return;
    }
    if (now && *now == *under + 1) return;  // already there
    // Removal can shift the sibling, so its place is looked up again. In [10, 20, 30], putting 10
    // above 30 moves 30 to index 1 and inserts at 2.
    remove(window);
    insertAt(*position(sibling) + 1, window);
}

void X11StackOrder::insertAt(std::size_t index, xcb_window_t window) {
    list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(index), window);
    renumberFrom(index);
}

void X11StackOrder::renumberFrom(std::size_t from) {
    // Also adds the entry of a window just inserted.
    for (std::size_t i = from; i < list_.size(); ++i) at_[list_[i]] = i;
}

}  // namespace orvane::platform
