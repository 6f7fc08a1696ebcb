#pragma once

#include "Model/OrvaneState.h"
#include "Windows/CornerParkingStrategy.h"
#include "Windows/DisplayProvider.h"
#include "Windows/WindowListRows.h"
#include "Windows/WindowSystem.h"

namespace orvane {

/// Takes over the windows an earlier run left parked. Its frames before parking died with
/// it (a kill, a crash): a window of the model that sits in a parking corner is put at its
/// frame when its workspace is shown, and otherwise counted as parked by this run, so that
/// showing its workspace or the shutdown brings it back. Parked is read from the geometry
/// alone; a window number that now belongs to another process is left alone.
///
/// Main thread, once, before the controller starts moving windows.
struct ParkedWindowRecovery {
    static void recover(const OrvaneState& state, WindowSystem& windows, DisplayProvider& displays,
                        const WindowListRows& windowList, CornerParkingStrategy& parking);
};

}  // namespace orvane
