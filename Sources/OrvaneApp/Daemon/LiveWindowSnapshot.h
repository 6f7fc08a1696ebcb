#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Geometry.h"
#include "Model/Rect.h"
#include "PlistValue.h"
#include "Windows/ListedWindow.h"

namespace orvane {

/// The windows of other programs as the window list shows them now: the frames of those on
/// screen and the numbers of all that still exist. The reconcile pass and the audit compare
/// the model with it. Our own windows and windows of other layers (panels, menus, the Dock)
/// are left out.
struct LiveWindowSnapshot {
    /// On-screen windows, width and height made positive.
    std::map<uint32_t, Rect> onScreen;
    /// Every window still listed, on screen or not.
    std::set<uint32_t> existing;

    bool operator==(const LiveWindowSnapshot&) const = default;

    static LiveWindowSnapshot from(const std::vector<ListedWindow>& rows, platform::Pid ownPid);
    /// The same from raw window-list rows; rows that are not window-list entries are skipped.
    static LiveWindowSnapshot capture(const platform::PlistArray& rows, platform::Pid ownPid);
};

}  // namespace orvane
