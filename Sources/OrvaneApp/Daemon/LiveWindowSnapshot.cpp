/*
 * Turns window-list rows into two views keyed by window number; `capture` parses raw rows and
 * passes them to `from`, which does the filtering.
 */
#include "Daemon/LiveWindowSnapshot.h"

#include <cmath>

namespace orvane {

LiveWindowSnapshot LiveWindowSnapshot::from(const std::vector<ListedWindow>& rows,
                                            platform::Pid ownPid) {
    LiveWindowSnapshot snapshot;
    for (const ListedWindow& listed : rows) {
        if (listed.layer != 0 || listed.pid == ownPid) continue;
        snapshot.existing.insert(listed.id);
        if (listed.isOnScreen) {
            const Rect& b = listed.bounds;
            // Only the size is made positive, the origin stays: a width of -300 at x 500 becomes
            // 300 at x 500.
            snapshot.onScreen[listed.id] = Rect{b.x, b.y, std::abs(b.width), std::abs(b.height)};
        }
    }
    return snapshot;
}

LiveWindowSnapshot LiveWindowSnapshot::capture(const platform::PlistArray& rows,
                                               platform::Pid ownPid) {
    std::vector<ListedWindow> listed;
    listed.reserve(rows.size());
    for (const auto& row : rows)
        if (auto window = ListedWindow::fromRow(row)) listed.push_back(*window);
    return from(listed, ownPid);
}

}  // namespace orvane
