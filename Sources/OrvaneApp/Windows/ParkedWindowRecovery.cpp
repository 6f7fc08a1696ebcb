/*
 * Sorts the model's windows that sit in a parking corner into two groups. Those the desired layout
 * hides go to the parking strategy with the frame to show them at; the others are moved back at
 * once. Without a window list, a recorded window or a display, nothing is touched.
 */
#include "Windows/ParkedWindowRecovery.h"

#include "Geometry/ParkingGeometry.h"
#include "Reconcile/LayoutReconciler.h"

namespace orvane {

void ParkedWindowRecovery::recover(const OrvaneState& state, WindowSystem& windows,
                                   DisplayProvider& displays, const WindowListRows& windowList,
                                   CornerParkingStrategy& parking) {
    if (!windowList || state.windows.empty()) return;
    const auto current = displays.currentDisplays();
    if (current.empty()) return;
    const LayoutReconciler::DesiredLayout desired = LayoutReconciler::desiredLayout(state);
    std::map<uint32_t, Rect> stayParked;
    std::vector<std::pair<uint32_t, Rect>> bringBack;
    for (const WindowListEntry& entry : WindowListEntry::all(windowList())) {
        const WindowRecord* record = state.window(entry.windowID);
        if (!record || record->pid != entry.pid || record->isAway()) continue;
        if (!ParkingGeometry::isParked(entry.bounds, current)) continue;
        const Rect frame = ParkingGeometry::shownFrame(*record, current);
        if (desired.hidden.count(entry.windowID)) {
            stayParked[entry.windowID] = frame;
        } else if (auto laidOut = desired.visible.find(entry.windowID);
                   laidOut != desired.visible.end()) {
            // The layout's frame takes precedence; the one derived from the record serves windows
            // that the layout neither hides nor places.
            bringBack.emplace_back(entry.windowID, laidOut->second);
        } else {
            bringBack.emplace_back(entry.windowID, frame);
        }
    }
    // Called even with an empty map, unlike setFrames below.
    parking.adoptParked(stayParked);
    if (!bringBack.empty()) windows.setFrames(bringBack);
}

}  // namespace orvane
