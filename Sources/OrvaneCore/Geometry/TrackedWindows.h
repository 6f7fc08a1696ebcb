#pragma once

#include <cstdint>
#include <set>

#include "Model/OrvaneState.h"

namespace orvane {

/// Windows held by the tiled-mode layouts' trees and floating panes (current key): of the
/// shown layouts, or of every workspace. The reducer offers it as
/// `StateReducer::tiledTrackedWindowIDs`; the reconciler reads it too.
std::set<uint32_t> tiledTrackedWindowIDs(const OrvaneState& in, bool activeWorkspaceOnly);

}  // namespace orvane
