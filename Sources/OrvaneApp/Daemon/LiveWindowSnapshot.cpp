#include "Daemon/LiveWindowSnapshot.h"

#include <cmath>

#include "Windows/ListedWindow.h"

namespace orvane {

LiveWindowSnapshot LiveWindowSnapshot::capture(const platform::PlistArray& rows,
                                               platform::Pid ownPid) {
    LiveWindowSnapshot snapshot;
    for (const auto& row : rows) {
        auto listed = ListedWindow::fromRow(row);
        if (!listed || listed->layer != 0 || listed->pid == ownPid) continue;
        snapshot.existing.insert(listed->id);
        if (listed->isOnScreen) {
            const Rect& b = listed->bounds;
            snapshot.onScreen[listed->id] = Rect{b.x, b.y, std::abs(b.width), std::abs(b.height)};
        }
    }
    return snapshot;
}

}  // namespace orvane
