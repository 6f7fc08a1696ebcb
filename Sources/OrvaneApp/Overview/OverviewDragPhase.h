#pragma once

namespace orvane {

/// The phases of a window drag as an Overview card reports them, in the order they come.
enum class OverviewDragPhase { began, moved, ended, cancelled };

}  // namespace orvane
