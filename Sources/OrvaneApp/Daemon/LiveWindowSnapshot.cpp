#include "Daemon/LiveWindowSnapshot.h"

#include <cmath>

namespace orvane {

LiveWindowSnapshot LiveWindowSnapshot::from(const std::vector<ListedWindow>& rows,
                                            platform::Pid ownPid) {
    LiveWindowSnapshot snapshot;
    for (const auto& row : rows) {
        if (row.layer != 0 || row.pid == ownPid) continue;
        snapshot.existing.insert(row.id);
        if (row.isOnScreen)
            snapshot.onScreen[row.id] = Rect{row.bounds.x, row.bounds.y, std::abs(row.bounds.width),
                                             std::abs(row.bounds.height)};
    }
    return snapshot;
}

}  // namespace orvane
