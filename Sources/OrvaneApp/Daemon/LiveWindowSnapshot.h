#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "Geometry.h"
#include "Model/Rect.h"
#include "PlistValue.h"

namespace orvane {

/// The windows of other programs as the window list shows them now: the frames of those on
/// screen and the numbers of all that still exist. The reconcile pass compares the model
/// with it.
struct LiveWindowSnapshot {
    std::map<uint32_t, Rect> onScreen;
    std::set<uint32_t> existing;

    bool operator==(const LiveWindowSnapshot&) const = default;

    /// Rows of layer 0 not owned by `ownPid`; on-screen rows with their width and height
    /// made positive. Rows that are not window-list entries are skipped.
    static LiveWindowSnapshot capture(const platform::PlistArray& rows, platform::Pid ownPid);
};

}  // namespace orvane
