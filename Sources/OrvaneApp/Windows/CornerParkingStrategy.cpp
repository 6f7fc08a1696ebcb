/*
 * Moves windows to a display corner and keeps the records needed to bring them back. `park` works
 * out frames without the lock, marks the windows under it and then sends the moves as one batch.
 * `restoreAll` shuts out new parks, waits for the moves in flight and writes the remembered frames
 * back. The stopping flag and the count of moves in flight share one lock, and the shutdown order
 * rests on that.
 */
#include "Windows/CornerParkingStrategy.h"

#include <optional>

#include "Geometry/ParkingGeometry.h"

namespace orvane {

namespace {

// The display holding the frame's centre, none if no display does. The far edges are exclusive, so
// a centre on a shared edge belongs to one display: with displays from 0 to 1920 and from 1920 to
// 3840, a frame at x 1820 of width 200 has its centre at 1920 and falls to the second.
std::optional<std::string> displayUUID(const Rect& frame,
                                       const std::vector<DisplayInfo>& displays) {
    const double x = frame.midX(), y = frame.midY();
    for (const auto& display : displays) {
        const auto& f = display.frame;
        if (f.x <= x && x < f.maxX() && f.y <= y && y < f.maxY()) return display.uuid;
    }
    return std::nullopt;
}

}  // namespace

CornerParkingStrategy::CornerParkingStrategy(WindowSystem& ax, DisplayProvider& displays,
                                             WindowListRows windowList, platform::Runtime& runtime)
    : ax_(ax), displays_(displays), windowList_(std::move(windowList)), runtime_(runtime) {}

void CornerParkingStrategy::park(const std::vector<uint32_t>& windowIDs,
                                 const std::map<uint32_t, Rect>& knownFrames) {
    if (windowIDs.empty() || isStopping()) return;
    const auto displays = displays_.currentDisplays();

    std::map<uint32_t, Rect> frames = knownFrames;
    std::set<uint32_t> unknown;
    for (auto id : windowIDs)
        if (!knownFrames.count(id)) unknown.insert(id);
    // Only windows without a known frame are looked up, and `merge` does not replace a frame the
    // caller gave.
    if (!unknown.empty()) frames.merge(liveFrames(unknown));

    // Every window is marked before any moves, and the moves go out together.
    std::vector<WindowSystem::Position> moves;
    int marked = 0;
    {
        std::lock_guard guard(lock_);
        // Tested again because shutdown may have begun during the queries above, which run without
        // the lock.
        if (stopping_) return;
        for (auto id : windowIDs) {
            auto found = frames.find(id);
            if (found == frames.end()) continue;
            const Rect frame = found->second;
            parkedIDs_.insert(id);
            // Remembering a frame that is already in a corner would replace the real one, and
            // `restoreAll` would then put the window back in the corner.
            if (ParkingGeometry::isParked(frame, displays)) continue;
            framesBeforeParking_[id] = frame;
            ++marked;
            const auto origin = ParkingGeometry::parkOrigin({frame.width, frame.height},
                                                            displayUUID(frame, displays), displays);
            if (origin) moves.push_back({id, origin->x, origin->y});
        }
        // Added in the same hold of the lock as the test of `stopping_`: either this park sees the
        // flag and leaves, or `restoreAll` sees the count and waits.
        movesInFlight_ += marked;
    }
    if (!moves.empty()) ax_.setPositions(moves);
    std::lock_guard guard(lock_);
    // Takes off exactly what was added, including windows that had no corner to go to, so the
    // count returns to zero.
    movesInFlight_ -= marked;
}

void CornerParkingStrategy::unpark(const std::vector<uint32_t>& windowIDs) {
    std::lock_guard guard(lock_);
    for (auto id : windowIDs) {
        parkedIDs_.erase(id);
        framesBeforeParking_.erase(id);
    }
}

void CornerParkingStrategy::forgetAllExcept(const std::set<uint32_t>& keep) {
    std::lock_guard guard(lock_);
    std::erase_if(parkedIDs_, [&](uint32_t id) { return !keep.count(id); });
    std::erase_if(framesBeforeParking_,
                  [&](const auto& entry) { return !keep.count(entry.first); });
}

void CornerParkingStrategy::adoptParked(const std::map<uint32_t, Rect>& framesToRestore) {
    if (framesToRestore.empty()) return;
    const auto displays = displays_.currentDisplays();
    std::lock_guard guard(lock_);
    if (stopping_) return;
    for (const auto& [id, frame] : framesToRestore) {
        parkedIDs_.insert(id);
        // The window still counts as parked when its frame is refused here, but gets no new frame
        // to return to.
        if (!ParkingGeometry::isParked(frame, displays)) framesBeforeParking_[id] = frame;
    }
}

void CornerParkingStrategy::beginStopping() {
    std::lock_guard guard(lock_);
    stopping_ = true;
}

bool CornerParkingStrategy::isStopping() const {
    std::lock_guard guard(lock_);
    return stopping_;
}

void CornerParkingStrategy::restoreAll() {
    // Once the flag is set, the count of moves in flight can only fall, so the wait below is not
    // prolonged by new parks.
    beginStopping();
    // A park that marked its window before the flag was set is still moving it: restoring
    // before that move lands would leave the window in the corner.
    const double giveUpAt = runtime_.clock().uptimeSeconds() + restoreWaitLimit;
    while (true) {
        {
            std::lock_guard guard(lock_);
            if (movesInFlight_ == 0) break;
        }
        // Past the limit, restoring goes ahead even though a move may still be under way.
        if (runtime_.clock().uptimeSeconds() >= giveUpAt) break;
        // Sleeps with the lock released, since a finishing `park` needs it to lower the count.
        runtime_.sleepFor(0.005);
    }
    std::map<uint32_t, Rect> restore;
    {
        std::lock_guard guard(lock_);
        for (const auto& [id, frame] : framesBeforeParking_)
            if (parkedIDs_.count(id)) restore.emplace(id, frame);
        // Cleared in the same hold of the lock that copied the frames, so a second call finds
        // nothing to restore. The frames are written after the lock is released.
        parkedIDs_.clear();
        framesBeforeParking_.clear();
    }
    for (const auto& [id, frame] : restore) ax_.setFrame(id, frame);
}

std::set<uint32_t> CornerParkingStrategy::allParkedWindowIDs() const {
    std::lock_guard guard(lock_);
    return parkedIDs_;
}

std::map<uint32_t, Rect> CornerParkingStrategy::framesBeforeParking() const {
    std::lock_guard guard(lock_);
    return framesBeforeParking_;
}

std::map<uint32_t, Rect> CornerParkingStrategy::liveFrames(
    const std::set<uint32_t>& windowIDs) const {
    std::map<uint32_t, Rect> frames;
    // Without a window list no frame is found, and `park` skips the windows whose frames it was
    // not given.
    if (!windowList_) return frames;
    for (const auto& entry : WindowListEntry::all(windowList_()))
        if (windowIDs.count(entry.windowID)) frames[entry.windowID] = entry.bounds;
    return frames;
}

}  // namespace orvane
