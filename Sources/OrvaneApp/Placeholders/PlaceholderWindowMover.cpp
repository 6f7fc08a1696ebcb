/*
 * Looks up frames on the caller's side, then leaves the moving to a single queued job.
 */
#include "Placeholders/PlaceholderWindowMover.h"

namespace orvane {

void PlaceholderWindowMover::enqueue(std::vector<WindowMove> moves, const WindowTable& known,
                                     Scheduler& axQueue) {
    // Copied now because the job runs later, when the table behind the reference `known` may have
    // changed or be gone.
    std::map<uint32_t, Rect> knownFrames;
    for (const auto& move : moves) {
        if (const WindowRecord* record = known.record(move.windowID))
            knownFrames[move.windowID] = record->frame;
    }
    // The job holds shared pointers rather than `this`, so it can outlive the mover. For place 1,
    // park 2, place 3 it sets 1 and 3, then parks {2}.
    axQueue.async([windowSystem = windowSystem_, parking = parking_, moves = std::move(moves),
                   knownFrames = std::move(knownFrames)] {
        std::vector<uint32_t> parks;
        for (const auto& move : moves) {
            if (move.kind == WindowMove::Kind::place) {
                windowSystem->setFrame(move.windowID, move.frame);
            } else {
                parks.push_back(move.windowID);
            }
        }
        if (!parks.empty() && parking) parking->park(parks, knownFrames);
    });
}

}  // namespace orvane
